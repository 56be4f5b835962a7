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

SourceReader::SourceReader(const std::string& path) : path_(path) {
    // Non-blocking, so that a named pipe fails instead of hanging the program.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) FailRead(errno);
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    encoding_ = DetectEncoding();
    if (encoding_ != SourceEncoding::Gbk) {
        transcoder_ = std::make_unique<GbkTranscoder>(encoding_);
        raw_.resize(kRawBlockSize);
    }
}

SourceReader::~SourceReader() { ::close(fd_); }

void SourceReader::FailRead(int errorNumber) const {
    throw SourceError("无法读取源文件" + DescribeFileError(path_, errorNumber));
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

// Leaves offset_ at the first byte of text, after any byte-order mark.
SourceEncoding SourceReader::DetectEncoding() {
    char head[3];
    std::size_t headSize = 0;
    for (std::size_t n; headSize < sizeof head && (n = ReadRaw(head + headSize, sizeof head - headSize)) > 0;)
        headSize += n;
    const ByteOrderMark mark = DetectByteOrderMark({head, headSize});
    offset_ = static_cast<off_t>(mark.length);
    if (mark.length > 0) return mark.encoding;

    // Without a mark the text is UTF-8 only if all of it is, so look at the
    // whole file before converting any of it. GBK text fails within its
    // first Chinese character.
    Utf8Validator validator;
    std::vector<char> block(kRawBlockSize);
    bool valid = true;
    for (std::size_t n; valid && (n = ReadRaw(block.data(), block.size())) > 0;)
        valid = validator.Feed({block.data(), n});
    offset_ = 0;
    return valid && validator.Finish() && validator.SawMultibyte() ? SourceEncoding::Utf8
                                                                   : SourceEncoding::Gbk;
}

std::size_t SourceReader::Read(char* out, std::size_t capacity) {
    std::size_t produced = 0;
    if (!transcoder_) {
        produced = ReadRaw(out, capacity);
    } else {
        for (;;) {
            std::string_view pending(raw_.data() + rawStart_, rawEnd_ - rawStart_);
            produced = transcoder_->Convert(pending, out, capacity, rawAtEnd_);
            rawStart_ = rawEnd_ - pending.size();
            if (produced > 0 || rawAtEnd_) break;
            // What is left is at most one unfinished sequence: keep it and read on.
            std::memmove(raw_.data(), raw_.data() + rawStart_, rawEnd_ - rawStart_);
            rawEnd_ -= rawStart_;
            rawStart_ = 0;
            const std::size_t n = ReadRaw(raw_.data() + rawEnd_, raw_.size() - rawEnd_);
            rawAtEnd_ = n == 0;
            rawEnd_ += n;
        }
    }
    if (std::memchr(out, '\0', produced) != nullptr)
        throw SourceError("源文件“" + path_ + "”含有空字符(NUL)，不是文本文件。没有写入任何内容");
    return produced;
}

}  // namespace quorvel
