// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace quorvel {

// What a character is to the standard name mode, whichever source it came
// from and however it was read.

/// Blanks are dropped wherever they are: the ASCII bytes up to 32 (space,
/// tab, control bytes), U+00A0 no-break space, U+3000 ideographic space and
/// U+FEFF zero-width no-break space (the byte-order mark of a file joined to
/// another, which stands at the start of a later line).
inline constexpr std::array<char32_t, 3> kNonAsciiNameBlanks = {0xA0, 0x3000, 0xFEFF};

/// Middle dots separate the parts of a name: U+00B7 ·, U+2022 •, U+2027 ‧,
/// U+30FB ・ and U+FF65 ･.
inline constexpr std::array<char32_t, 5> kNameDots = {0xB7, 0x2022, 0x2027, 0x30FB, 0xFF65};

constexpr bool IsNameBlank(char32_t c) {
    if (c <= 0x20) return true;
    for (char32_t blank : kNonAsciiNameBlanks)
        if (c == blank) return true;
    return false;
}

constexpr bool IsNameDot(char32_t c) {
    for (char32_t dot : kNameDots)
        if (c == dot) return true;
    return false;
}

}  // namespace quorvel
