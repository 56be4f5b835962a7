// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/EncodingDetection.h"

#include "names/ChDatabase.h"

namespace quorvel {
namespace {

bool IsPlausibleInNames(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) ||             // CJK unified ideographs
           (c >= 0x3400 && c <= 0x4DBF) ||             // extension A
           (c >= 0x20000 && c <= 0x3134F) ||           // extensions B to G
           (c >= 0xF900 && c <= 0xFAFF) ||             // compatibility ideographs
           (c >= 0x2F800 && c <= 0x2FA1F) ||           // compatibility supplement
           (c >= 0x3000 && c <= 0x303F) ||             // CJK symbols and punctuation
           (c >= 0xFF00 && c <= 0xFFEF) ||             // full-width and half-width forms
           c == 0x00B7 || c == 0x2027 || c == 0x30FB;  // middle dots
}

bool IsTableCharacter(unsigned char first, unsigned char second) {
    return ChPinyinIndex().syllableOf[PairKey(first, second)] != 0;
}

// How many table characters the bytes hold when read as GBK.
int TableCharactersAsGbk(std::string_view bytes) {
    int known = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const bool lead = *p >= 0x81 && *p <= 0xFE;
        if (lead && end - p >= 2 && p[1] >= 0x40 && p[1] != 0x7F && p[1] != 0xFF) {
            known += IsTableCharacter(p[0], p[1]);
            p += 2;
        } else {
            ++p;
        }
    }
    return known;
}

}  // namespace

SourceEncoding SettleEncoding(std::string_view window, bool complete) {
    int knownAsUtf8 = 0;
    for (std::size_t i = 0; i < window.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(window.data() + i);
        if (*p < 0x80) {
            ++i;
            continue;
        }
        const Utf8Prefix prefix = ReadUtf8Prefix(window.substr(i));
        if (!prefix.whole) {
            if (prefix.open && !complete) break;  // cut off by the window
            return SourceEncoding::Gbk;
        }
        char32_t c = *p & (0x7F >> prefix.length);
        for (std::size_t k = 1; k < prefix.length; ++k) c = c << 6 | (p[k] & 0x3F);
        if (!IsPlausibleInNames(c)) return SourceEncoding::Gbk;
        if (const std::uint16_t code = GbkCodeOf(c))
            knownAsUtf8 += IsTableCharacter(static_cast<unsigned char>(code >> 8), code & 0xFF);
        i += prefix.length;
    }
    return TableCharactersAsGbk(window) > knownAsUtf8 ? SourceEncoding::Gbk : SourceEncoding::Utf8;
}

}  // namespace quorvel
