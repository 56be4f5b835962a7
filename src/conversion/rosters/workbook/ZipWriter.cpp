// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/ZipWriter.h"

#include <algorithm>
#include <cstring>

#include "rosters/RosterErrors.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kMax32 = 0xFFFFFFFF;
constexpr std::size_t kBufferSize = 1 << 17;

bool NeedsZip64(std::uint64_t value) { return value >= kMax32; }

}  // namespace

ZipWriter::ZipWriter(RosterOutput& out) : out_(out), buffer_(kBufferSize) {}

ZipWriter::~ZipWriter() {
    StopWorker();
    if (deflating_) deflateEnd(&zip_);
}

void ZipWriter::StopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void ZipWriter::Flush() {
    if (used_ > 0) out_.Write(buffer_.data(), used_);
    used_ = 0;
}

void ZipWriter::Put(const void* data, std::size_t size) {
    if (size == 0) return;
    offset_ += size;
    const char* bytes = static_cast<const char*>(data);
    if (size >= buffer_.size()) {
        Flush();
        out_.Write(bytes, size);
        return;
    }
    if (used_ + size > buffer_.size()) Flush();
    std::memcpy(buffer_.data() + used_, bytes, size);
    used_ += size;
}

void ZipWriter::Put16(std::uint16_t value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                    static_cast<unsigned char>(value >> 8)};
    Put(bytes, 2);
}

void ZipWriter::Put32(std::uint32_t value) {
    Put16(static_cast<std::uint16_t>(value));
    Put16(static_cast<std::uint16_t>(value >> 16));
}

void ZipWriter::Put64(std::uint64_t value) {
    Put32(static_cast<std::uint32_t>(value));
    Put32(static_cast<std::uint32_t>(value >> 32));
}

void ZipWriter::WriteLocalHeader(const ZipEntryFields& fields, bool descriptor) {
    const bool zip64 = !descriptor && (NeedsZip64(fields.size) || NeedsZip64(fields.compressedSize));
    entries_.push_back({fields, offset_});
    Put32(0x04034b50);
    Put16(zip64 ? 45 : 20);
    Put16(fields.flags);
    Put16(fields.method);
    Put16(fields.dosTime);
    Put16(fields.dosDate);
    Put32(descriptor ? 0 : fields.crc);
    Put32(descriptor ? 0 : zip64 ? kMax32 : static_cast<std::uint32_t>(fields.compressedSize));
    Put32(descriptor ? 0 : zip64 ? kMax32 : static_cast<std::uint32_t>(fields.size));
    Put16(static_cast<std::uint16_t>(fields.name.size()));
    Put16(static_cast<std::uint16_t>(fields.localExtra.size() + (zip64 ? 20 : 0)));
    Put(fields.name.data(), fields.name.size());
    if (zip64) {
        Put16(0x0001);
        Put16(16);
        Put64(fields.size);
        Put64(fields.compressedSize);
    }
    Put(fields.localExtra.data(), fields.localExtra.size());
}

void ZipWriter::BeginStored(const ZipEntryFields& fields) {
    WriteLocalHeader(fields, false);
    storedLeft_ = fields.compressedSize;
}

void ZipWriter::CopyStored(const char* data, std::size_t size) {
    if (size > storedLeft_)
        throw RosterError("压缩包中“" + entries_.back().fields.name + "”的数据比记录的长");
    storedLeft_ -= size;
    Put(data, size);
}

void ZipWriter::EndStored() {
    if (storedLeft_ != 0) throw RosterError("压缩包中“" + entries_.back().fields.name + "”的数据不完整");
}

void ZipWriter::BeginDeflated(const ZipEntryFields& fields, int level) {
    ZipEntryFields deflated = fields;
    deflated.method = 8;
    deflated.flags = static_cast<std::uint16_t>((fields.flags & 0x0800) | 0x0008);
    deflated.crc = 0;
    deflated.size = 0;
    deflated.compressedSize = 0;
    deflated.localExtra.clear();
    deflated.centralExtra.clear();
    WriteLocalHeader(deflated, true);
    zip_ = z_stream{};
    if (deflateInit2(&zip_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    deflating_ = true;
    deflated_.resize(kBufferSize);
    finishing_ = false;
    workerError_ = nullptr;
    worker_ = std::thread(&ZipWriter::DeflateBlocks, this);
}

// The deflating thread: takes blocks in order until told to finish and
// none is left. After a failure it drops what comes, and the caller learns
// of it at its next call.
void ZipWriter::DeflateBlocks() {
    for (;;) {
        std::vector<char> block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !blocks_.empty() || finishing_; });
            if (blocks_.empty()) return;
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        changed_.notify_all();
        if (!workerError_) {
            try {
                Compress(block.data(), block.size());
            } catch (...) {
                std::lock_guard lock(mutex_);
                workerError_ = std::current_exception();
            }
        }
        block.clear();
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(block));
    }
}

void ZipWriter::RunDeflate(int flush) {
    do {
        zip_.next_out = deflated_.data();
        zip_.avail_out = static_cast<uInt>(deflated_.size());
        const int status = deflate(&zip_, flush);
        if (status == Z_STREAM_ERROR) throw std::bad_alloc();
        Put(deflated_.data(), deflated_.size() - zip_.avail_out);
        if (status == Z_STREAM_END) return;
    } while (zip_.avail_out == 0 || (flush == Z_FINISH));
}

std::vector<char> ZipWriter::WaitForRoom() {
    constexpr std::size_t kBlocksAhead = 4;
    std::vector<char> spare;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return blocks_.size() < kBlocksAhead || workerError_; });
    if (workerError_) std::rethrow_exception(workerError_);
    if (!spare_.empty()) {
        spare = std::move(spare_.back());
        spare_.pop_back();
    }
    return spare;
}

void ZipWriter::Queue(std::vector<char> block) {
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
    }
    changed_.notify_all();
}

void ZipWriter::Deflate(const char* data, std::size_t size) {
    std::vector<char> block = WaitForRoom();
    block.assign(data, data + size);
    Queue(std::move(block));
}

void ZipWriter::DeflateBlock(std::vector<char>& block) {
    std::vector<char> spare = WaitForRoom();
    Queue(std::move(block));
    block = std::move(spare);
    block.clear();
}

void ZipWriter::Compress(const char* data, std::size_t size) {
    ZipEntryFields& fields = entries_.back().fields;
    while (size > 0) {
        const std::size_t piece = std::min<std::size_t>(size, 1u << 30);
        fields.crc = static_cast<std::uint32_t>(
            crc32(fields.crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(piece)));
        fields.size += piece;
        zip_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        zip_.avail_in = static_cast<uInt>(piece);
        RunDeflate(Z_NO_FLUSH);
        data += piece;
        size -= piece;
    }
}

void ZipWriter::EndDeflated() {
    StopWorker();
    if (workerError_) std::rethrow_exception(workerError_);
    zip_.next_in = nullptr;
    zip_.avail_in = 0;
    RunDeflate(Z_FINISH);
    ZipEntryFields& fields = entries_.back().fields;
    fields.compressedSize = zip_.total_out;
    deflateEnd(&zip_);
    deflating_ = false;
    deflated_.clear();
    deflated_.shrink_to_fit();
    // The reader learns from the local header whether the sizes here are
    // 8 bytes: that header has no ZIP64 field, so they are 4, and larger
    // sizes cannot be said.
    if (NeedsZip64(fields.size) || NeedsZip64(fields.compressedSize))
        throw RosterError("工作表“" + fields.name + "”转换后超过 4 GiB，无法写入");
    Put32(0x08074b50);
    Put32(fields.crc);
    Put32(static_cast<std::uint32_t>(fields.compressedSize));
    Put32(static_cast<std::uint32_t>(fields.size));
}

void ZipWriter::Finish(const std::string& comment) {
    const std::uint64_t directoryOffset = offset_;
    for (const Written& entry : entries_) {
        const ZipEntryFields& f = entry.fields;
        std::string zip64;
        auto add64 = [&zip64](std::uint64_t value) {
            for (int i = 0; i < 8; ++i) zip64 += static_cast<char>(value >> (8 * i));
        };
        if (NeedsZip64(f.size)) add64(f.size);
        if (NeedsZip64(f.compressedSize)) add64(f.compressedSize);
        if (NeedsZip64(entry.localOffset)) add64(entry.localOffset);
        const std::size_t extraSize = f.centralExtra.size() + (zip64.empty() ? 0 : 4 + zip64.size());
        Put32(0x02014b50);
        Put16(static_cast<std::uint16_t>((f.madeBy & 0xFF00) | (zip64.empty() ? (f.madeBy & 0xFF) : 45)));
        Put16(zip64.empty() ? 20 : 45);
        Put16(f.flags);
        Put16(f.method);
        Put16(f.dosTime);
        Put16(f.dosDate);
        Put32(f.crc);
        Put32(NeedsZip64(f.compressedSize) ? kMax32 : static_cast<std::uint32_t>(f.compressedSize));
        Put32(NeedsZip64(f.size) ? kMax32 : static_cast<std::uint32_t>(f.size));
        Put16(static_cast<std::uint16_t>(f.name.size()));
        Put16(static_cast<std::uint16_t>(extraSize));
        Put16(static_cast<std::uint16_t>(f.comment.size()));
        Put16(0);  // disk number
        Put16(f.internalAttributes);
        Put32(f.externalAttributes);
        Put32(NeedsZip64(entry.localOffset) ? kMax32 : static_cast<std::uint32_t>(entry.localOffset));
        Put(f.name.data(), f.name.size());
        if (!zip64.empty()) {
            Put16(0x0001);
            Put16(static_cast<std::uint16_t>(zip64.size()));
            Put(zip64.data(), zip64.size());
        }
        Put(f.centralExtra.data(), f.centralExtra.size());
        Put(f.comment.data(), f.comment.size());
    }
    const std::uint64_t directorySize = offset_ - directoryOffset;
    const std::uint64_t count = entries_.size();
    const bool zip64 = count >= 0xFFFF || NeedsZip64(directoryOffset) || NeedsZip64(directorySize);
    if (zip64) {
        const std::uint64_t recordOffset = offset_;
        Put32(0x06064b50);
        Put64(44);
        Put16(45);
        Put16(45);
        Put32(0);
        Put32(0);
        Put64(count);
        Put64(count);
        Put64(directorySize);
        Put64(directoryOffset);
        Put32(0x07064b50);
        Put32(0);
        Put64(recordOffset);
        Put32(1);
    }
    Put32(0x06054b50);
    Put16(0);
    Put16(0);
    Put16(zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
    Put16(zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
    Put32(zip64 ? kMax32 : static_cast<std::uint32_t>(directorySize));
    Put32(zip64 ? kMax32 : static_cast<std::uint32_t>(directoryOffset));
    Put16(static_cast<std::uint16_t>(std::min<std::size_t>(comment.size(), 0xFFFF)));
    Put(comment.data(), std::min<std::size_t>(comment.size(), 0xFFFF));
    Flush();
}

}  // namespace quorvel
