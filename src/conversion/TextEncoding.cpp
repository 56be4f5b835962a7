#include "TextEncoding.h"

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

// Length of the longest well-formed start of a UTF-8 sequence at the front of
// `in` (at least 1): a whole character, or the maximal part of a broken one.
std::size_t Utf8PrefixLength(std::string_view in) {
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
    return length;
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

ByteOrderMark DetectByteOrderMark(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) return {SourceEncoding::Utf8, 3};
    if (head.starts_with("\xFF\xFE")) return {SourceEncoding::Utf16Le, 2};
    if (head.starts_with("\xFE\xFF")) return {SourceEncoding::Utf16Be, 2};
    return {SourceEncoding::Gbk, 0};
}

bool Utf8Validator::Feed(std::string_view block) {
    const auto* p = reinterpret_cast<const unsigned char*>(block.data());
    const auto* const end = p + block.size();
    while (valid_ && p < end) {
        if (pending_ == 0) {
            // Skip plain ASCII eight bytes at a time.
            std::uint64_t word;
            while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) p += 8;
            if (p == end) break;
            const Utf8Lead lead = ClassifyLead(*p++);
            if (lead.continuations < 0) {
                valid_ = false;
            } else if (lead.continuations > 0) {
                pending_ = lead.continuations;
                low_ = lead.low;
                high_ = lead.high;
                sawMultibyte_ = true;
            }
        } else {
            const unsigned char b = *p++;
            if (b < low_ || b > high_) {
                valid_ = false;
            } else {
                --pending_;
                low_ = 0x80;
                high_ = 0xBF;
            }
        }
    }
    return valid_;
}

GbkTranscoder::GbkTranscoder(SourceEncoding from) : from_(from) {
    const char* name = from == SourceEncoding::Utf8      ? "UTF-8"
                       : from == SourceEncoding::Utf16Le ? "UTF-16LE"
                                                         : "UTF-16BE";
    cd_ = iconv_open("GBK", name);
    if (cd_ == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv 不支持从 ") + name + " 转换到 GBK");
}

GbkTranscoder::~GbkTranscoder() { iconv_close(cd_); }

std::size_t GbkTranscoder::BadSequenceLength(std::string_view in) const {
    if (from_ == SourceEncoding::Utf8) return Utf8PrefixLength(in);
    if (in.size() < 2) return in.size();
    auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
        return from_ == SourceEncoding::Utf16Le ? (b << 8 | a) : (a << 8 | b);
    };
    if (in.size() >= 4 && IsHighSurrogate(unitAt(0)) && IsLowSurrogate(unitAt(2))) return 4;
    return 2;
}

std::size_t GbkTranscoder::Convert(std::string_view& in, char* out, std::size_t outSize, bool final) {
    char* outPtr = out;
    std::size_t outLeft = outSize;
    while (!in.empty()) {
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        in.remove_prefix(in.size() - inLeft);
        if (result != static_cast<std::size_t>(-1) || error == E2BIG) break;
        if (error == EINVAL && !final) break;  // the rest of the sequence is in the next block
        if (outLeft < sizeof kReplacement) break;
        std::memcpy(outPtr, kReplacement, sizeof kReplacement);
        outPtr += sizeof kReplacement;
        outLeft -= sizeof kReplacement;
        in.remove_prefix(error == EINVAL ? in.size() : BadSequenceLength(in));
    }
    return outSize - outLeft;
}

}  // namespace quorvel
