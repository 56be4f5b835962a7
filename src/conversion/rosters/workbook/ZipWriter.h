// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <zlib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rosters/RosterOutput.h"

namespace quorvel {

/// The fields of an archive entry that its headers carry.
struct ZipEntryFields {
    std::string name;  // the name's bytes as stored
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint16_t madeBy = 20;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::string localExtra;    // extra fields of the local header, ZIP64 left out
    std::string centralExtra;  // extra fields of the central directory, ZIP64 left out
    std::string comment;
};

/// Writes a zip archive front to back to an output that cannot seek: entries
/// copied as their stored (compressed) bytes, and entries deflated here with
/// a data descriptor after them. ZIP64 records are written only where a size,
/// an offset or the number of entries needs them.
class ZipWriter {
public:
    explicit ZipWriter(RosterOutput& out);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// Starts an entry whose stored bytes are copied as they are: `fields`
    /// gives every header field, sizes and CRC included. The caller then
    /// passes exactly `compressedSize` bytes to CopyStored and calls
    /// EndStored. Throws RosterError when the count differs.
    void BeginStored(const ZipEntryFields& fields);
    void CopyStored(const char* data, std::size_t size);
    void EndStored();

    /// Starts an entry deflated here from the data passed to Deflate; its
    /// name, time, flags and attributes come from `fields` (method, sizes and
    /// CRC are worked out). EndDeflated writes the data descriptor. The
    /// deflating runs on a thread of its own, a few blocks behind the
    /// caller, as a compressor at the end of a pipe would; errors of the
    /// output come back from Deflate or EndDeflated.
    void BeginDeflated(const ZipEntryFields& fields, int level);
    void Deflate(const char* data, std::size_t size);
    /// Deflate for a whole block, which is taken over rather than copied;
    /// `block` is left empty, with whatever room a block given back had.
    void DeflateBlock(std::vector<char>& block);
    void EndDeflated();

    /// Writes the central directory and its end records; `comment` is the
    /// archive's comment. Everything is then passed to the output.
    void Finish(const std::string& comment);

private:
    void Put(const void* data, std::size_t size);
    void Put16(std::uint16_t value);
    void Put32(std::uint32_t value);
    void Put64(std::uint64_t value);
    void Flush();
    void WriteLocalHeader(const ZipEntryFields& fields, bool descriptor);
    void RunDeflate(int flush);
    void DeflateBlocks();
    void Compress(const char* data, std::size_t size);
    void StopWorker();
    // Waits until the deflating thread has room for one more block, and
    // gives back an empty one to reuse, if there is one.
    std::vector<char> WaitForRoom();
    void Queue(std::vector<char> block);

    RosterOutput& out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uint64_t offset_ = 0;  // bytes of the archive so far

    struct Written {
        ZipEntryFields fields;
        std::uint64_t localOffset;
    };
    std::vector<Written> entries_;
    std::uint64_t storedLeft_ = 0;

    z_stream zip_{};
    bool deflating_ = false;
    std::vector<unsigned char> deflated_;

    // Blocks on their way to the deflating thread.
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> blocks_;
    std::vector<std::vector<char>> spare_;
    bool finishing_ = false;
    std::exception_ptr workerError_;
};

}  // namespace quorvel
