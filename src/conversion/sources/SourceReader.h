// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "encoding/TextEncoding.h"
#include "sources/ByteBuffer.h"

namespace quorvel {

/// The encoding a SourceReader hands its text on in.
enum class LineEncoding {
    /// GBK bytes, for the table mode, which looks up 2-byte pairs: UTF-8 and
    /// UTF-16 sources are converted.
    Gbk,
    /// The source's own bytes, for the standard mode, which reads characters:
    /// a GBK source as GB18030 (its superset), a UTF-8 source as UTF-8
    /// (whether well-formed or not), a UTF-16 source converted to UTF-8.
    /// Encoding() tells which.
    Unicode,
};

/// Reads a source, block by block, as text in one LineEncoding, whatever
/// encoding it is stored in; never holds the whole file.
///
/// A byte-order mark (UTF-8, UTF-16LE, UTF-16BE) settles the source's
/// encoding. Without one, the encoding is settled by SettleEncoding from the
/// 64 KB that follow the first non-ASCII byte, before any of them is handed
/// on, and holds for the rest of the file: GBK unless the evidence for UTF-8
/// is strong. Text that cannot be decoded becomes a marker that the name
/// converters write as "???".
class SourceReader {
public:
    /// Opens the file at `path` read-only. Throws SourceError when it cannot
    /// be opened or is not a regular file.
    SourceReader(const std::string& path, LineEncoding lineEncoding);
    /// Reads the open descriptor `fd` (a pipe, say) from where it stands; the
    /// reader does not close it. `name` names it in messages.
    SourceReader(int fd, const std::string& name, LineEncoding lineEncoding);
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    const std::string& Path() const { return path_; }

    /// Reads the next text into `out` (room for `capacity` bytes, at least
    /// 16) and returns how many bytes; 0 means the end of the source.
    /// Throws SourceError on a read failure or when the text holds a NUL byte.
    std::size_t Read(char* out, std::size_t capacity);

    /// The source's encoding: Gbk until it is settled.
    SourceEncoding Encoding() const { return encoding_; }

    /// Whether the encoding is settled: by a byte-order mark or by the first
    /// block, unless that is all ASCII; else by the first Read that meets a
    /// non-ASCII byte. Until then every byte handed on is ASCII.
    bool Settled() const { return settled_; }

    /// The length of the byte-order mark the source began with (skipped,
    /// not handed on), 0 when it had none.
    std::size_t MarkLength() const { return markLength_; }

private:
    void Start();
    std::size_t ReadText(char* out, std::size_t capacity);
    std::size_t ReadRaw(char* out, std::size_t capacity);
    void FillRaw(std::size_t size);
    void Settle(SourceEncoding encoding);
    [[noreturn]] void FailRead(int errorNumber) const;

    std::string path_;
    int fd_ = -1;
    bool ownsFd_ = false;
    LineEncoding lineEncoding_;
    SourceEncoding encoding_ = SourceEncoding::Gbk;
    bool settled_ = false;
    std::size_t markLength_ = 0;
    // Null while the bytes pass on as they are.
    std::unique_ptr<Transcoder> transcoder_;
    ByteBuffer raw_;  // bytes read ahead and not yet handed on
    std::size_t rawStart_ = 0, rawEnd_ = 0;
    bool rawAtEnd_ = false;
};

}  // namespace quorvel
