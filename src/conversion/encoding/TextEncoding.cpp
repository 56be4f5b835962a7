// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/TextEncoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvel {
namespace {

// The GBK code every unconvertible character becomes: A3 BF, the full-width "？".
constexpr char kReplacement[2] = {'\xA3', '\xBF'};

struct Utf8Lead {
    int continuations;        // -1: not a lead byte
    unsigned char low, high;  // range of the first continuation byte
};

Utf8Lead ClassifyLead(unsigned char b) {
    if (b < 0x80) return {0, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

// A complete 3-byte sequence whose lead byte allows any continuation bytes
// (E1 to EF, but not ED, which would reach the surrogates).
inline bool IsCommonThreeByteSequence(const unsigned char* p, const unsigned char* end) {
    if (end - p < 3) return false;
    const unsigned lead = p[0] - 0xE1u;  // 0 to 14 for E1 to EF; 12 is ED
    return lead <= 14 && lead != 12 && ((p[1] & 0xC0u) | (p[2] & 0xC0u) << 8) == 0x8080;
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

Utf8Prefix ReadUtf8Prefix(std::string_view in) {
    const Utf8Lead lead = ClassifyLead(static_cast<unsigned char>(in[0]));
    std::size_t length = 1;
    unsigned char low = lead.low, high = lead.high;
    for (int i = 0; i < lead.continuations && length < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in[length]);
        if (b < low || b > high) break;
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    const bool whole = lead.continuations >= 0 && length == static_cast<std::size_t>(lead.continuations) + 1;
    return {length, whole, !whole && lead.continuations > 0 && length == in.size()};
}

Utf16Step ReadUtf16(std::string_view in, bool bigEndian, bool final) {
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    auto unitAt = [bigEndian](const unsigned char* q) -> char32_t {
        return bigEndian ? (q[0] << 8 | q[1]) : (q[1] << 8 | q[0]);
    };
    constexpr char32_t kBroken = 0xFFFD;
    if (in.size() < 2) return {kBroken, final ? in.size() : 0};
    const char32_t unit = unitAt(p);
    if (IsLowSurrogate(unit)) return {kBroken, 2};
    if (!IsHighSurrogate(unit)) return {unit, 2};
    if (in.size() < 4 && !final) return {kBroken, 0};
    const char32_t low = in.size() >= 4 ? unitAt(p + 2) : 0;
    if (!IsLowSurrogate(low)) return {kBroken, 2};
    return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 4};
}

ByteOrderMark DetectByteOrderMark(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) return {SourceEncoding::Utf8, 3};
    if (head.starts_with("\xFF\xFE")) return {SourceEncoding::Utf16Le, 2};
    if (head.starts_with("\xFE\xFF")) return {SourceEncoding::Utf16Be, 2};
    return {SourceEncoding::Gbk, 0};
}

namespace {

// The GBK code of every code point of the Basic Multilingual Plane that GBK
// holds (0 for the rest), read once from iconv's GBK decoder, so that the
// mapping is the system's while the per-character work stays a table lookup.
// Code points below 0x80 are their own single byte and are not in the table.
const std::array<std::uint16_t, 65536>& GbkCodeTable() {
    static const std::array<std::uint16_t, 65536> table = [] {
        std::array<std::uint16_t, 65536> codes{};
        iconv_t cd = iconv_open("UTF-16LE", "GBK");
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv 不支持 GBK 编码");
        // Decode each lead byte's whole row of codes in one call, stepping
        // over the codes GBK leaves unassigned; every assigned code gives
        // exactly one UTF-16 unit, so the i-th unit belongs to the i-th code.
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            unsigned char row[190 * 2];
            std::size_t count = 0;
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                row[count++] = static_cast<unsigned char>(lead);
                row[count++] = static_cast<unsigned char>(trail);
            }
            unsigned char units[190 * 2];
            char* in = reinterpret_cast<char*>(row);
            char* out = reinterpret_cast<char*>(units);
            std::size_t inLeft = sizeof row, outLeft = sizeof units;
            while (inLeft > 0) {
                char* const inStart = in;
                char* const outStart = out;
                const bool failed = iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1);
                const auto* code = reinterpret_cast<const unsigned char*>(inStart);
                const auto* const outEnd = reinterpret_cast<const unsigned char*>(out);
                for (auto* unit = reinterpret_cast<const unsigned char*>(outStart); unit < outEnd;
                     unit += 2, code += 2) {
                    std::uint16_t& entry = codes[unit[0] | unit[1] << 8];
                    if (entry == 0) entry = static_cast<std::uint16_t>(code[0] << 8 | code[1]);
                }
                if (!failed) break;
                in += 2;  // an unassigned code
                inLeft -= 2;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        iconv_close(cd);
        return codes;
    }();
    return table;
}

}  // namespace

std::uint16_t GbkCodeOf(char32_t codePoint) {
    return codePoint >= 0x80 && codePoint < 0x10000 ? GbkCodeTable()[codePoint] : 0;
}

GbkTranscoder::GbkTranscoder(SourceEncoding from) : from_(from) {}

inline char* GbkTranscoder::PutGbk(std::uint32_t codePoint, char* out) {
    if (codePoint < 0x80) {
        *out = static_cast<char>(codePoint);
        return out + 1;
    }
    if (gbkOf_ == nullptr) gbkOf_ = GbkCodeTable().data();
    const std::uint16_t code = codePoint < 0x10000 ? gbkOf_[codePoint] : 0;
    if (code == 0) {
        std::memcpy(out, kReplacement, 2);
    } else {
        out[0] = static_cast<char>(code >> 8);
        out[1] = static_cast<char>(code & 0xFF);
    }
    return out + 2;
}

std::size_t GbkTranscoder::Convert(std::string_view& in, char* out, std::size_t outSize, bool final) {
    return from_ == SourceEncoding::Utf8 ? ConvertUtf8(in, out, outSize, final)
                                         : ConvertUtf16(in, out, outSize, final);
}

std::size_t GbkTranscoder::ConvertUtf8(std::string_view& in, char* out, std::size_t outSize, bool final) {
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const auto* const end = p + in.size();
    char* o = out;
    char* const outLimit = out + outSize - 1;  // room for one 2-byte code
    while (p < end && o < outLimit) {
        if (*p < 0x80) {
            *o++ = static_cast<char>(*p++);
            continue;
        }
        if (IsCommonThreeByteSequence(p, end)) {
            o = PutGbk((p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu), o);
            p += 3;
            continue;
        }
        const Utf8Prefix prefix =
            ReadUtf8Prefix({reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)});
        if (prefix.whole) {
            std::uint32_t codePoint = *p & (0x7F >> prefix.length);
            for (std::size_t i = 1; i < prefix.length; ++i) codePoint = codePoint << 6 | (p[i] & 0x3F);
            o = PutGbk(codePoint, o);
        } else {
            // A well-formed start cut off by the end of the block waits for the rest.
            if (prefix.open && !final) break;
            std::memcpy(o, kReplacement, 2);
            o += 2;
        }
        p += prefix.length;
    }
    in.remove_prefix(reinterpret_cast<const char*>(p) - in.data());
    return static_cast<std::size_t>(o - out);
}

std::size_t GbkTranscoder::ConvertUtf16(std::string_view& in, char* out, std::size_t outSize, bool final) {
    const bool bigEndian = from_ == SourceEncoding::Utf16Be;
    std::size_t consumed = 0;
    char* o = out;
    char* const outLimit = out + outSize - 1;
    while (o < outLimit) {
        // A code point GBK lacks (beyond the Basic Multilingual Plane, U+FFFD)
        // becomes the replacement code.
        const Utf16Step step = ReadUtf16(in.substr(consumed), bigEndian, final);
        if (step.length == 0) break;
        o = PutGbk(step.codePoint, o);
        consumed += step.length;
    }
    in.remove_prefix(consumed);
    return static_cast<std::size_t>(o - out);
}

}  // namespace quorvel
