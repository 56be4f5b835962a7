#include "SourceLines.h"

#include "ConversionErrors.h"

namespace quorvel {
namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
}

SourceLines::SourceLines(SourceReader& reader)
    : reader_(reader), buffer_(kBlockSize), next_(buffer_.data()), end_(buffer_.data()) {}

void SourceLines::Restart() {
    next_ = end_ = buffer_.data();
    atEnd_ = skipLf_ = false;
}

// The careful path of Next(), for a line that may continue in the next block.
bool SourceLines::NextAtBufferEnd(std::string_view& line) {
    for (;;) {
        if (skipLf_ && next_ < end_) {
            if (*next_ == '\n') ++next_;
            skipLf_ = false;
        }
        const char* p = FindBreak(next_, end_);
        if (p < end_) {
            line = {next_, static_cast<std::size_t>(p - next_)};
            if (*p++ == '\r') {
                if (p == end_)
                    skipLf_ = true;
                else if (*p == '\n')
                    ++p;
            }
            next_ = p;
            return true;
        }
        if (atEnd_) {
            if (next_ == end_) return false;
            line = {next_, static_cast<std::size_t>(end_ - next_)};
            next_ = end_;
            return true;
        }
        Refill();
    }
}

// Moves the unfinished line to the front and reads the next block behind it,
// growing the buffer when the line alone fills most of it.
void SourceLines::Refill() {
    const std::size_t kept = static_cast<std::size_t>(end_ - next_);
    if (kept > kMaxLineBytes)
        throw SourceError("源文件“" + reader_.Path() +
                          "”中有一行长于 1 MB，不是每行一个姓名的名单。没有写入任何内容");
    std::memmove(buffer_.data(), next_, kept);
    if (buffer_.size() - kept < kBlockSize / 2) buffer_.Grow(buffer_.size() * 2, kept);
    const std::size_t n = reader_.Read(buffer_.data() + kept, buffer_.size() - kept);
    atEnd_ = n == 0;
    next_ = buffer_.data();
    end_ = buffer_.data() + kept + n;
}

}  // namespace quorvel
