#include "SourceLines.h"

#include "ConversionErrors.h"

namespace quorvel {
namespace {
constexpr std::size_t kBlockSize = 128 * 1024;
}

SourceLines::SourceLines(SourceReader& reader) : reader_(reader), buffer_(kBlockSize) {}

// The careful path of Next(), for a line that may continue in the next block.
bool SourceLines::NextAtBufferEnd(std::string_view& line) {
    for (;;) {
        if (skipLf_ && pos_ < end_) {
            if (buffer_[pos_] == '\n') ++pos_;
            skipLf_ = false;
        }
        const char* const begin = buffer_.data() + pos_;
        const char* const end = buffer_.data() + end_;
        const char* p = FindBreak(begin, end);
        if (p < end) {
            line = {begin, static_cast<std::size_t>(p - begin)};
            if (*p++ == '\r') {
                if (p == end)
                    skipLf_ = true;
                else if (*p == '\n')
                    ++p;
            }
            pos_ = static_cast<std::size_t>(p - buffer_.data());
            return true;
        }
        if (atEnd_) {
            if (begin == end) return false;
            line = {begin, static_cast<std::size_t>(end - begin)};
            pos_ = end_;
            return true;
        }
        Refill();
    }
}

// Moves the unfinished line to the front and reads the next block behind it,
// growing the buffer when the line alone fills most of it.
void SourceLines::Refill() {
    const std::size_t kept = end_ - pos_;
    std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
    pos_ = 0;
    end_ = kept;
    if (kept > kMaxLineBytes)
        throw SourceError("源文件“" + reader_.Path() +
                          "”中有一行长于 1 MB，不是每行一个姓名的名单。没有写入任何内容");
    if (buffer_.size() - end_ < kBlockSize / 2) buffer_.resize(buffer_.size() * 2);
    const std::size_t n = reader_.Read(buffer_.data() + end_, buffer_.size() - end_);
    atEnd_ = n == 0;
    end_ += n;
}

}  // namespace quorvel
