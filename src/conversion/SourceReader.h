#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TextEncoding.h"

namespace quorvel {

/// Reads a source file as GBK bytes, block by block, whatever encoding it is
/// stored in: a file with a UTF-8 or UTF-16 byte-order mark, or without a mark
/// entirely valid UTF-8 with at least one multi-byte character, is converted to
/// GBK; any other file is passed on byte for byte. Never holds the whole file.
class SourceReader {
public:
    /// Opens `path` read-only and determines its encoding.
    /// Throws SourceError when the file cannot be opened or read.
    explicit SourceReader(const std::string& path);
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    SourceEncoding Encoding() const { return encoding_; }
    const std::string& Path() const { return path_; }

    /// Reads the next GBK bytes into `out` (room for `capacity` bytes, at least
    /// 16) and returns how many; 0 means the end of the file.
    /// Throws SourceError on a read failure, or when the text holds a NUL byte.
    std::size_t Read(char* out, std::size_t capacity);

private:
    std::size_t ReadRaw(char* out, std::size_t capacity);
    SourceEncoding DetectEncoding();
    [[noreturn]] void FailRead(int errorNumber) const;

    std::string path_;
    int fd_ = -1;
    off_t offset_ = 0;
    SourceEncoding encoding_ = SourceEncoding::Gbk;
    std::unique_ptr<GbkTranscoder> transcoder_;
    std::vector<char> raw_;  // undecoded bytes read ahead, for transcoding
    std::size_t rawStart_ = 0, rawEnd_ = 0;
    bool rawAtEnd_ = false;
};

}  // namespace quorvel
