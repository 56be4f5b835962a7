// SPDX-License-Identifier: GPL-3.0-or-later
#include "targets/TargetNaming.h"

namespace quorvel {

// Skips the folder and the name's leading dots, then inserts at the next dot or the end: in
// "a/.b.txt" that dot is at index 4, giving "a/.b_en.txt".
std::string MakeTargetName(std::string_view source) {
    const std::size_t slash = source.rfind('/');
    std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    while (nameStart < source.size() && source[nameStart] == '.') ++nameStart;  // hidden files keep their dot
    const std::size_t dot = source.find('.', nameStart);
    std::string target(source);
    target.insert(dot == std::string_view::npos ? target.size() : dot, "_en");
    return target;
}

}  // namespace quorvel
