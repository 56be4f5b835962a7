// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/EncodingDetection.h"

#include "encoding/CharacterDecoding.h"
#include "encoding/Utf8Transcoder.h"
#include "names/ChDatabase.h"

namespace quorvel {
namespace {

// What one character of a reading costs it: the less likely in a list of
// names, the more. Only the order and rough ratios matter. ASCII costs the
// same in both readings except where GBK takes a byte as a trail byte (40
// to 7E): such a byte read as ASCII is a Latin letter or sign glued to the
// character before it, unlikely in a name when that is Chinese, Korean or
// Japanese.
enum Cost : int {
    kAsciiCost = 1,
    kGluedCost = 20,     // a byte 40 to 7E right after an East Asian character
    kTableHanCost = 8,   // a character of the built-in table
    kHanCost = 10,       // any other Han character
    kNameMarkCost = 10,  // punctuation of names, Hangul, kana, full-width forms
    kForeignCost = 20,   // letters of other scripts, symbols
    kBrokenCost = 40,    // malformed, control, private use, unassigned
};

bool IsHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) ||    // CJK unified ideographs
           (c >= 0x3400 && c <= 0x4DBF) ||    // extension A
           (c >= 0x20000 && c <= 0x3134F) ||  // extensions B to G
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0x2F800 && c <= 0x2FA1F);    // compatibility supplement
}

bool IsNameMark(char32_t c) {
    return c == 0x00B7 || c == 0x2022 || c == 0x2027 ||  // middle dots and the bullet typed for one
           (c >= 0x3000 && c <= 0x30FF) ||               // CJK punctuation, kana (U+30FB: a dot too)
           (c >= 0xAC00 && c <= 0xD7A3) ||               // Hangul syllables
           (c >= 0xFF01 && c <= 0xFFEF);                 // full-width and half-width forms
}

bool IsBroken(char32_t c) {
    return c < 0xA0 ||                      // C1 controls
           (c >= 0xE000 && c <= 0xF8FF) ||  // private use: GBK's user-defined areas
           c >= 0xF0000 ||                  // supplementary private use
           (c >= 0xFDD0 && c <= 0xFDEF) ||  // noncharacters
           (c & 0xFFFE) == 0xFFFE;
}

bool IsTableCode(std::uint16_t gbk) {
    return gbk != 0 && ChPinyinIndex().syllableOf[PairKey(gbk >> 8, gbk & 0xFF)] != 0;
}

// Han, Hangul syllables and kana.
bool IsEastAsian(char32_t c) {
    return IsHan(c) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3040 && c <= 0x30FF);
}

int AsciiCost(unsigned char b, bool afterEastAsian) {
    return afterEastAsian && b >= 0x40 && b <= 0x7E ? kGluedCost : kAsciiCost;
}

// `gbk` is its GBK code when it has one (0 otherwise), to save a lookup.
int CostOf(char32_t c, std::uint16_t gbk) {
    if (IsHan(c)) return IsTableCode(gbk) ? kTableHanCost : kHanCost;
    if (IsNameMark(c)) return kNameMarkCost;
    if (IsBroken(c)) return kBrokenCost;
    return kForeignCost;
}

struct Utf8Reading {
    int faults = 0;     // bytes of ill-formed parts
    int multiByte = 0;  // characters of more than one byte
    long cost = 0;
};

// Reads the window as UTF-8, past any ill-formed part; costs are summed only
// when `weigh` is set.
Utf8Reading ReadAsUtf8(std::string_view window, bool complete, bool weigh) {
    Utf8Reading reading;
    bool afterEastAsian = false;
    for (std::size_t i = 0; i < window.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(window.data() + i);
        if (*p < 0x80) {
            reading.cost += AsciiCost(*p, afterEastAsian);
            afterEastAsian = false;
            ++i;
            continue;
        }
        const CharacterStep step = DecodeUtf8(p, window.size() - i);
        if (!step.wellFormed) {
            if (step.unfinished && !complete) break;  // cut off by the window
            reading.faults += static_cast<int>(step.length);
            afterEastAsian = false;
            i += step.length;
            continue;
        }
        ++reading.multiByte;
        if (weigh) {
            reading.cost += CostOf(step.codePoint, GbkCodeOf(step.codePoint));
            afterEastAsian = IsEastAsian(step.codePoint);
        }
        i += step.length;
    }
    return reading;
}

// The cost of the window read as GBK: a lead byte 81 to FE and a trail byte
// 40 to FE but 7F make one character; any other byte above 7F is malformed.
long CostAsGbk(std::string_view window, bool complete) {
    long cost = 0;
    bool afterEastAsian = false;
    const auto* p = reinterpret_cast<const unsigned char*>(window.data());
    const auto* const end = p + window.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            cost += AsciiCost(lead, afterEastAsian);
            afterEastAsian = false;
            ++p;
            continue;
        }
        if (lead != 0x80 && lead != 0xFF && end - p >= 2 && p[1] >= 0x40 && p[1] != 0x7F && p[1] != 0xFF) {
            const char32_t c = Gb18030PairCharacter(lead, p[1]);
            cost += CostOf(c, static_cast<std::uint16_t>(lead << 8 | p[1]));
            afterEastAsian = IsEastAsian(c);
            p += 2;
            continue;
        }
        if (end - p == 1 && !complete && lead != 0x80 && lead != 0xFF) break;  // cut off by the window
        cost += kBrokenCost;
        afterEastAsian = false;
        ++p;
    }
    return cost;
}

}  // namespace

SourceEncoding SettleEncoding(std::string_view window, bool complete) {
    const Utf8Reading quick = ReadAsUtf8(window, complete, false);
    if (quick.faults > 0)
        return quick.multiByte >= kUtf8CharactersPerFault * quick.faults ? SourceEncoding::Utf8
                                                                         : SourceEncoding::Gbk;
    if (quick.multiByte > kFewUtf8Characters) return SourceEncoding::Utf8;
    const long asUtf8 = ReadAsUtf8(window, complete, true).cost;
    return asUtf8 < CostAsGbk(window, complete) ? SourceEncoding::Utf8 : SourceEncoding::Gbk;
}

}  // namespace quorvel
