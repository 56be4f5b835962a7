#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "SourceReader.h"

namespace quorvel {

/// Splits the GBK text of a SourceReader into lines. A line ends at CR LF, a
/// lone LF or a lone CR: after the text of a line one CR and then one LF are
/// skipped, so LF followed by CR is two line ends. Text after the last line
/// break is a last line of its own; a break at the very end adds no empty line.
class SourceLines {
public:
    /// The longest line accepted: a list of names has no use for more, and
    /// the limit keeps memory bounded whatever the file holds.
    static constexpr std::size_t kMaxLineBytes = 1 << 20;

    explicit SourceLines(SourceReader& reader);

    /// Sets `line` to the next line, without its break, and returns true; returns
    /// false after the last line. `line` stays valid until the next call.
    /// Throws what SourceReader::Read throws, and SourceError for a line
    /// longer than kMaxLineBytes.
    bool Next(std::string_view& line);

private:
    static const char* FindBreak(const char* p, const char* end);
    bool NextAtBufferEnd(std::string_view& line);
    void Refill();

    SourceReader& reader_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    bool atEnd_ = false;
    bool skipLf_ = false;  // the last line ended with a CR at the end of the buffer
};

// Defined here so that the batch run's loop can inline it: it runs per line.
inline bool SourceLines::Next(std::string_view& line) {
    const char* const begin = buffer_.data() + pos_;
    const char* const end = buffer_.data() + end_;
    const char* p = FindBreak(begin, end);
    // A line is complete here unless it runs to the end of the buffer or ends
    // with a CR that may be followed by an LF in the next block.
    if (p + 1 >= end || skipLf_) return NextAtBufferEnd(line);
    line = {begin, static_cast<std::size_t>(p - begin)};
    if (*p++ == '\r' && *p == '\n') ++p;
    pos_ = static_cast<std::size_t>(p - buffer_.data());
    return true;
}

// The first CR or LF in [p, end), or end. Looks at 8 bytes at a time: a
// byte equal to CR or LF turns to zero under the XOR, and the zero-byte test
// flags it; the lowest flag is always a true match.
inline const char* SourceLines::FindBreak(const char* p, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t lf = word ^ (kOnes * '\n'), cr = word ^ (kOnes * '\r');
        const std::uint64_t found = ((lf - kOnes) & ~lf & kHighs) | ((cr - kOnes) & ~cr & kHighs);
        if (found != 0) {
            if constexpr (std::endian::native == std::endian::little) return p + std::countr_zero(found) / 8;
            break;
        }
    }
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
}

}  // namespace quorvel
