// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/SourceReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "encoding/Utf8Transcoder.h"
#include "sources/EncodingDetection.h"
#include "support/ConversionErrors.h"

namespace quorvel {
namespace {
// The look-ahead that settles the encoding, and room for the first block
// before it.
constexpr std::size_t kLookAhead = 64 * 1024;
constexpr std::size_t kRawBlockSize = 2 * kLookAhead;
}  // namespace

SourceReader::SourceReader(const std::string& path, LineEncoding lineEncoding)
    : path_(path), lineEncoding_(lineEncoding), raw_(kRawBlockSize) {
    // Non-blocking, so that a named pipe is refused instead of hanging.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) FailRead(errno);
    ownsFd_ = true;
    struct stat info;
    if (::fstat(fd_, &info) != 0) FailRead(errno);
    if (!S_ISREG(info.st_mode))
        throw SourceError("源文件“" + path_ + "”不是普通文件（可能是管道或设备），没有读取");
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    Start();
}

SourceReader::SourceReader(int fd, const std::string& name, LineEncoding lineEncoding)
    : path_(name), fd_(fd), lineEncoding_(lineEncoding), raw_(kRawBlockSize) {
    Start();
}

SourceReader::~SourceReader() {
    if (ownsFd_) ::close(fd_);
}

void SourceReader::FailRead(int errorNumber) const {
    throw SourceError("无法读取源文件" + DescribeFileError(path_, errorNumber));
}

// The first block settles the encoding at once, unless it is all ASCII.
void SourceReader::Start() {
    FillRaw(kLookAhead);
    const ByteOrderMark mark = DetectByteOrderMark({raw_.data(), rawEnd_});
    if (mark.length > 0) {
        rawStart_ = markLength_ = mark.length;
        Settle(mark.encoding);
        return;
    }
    const char* const text = raw_.data();
    std::size_t first = 0;
    while (first < rawEnd_ && static_cast<unsigned char>(text[first]) < 0x80) ++first;
    if (first == rawEnd_) return;
    FillRaw(first + kLookAhead);
    Settle(SettleEncoding({text + first, rawEnd_ - first}, rawAtEnd_));
}

void SourceReader::Settle(SourceEncoding encoding) {
    encoding_ = encoding;
    settled_ = true;
    const bool utf16 = encoding == SourceEncoding::Utf16Le || encoding == SourceEncoding::Utf16Be;
    if (lineEncoding_ == LineEncoding::Unicode && utf16)
        transcoder_ = std::make_unique<Utf8Transcoder>(encoding);
    else if (lineEncoding_ == LineEncoding::Gbk && encoding != SourceEncoding::Gbk)
        transcoder_ = std::make_unique<GbkTranscoder>(encoding);
}

std::size_t SourceReader::ReadRaw(char* out, std::size_t capacity) {
    for (;;) {
        const ssize_t n = ::read(fd_, out, capacity);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) FailRead(errno);
    }
}

// Moves what is left of the look-ahead to the front and reads until it
// holds `size` bytes (at most the buffer's size) or the source ends.
void SourceReader::FillRaw(std::size_t size) {
    std::memmove(raw_.data(), raw_.data() + rawStart_, rawEnd_ - rawStart_);
    rawEnd_ -= rawStart_;
    rawStart_ = 0;
    while (!rawAtEnd_ && rawEnd_ < size) {
        const std::size_t n = ReadRaw(raw_.data() + rawEnd_, size - rawEnd_);
        rawAtEnd_ = n == 0;
        rawEnd_ += n;
    }
}

std::size_t SourceReader::Read(char* out, std::size_t capacity) {
    const std::size_t produced = ReadText(out, capacity);
    if (std::memchr(out, '\0', produced) != nullptr)
        throw SourceError("源文件“" + path_ + "”含有空字符(NUL)，不是文本文件。没有写入任何内容");
    return produced;
}

std::size_t SourceReader::ReadText(char* out, std::size_t capacity) {
    for (;;) {
        const char* const pending = raw_.data() + rawStart_;
        const std::size_t pendingSize = rawEnd_ - rawStart_;
        if (!settled_) {
            // ASCII reads the same in every encoding a source may be in: hand
            // it on until the first byte that is not.
            std::size_t ascii = 0;
            const std::size_t limit = std::min(pendingSize, capacity);
            while (ascii < limit && static_cast<unsigned char>(pending[ascii]) < 0x80) ++ascii;
            if (ascii > 0) {
                std::memcpy(out, pending, ascii);
                rawStart_ += ascii;
                return ascii;
            }
            if (pendingSize == 0) {
                if (rawAtEnd_) return 0;
                FillRaw(kLookAhead);
                continue;
            }
            FillRaw(kLookAhead);
            Settle(SettleEncoding({raw_.data(), rawEnd_}, rawAtEnd_));
            continue;
        }
        if (!transcoder_) {
            if (pendingSize > 0) {
                const std::size_t n = std::min(pendingSize, capacity);
                std::memcpy(out, pending, n);
                rawStart_ += n;
                return n;
            }
            return rawAtEnd_ ? 0 : ReadRaw(out, capacity);
        }
        std::string_view input(pending, pendingSize);
        const std::size_t produced = transcoder_->Convert(input, out, capacity, rawAtEnd_);
        rawStart_ = rawEnd_ - input.size();
        if (produced > 0 || rawAtEnd_) return produced;
        // What is left is at most one unfinished sequence: keep it and read on.
        FillRaw(raw_.size());
    }
}

}  // namespace quorvel
