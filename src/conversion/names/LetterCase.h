// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace quorvel {

/// Upper-cases pinyin text, which is ASCII: a-z become A-Z, every other byte
/// ("?" included) stays. Without branches, as it runs for every name.
inline constexpr std::array<char, 256> kUpperCase = [] {
    std::array<char, 256> upper{};
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper;
}();

inline char UpperCase1(char c) { return kUpperCase[static_cast<unsigned char>(c)]; }

/// Eight bytes of pinyin text at once: a padded syllable (PaddedPinyin) or
/// "???", every byte below 0x80. Adding 0x1F carries such a byte into bit 7
/// exactly when it is 0x61 or more: a-z, but also 0x7B-0x7F ({ | } ~ DEL),
/// which would lose bit 5 too. Pinyin letters, '?', the padding and the
/// length byte are never 0x7B-0x7F. No byte carries into the next.
inline void UpperCase8(char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    word ^= ((word + 0x1F1F1F1F1F1F1F1FULL) & 0x8080808080808080ULL) >> 2;
    std::memcpy(bytes, &word, 8);
}

}  // namespace quorvel
