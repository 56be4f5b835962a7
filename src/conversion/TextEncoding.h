#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

/// How a source file's bytes are to be read.
enum class SourceEncoding { Gbk, Utf8, Utf16Le, Utf16Be };

/// What a byte-order mark at the start of `head` says: the encoding and the
/// mark's length, or {Gbk, 0} when there is no mark.
struct ByteOrderMark {
    SourceEncoding encoding;
    std::size_t length;
};
ByteOrderMark DetectByteOrderMark(std::string_view head);

/// Checks text for well-formed UTF-8 block by block (a sequence may span two
/// blocks). Rejects overlong forms, surrogates and code points past U+10FFFF.
class Utf8Validator {
public:
    /// Feeds the next block; returns false once the text is known not to be UTF-8.
    bool Feed(std::string_view block);
    /// True when everything fed is complete, valid UTF-8.
    bool Finish() const { return valid_ && pending_ == 0; }
    /// True when a sequence of two or more bytes has been seen.
    bool SawMultibyte() const { return sawMultibyte_; }

private:
    bool valid_ = true;
    bool sawMultibyte_ = false;
    int pending_ = 0;                         // continuation bytes still expected
    unsigned char low_ = 0x80, high_ = 0xBF;  // allowed range of the next continuation byte
};

/// Converts UTF-8 or UTF-16 text to GBK, block by block, with iconv's GBK
/// mapping. A character that GBK cannot hold, or a malformed sequence,
/// becomes the GBK code A3 BF ("？"), which is not a table character.
class GbkTranscoder {
public:
    explicit GbkTranscoder(SourceEncoding from);  // from must not be Gbk

    /// Converts as much of `in` as fits into `out` (which must hold at least
    /// 4 bytes) and returns how many bytes were written; consumed input is
    /// removed from the front of `in`. An incomplete sequence at the end of
    /// `in` is left there unless `final` is set.
    std::size_t Convert(std::string_view& in, char* out, std::size_t outSize, bool final);

private:
    std::size_t ConvertUtf8(std::string_view& in, char* out, std::size_t outSize, bool final) const;
    std::size_t ConvertUtf16(std::string_view& in, char* out, std::size_t outSize, bool final) const;

    SourceEncoding from_;
    const std::uint16_t* gbkOf_;  // BMP code point -> GBK code, 0 when none
};

}  // namespace quorvel
