// SPDX-License-Identifier: GPL-3.0-or-later
// MakeTargetName over any path: the target stays in the source's folder and
// is the source with "_en" before the first dot of the file name that is not
// one of its leading dots, or at its end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "targets/TargetNaming.h"

namespace {

std::string ModelTargetName(std::string_view source) {
    std::string_view folder, name = source;
    if (const std::size_t slash = source.find_last_of('/'); slash != std::string_view::npos) {
        folder = source.substr(0, slash + 1);
        name = source.substr(slash + 1);
    }
    std::size_t dot = 0;
    while (dot < name.size() && name[dot] == '.') ++dot;
    while (dot < name.size() && name[dot] != '.') ++dot;
    return std::string(folder) + std::string(name.substr(0, dot)) + "_en" + std::string(name.substr(dot));
}

[[noreturn]] void Fail(const char* what, std::string_view source, const std::string& target) {
    std::fprintf(stderr, "%s\n  source \"%.*s\"\n  target \"%s\"\n", what, static_cast<int>(source.size()),
                 source.data(), target.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const std::string target = quorvel::MakeTargetName(source);

    const std::size_t slash = source.rfind('/');
    const std::size_t folderLength = slash == std::string_view::npos ? 0 : slash + 1;
    if (target.compare(0, folderLength, source, 0, folderLength) != 0 ||
        target.find('/', folderLength) != std::string::npos)
        Fail("target outside the source's folder", source, target);
    if (target == source) Fail("target is the source", source, target);
    if (target != ModelTargetName(source)) Fail("target differs from the model", source, target);
    return 0;
}
