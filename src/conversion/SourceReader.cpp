#include "SourceReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ConversionErrors.h"

namespace quorvel {
namespace {
constexpr std::size_t kRawBlockSize = 64 * 1024;
}

SourceReader::SourceReader(const std::string& path) : path_(path), raw_(kRawBlockSize) {
    // Non-blocking, so that a named pipe fails instead of hanging the program.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) FailRead(errno);
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);

    rawEnd_ = ReadRaw(raw_.data(), raw_.size());
    rawAtEnd_ = rawEnd_ == 0;
    const ByteOrderMark mark = DetectByteOrderMark({raw_.data(), rawEnd_});
    rawStart_ = mark.length;
    if (mark.length > 0)
        transcoder_.emplace(mark.encoding);
    else
        transcoder_.emplace(SourceEncoding::Utf8, true);
}

SourceReader::~SourceReader() { ::close(fd_); }

void SourceReader::FailRead(int errorNumber) const {
    throw SourceError("无法读取源文件" + DescribeFileError(path_, errorNumber));
}

void SourceReader::RestartAsGbk() {
    transcoder_.reset();
    offset_ = 0;
    rawStart_ = rawEnd_ = 0;
    rawAtEnd_ = false;
}

std::size_t SourceReader::ReadRaw(char* out, std::size_t capacity) {
    for (;;) {
        const ssize_t n = ::pread(fd_, out, capacity, offset_);
        if (n >= 0) {
            offset_ += n;
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) FailRead(errno);
    }
}

std::size_t SourceReader::Read(char* out, std::size_t capacity) {
    const std::size_t produced = transcoder_ ? ReadTranscoded(out, capacity) : ReadRaw(out, capacity);
    if (std::memchr(out, '\0', produced) != nullptr)
        throw SourceError("源文件“" + path_ + "”含有空字符(NUL)，不是文本文件。没有写入任何内容");
    return produced;
}

std::size_t SourceReader::ReadTranscoded(char* out, std::size_t capacity) {
    for (;;) {
        std::string_view pending(raw_.data() + rawStart_, rawEnd_ - rawStart_);
        const std::size_t produced = transcoder_->Convert(pending, out, capacity, rawAtEnd_);
        rawStart_ = rawEnd_ - pending.size();
        if (transcoder_->Malformed()) throw SourceIsNotUtf8{};
        if (produced > 0 || rawAtEnd_) return produced;
        // What is left is at most one unfinished sequence: keep it and read on.
        std::memmove(raw_.data(), raw_.data() + rawStart_, rawEnd_ - rawStart_);
        rawEnd_ -= rawStart_;
        rawStart_ = 0;
        const std::size_t n = ReadRaw(raw_.data() + rawEnd_, raw_.size() - rawEnd_);
        rawAtEnd_ = n == 0;
        rawEnd_ += n;
    }
}

}  // namespace quorvel
