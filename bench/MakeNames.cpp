// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a source file of generated names for benchmarking the batch run.
// Usage: quorvel-bench-make-names COUNT gbk|utf8 TARGET
// gbk writes GBK lines ending in CR LF, utf8 the same names as UTF-8 lines
// ending in LF. Names have 2 to 4 characters, about 5% of them outside the
// character table; the seed is fixed, so the same COUNT gives the same file,
// and a larger COUNT starts with the names of a smaller one.

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "GbkToUtf8.h"
#include "NameSampler.h"

namespace {

constexpr std::uint32_t kSeed = 20240601;
constexpr std::size_t kBlockSize = 1 << 20;

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "quorvel-bench-make-names: " << what << '\n';
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) Fail("usage: quorvel-bench-make-names COUNT gbk|utf8 TARGET");
    const std::string_view countText = argv[1], encoding = argv[2];
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    if (error != std::errc() || end != countText.data() + countText.size()) Fail("COUNT must be a number");
    if (encoding != "gbk" && encoding != "utf8") Fail("the encoding must be gbk or utf8");
    const bool utf8 = encoding == "utf8";

    std::FILE* target = std::fopen(argv[3], "wb");
    if (target == nullptr) Fail(std::string(argv[3]) + ": " + std::strerror(errno));
    quorvel::bench::NameSampler sampler(kSeed, 2, 4, 5);
    quorvel::bench::GbkToUtf8 encoder;
    std::string block;
    for (std::size_t written = 0; written < count;) {
        block.clear();
        for (; written < count && block.size() < kBlockSize; ++written) {
            sampler.AppendName(block);
            block += utf8 ? "\n" : "\r\n";
        }
        const std::string_view bytes = utf8 ? encoder.Encode(block) : std::string_view(block);
        if (std::fwrite(bytes.data(), 1, bytes.size(), target) != bytes.size())
            Fail(std::string(argv[3]) + ": " + std::strerror(errno));
    }
    if (std::fclose(target) != 0) Fail(std::string(argv[3]) + ": " + std::strerror(errno));
    return 0;
}
