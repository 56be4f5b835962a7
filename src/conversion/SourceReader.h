#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "ByteBuffer.h"
#include "TextEncoding.h"

namespace quorvel {

/// Thrown by SourceReader::Read() when a source without a byte-order mark,
/// read as UTF-8 so far, turns out not to be UTF-8: the caller discards what
/// it made of the text and starts over after RestartAsGbk().
struct SourceIsNotUtf8 {};

/// Reads a source file as GBK bytes, block by block, whatever encoding it is
/// stored in: a file with a UTF-8 or UTF-16 byte-order mark, or without a mark
/// entirely valid UTF-8, is converted to GBK; any other file is passed on
/// byte for byte. Never holds the whole file.
///
/// A file without a mark is read as UTF-8 until a byte shows it is not, which
/// GBK text does within its first Chinese character; text that is all ASCII
/// reads the same either way.
class SourceReader {
public:
    /// Opens `path` read-only and looks for a byte-order mark.
    /// Throws SourceError when the file cannot be opened or read.
    explicit SourceReader(const std::string& path);
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    const std::string& Path() const { return path_; }

    /// Reads the next GBK bytes into `out` (room for `capacity` bytes, at least
    /// 16) and returns how many; 0 means the end of the file.
    /// Throws SourceError on a read failure or when the text holds a NUL byte,
    /// and SourceIsNotUtf8 as described there.
    std::size_t Read(char* out, std::size_t capacity);

    /// Reads the file again from its start, as GBK.
    void RestartAsGbk();

private:
    std::size_t ReadRaw(char* out, std::size_t capacity);
    std::size_t ReadTranscoded(char* out, std::size_t capacity);
    [[noreturn]] void FailRead(int errorNumber) const;

    std::string path_;
    int fd_ = -1;
    off_t offset_ = 0;
    // Empty while reading GBK; strict for UTF-8 without a mark, which may yet
    // prove to be GBK.
    std::optional<GbkTranscoder> transcoder_;
    ByteBuffer raw_;  // undecoded bytes read ahead, for transcoding
    std::size_t rawStart_ = 0, rawEnd_ = 0;
    bool rawAtEnd_ = false;
};

}  // namespace quorvel
