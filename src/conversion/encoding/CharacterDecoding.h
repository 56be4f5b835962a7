// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel {

/// The code point that stands for bytes that are no character.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// One character read from the front of some bytes.
struct CharacterStep {
    /// The character, or kReplacementCharacter for an ill-formed part.
    char32_t codePoint;
    /// The bytes it takes: at least 1 when any were available.
    unsigned length;
    /// The bytes are a character, not an ill-formed part.
    bool wellFormed;
    /// The bytes ran out inside a sequence that more bytes could still make
    /// well formed; `length` is then all that was available. A reader that
    /// has seen the end of its text takes such a step as one ill-formed part.
    bool unfinished;
};

namespace utf8 {

// The range of the byte after `lead`, which excludes overlong forms,
// surrogates and code points beyond U+10FFFF.
constexpr bool FitsAfterLead(unsigned lead, unsigned byte) {
    switch (lead) {
        case 0xE0:
            return byte >= 0xA0 && byte <= 0xBF;
        case 0xED:
            return byte >= 0x80 && byte <= 0x9F;
        case 0xF0:
            return byte >= 0x90 && byte <= 0xBF;
        case 0xF4:
            return byte >= 0x80 && byte <= 0x8F;
        default:
            return (byte & 0xC0) == 0x80;
    }
}

}  // namespace utf8

/// The UTF-8 character at the front of `p` (`available` bytes, at least 1).
/// An ill-formed sequence is one maximal part, as the Unicode standard
/// counts them: a lead byte and the continuation bytes that fit it.
/// Inlined into every reader's loop: a call costs more than the common case.
[[gnu::always_inline]] inline CharacterStep DecodeUtf8(const unsigned char* p, std::size_t available) {
    const unsigned lead = p[0];
    if (lead < 0x80) return {lead, 1, true, false};
    // The common case first, every Han character of the Basic Multilingual
    // Plane: three bytes, checked as a whole. Overlong forms (below U+0800)
    // and surrogates (U+D800-U+DFFF) take the careful way below.
    if ((lead & 0xF0) == 0xE0 && available >= 3 && ((p[1] ^ 0x80u) | (p[2] ^ 0x80u)) < 0x40) {
        const char32_t character = (lead & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        if (character >= 0x800 && (character & 0xF800) != 0xD800) return {character, 3, true, false};
    }
    const unsigned length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0) return {kReplacementCharacter, 1, false, false};
    char32_t character = lead & (0x7F >> length);
    for (unsigned k = 1; k < length; ++k) {
        if (k == available) return {kReplacementCharacter, k, false, true};
        const unsigned byte = p[k];
        if (k == 1 ? !utf8::FitsAfterLead(lead, byte) : (byte & 0xC0) != 0x80)
            return {kReplacementCharacter, k, false, false};
        character = character << 6 | (byte & 0x3F);
    }
    return {character, length, true, false};
}

/// The character of the 2-byte GB18030 code `lead` `trail` (lead 81 to FE,
/// trail 40 to FE but 7F). GB18030 assigns every such code.
char32_t Gb18030PairCharacter(unsigned char lead, unsigned char trail);

/// The character of the 4-byte GB18030 code at `p` (bytes 81-FE, 30-39,
/// 81-FE, 30-39), or kReplacementCharacter when it has none.
char32_t Gb18030FourByteCharacter(const unsigned char* p);

/// The GB18030 character at the front of `p` (`available` bytes, at least
/// 1): a byte below 80, a 2-byte or a 4-byte code. A lead byte that what
/// follows cannot continue is one ill-formed part on its own, and so are 80
/// and FF; a 4-byte code broken after its second byte takes two or three.
[[gnu::always_inline]] inline CharacterStep DecodeGb18030(const unsigned char* p, std::size_t available) {
    const auto inRange = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
    const unsigned char lead = p[0];
    if (lead < 0x80) return {lead, 1, true, false};
    if (lead == 0x80 || lead == 0xFF) return {kReplacementCharacter, 1, false, false};
    if (available < 2) return {kReplacementCharacter, 1, false, true};
    const unsigned char second = p[1];
    if (second >= 0x40 && second != 0x7F && second != 0xFF)
        return {Gb18030PairCharacter(lead, second), 2, true, false};
    if (!inRange(second, 0x30, 0x39)) return {kReplacementCharacter, 1, false, false};
    if (available < 3) return {kReplacementCharacter, 2, false, true};
    if (!inRange(p[2], 0x81, 0xFE)) return {kReplacementCharacter, 2, false, false};
    if (available < 4) return {kReplacementCharacter, 3, false, true};
    if (!inRange(p[3], 0x30, 0x39)) return {kReplacementCharacter, 3, false, false};
    return {Gb18030FourByteCharacter(p), 4, true, false};
}

}  // namespace quorvel
