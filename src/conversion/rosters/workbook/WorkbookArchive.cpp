// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/WorkbookArchive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rosters/RosterErrors.h"
#include "rosters/workbook/Libzip.h"
#include "support/ConversionErrors.h"
#include "support/FileSignatures.h"

namespace quorvel {
namespace {

constexpr std::size_t kReadBlock = 1 << 16;
// ReadAhead's blocks, and how many may wait for the reader.
constexpr std::size_t kAheadBlock = 1 << 18;
constexpr std::size_t kBlocksAhead = 4;
constexpr std::size_t kStreamBuffer = 1 << 20;

bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

[[noreturn]] void FailCompound(const std::string& name) {
    if (EndsWithIgnoringCase(name, ".xls"))
        throw RosterError("“" + name +
                          "”是旧格式（.xls）的 Excel 工作簿，无法读取。请在 Excel 或 WPS 中把它另存为 .xlsx "
                          "工作簿后再转换");
    throw RosterError("“" + name +
                      "”是设有打开密码的工作簿或旧格式（.xls）的工作簿，无法读取。请取消密码，或另存为 "
                      ".xlsx 工作簿后再转换");
}

[[noreturn]] void FailOpen(const std::string& name, zip_error_t& error) {
    const int code = Libzip().zip_error_code_zip(&error);
    if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_NOENT) {
        const int system = Libzip().zip_error_code_system(&error);
        throw RosterError("无法读取工作簿" + DescribeFileError(name, system != 0 ? system : ENOENT));
    }
    if (code == ZIP_ER_MEMORY) throw std::bad_alloc();
    const char* kind = EndsWithIgnoringCase(name, ".ods") ? ".ods 电子表格" : ".xlsx 工作簿";
    throw RosterError("“" + name + "”不是有效的 " + kind + "（文件已损坏，或不是工作簿），没有转换");
}

void CheckHead(const char* head, std::size_t size, const std::string& name) {
    if (StartsAsCompoundFile({head, size})) FailCompound(name);
}

std::uint16_t DosTime(const std::tm& t) {
    return static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

std::uint16_t DosDate(const std::tm& t) {
    const int year = t.tm_year + 1900 < 1980 ? 0 : t.tm_year + 1900 - 1980;
    return static_cast<std::uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

// The extra fields of one header, ZIP64's left out: the writer adds its own
// where the sizes need it.
std::string ExtraFields(zip_t* archive, std::uint64_t index, zip_flags_t which) {
    std::string extra;
    const zip_int16_t count = Libzip().zip_file_extra_fields_count(archive, index, which);
    for (zip_int16_t i = 0; i < count; ++i) {
        zip_uint16_t id = 0;
        zip_uint16_t length = 0;
        const zip_uint8_t* data = Libzip().zip_file_extra_field_get(
            archive, index, static_cast<zip_uint16_t>(i), &id, &length, which);
        if (data == nullptr || id == 0x0001) continue;
        const unsigned char header[4] = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8),
                                         static_cast<unsigned char>(length),
                                         static_cast<unsigned char>(length >> 8)};
        extra.append(reinterpret_cast<const char*>(header), 4);
        extra.append(reinterpret_cast<const char*>(data), length);
    }
    return extra;
}

struct FileCloser {
    void operator()(zip_file_t* file) const { Libzip().zip_fclose(file); }
};

}  // namespace

WorkbookArchive::WorkbookArchive(zip* archive, std::string displayName)
    : archive_(archive), displayName_(std::move(displayName)) {
    const zip_int64_t count = Libzip().zip_get_num_entries(archive_, 0);
    count_ = count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

WorkbookArchive::WorkbookArchive(WorkbookArchive&& other) noexcept
    : archive_(other.archive_),
      displayName_(std::move(other.displayName_)),
      path_(std::move(other.path_)),
      data_(other.data_),
      size_(other.size_),
      count_(other.count_) {
    other.archive_ = nullptr;
}

WorkbookArchive WorkbookArchive::Reopen() const {
    return data_ != nullptr ? OpenBuffer(data_, size_, displayName_) : Open(path_);
}

std::optional<WorkbookArchive> WorkbookArchive::ReopenSameEntry(std::uint64_t index) const {
    try {
        WorkbookArchive again = Reopen();
        if (index >= again.EntryCount()) return std::nullopt;
        const ZipEntryFields here = FieldsOf(index);
        const ZipEntryFields there = again.FieldsOf(index);
        if (there.name != here.name || there.crc != here.crc || there.size != here.size) return std::nullopt;
        return again;
    } catch (const SourceError&) {
        return std::nullopt;
    }
}

WorkbookArchive::~WorkbookArchive() {
    if (archive_ != nullptr) Libzip().zip_discard(archive_);
}

WorkbookArchive WorkbookArchive::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw RosterError("无法读取工作簿" + DescribeFileError(path, errno));
    char head[8];
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got > 0) CheckHead(head, static_cast<std::size_t>(got), path);

    // libzip reads through this stream, whose large buffer spares a system
    // call for each of its small reads.
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) throw RosterError("无法读取工作簿" + DescribeFileError(path, errno));
    std::setvbuf(file, nullptr, _IOFBF, kStreamBuffer);
    zip_error_t error;
    Libzip().zip_error_init(&error);
    zip_source_t* source = Libzip().zip_source_filep_create(file, 0, -1, &error);
    if (source == nullptr) {
        std::fclose(file);
        FailOpen(path, error);
    }
    zip_t* archive = Libzip().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        Libzip().zip_source_free(source);
        FailOpen(path, error);
    }
    WorkbookArchive opened(archive, path);
    opened.path_ = path;
    return opened;
}

WorkbookArchive WorkbookArchive::OpenBuffer(const char* data, std::size_t size,
                                            const std::string& displayName) {
    CheckHead(data, size, displayName);
    zip_error_t error;
    Libzip().zip_error_init(&error);
    zip_source_t* source = Libzip().zip_source_buffer_create(data, size, 0, &error);
    if (source == nullptr) throw std::bad_alloc();
    zip_t* archive = Libzip().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        Libzip().zip_source_free(source);
        FailOpen(displayName, error);
    }
    WorkbookArchive opened(archive, displayName);
    opened.data_ = data;
    opened.size_ = size;
    return opened;
}

void WorkbookArchive::Fail(std::uint64_t index, const std::string& why) const {
    throw RosterError("工作簿“" + displayName_ + "”中的“" + NameOf(index) + "”" + why +
                      "，文件可能已损坏，没有转换");
}

std::optional<std::uint64_t> WorkbookArchive::Find(const std::string& name) const {
    // Another entry may differ from the name only in letter case; the one
    // named exactly is the one meant.
    zip_int64_t index = Libzip().zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) index = Libzip().zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW | ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    return static_cast<std::uint64_t>(index);
}

std::string WorkbookArchive::NameOf(std::uint64_t index) const {
    const char* name = Libzip().zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
    return name != nullptr ? name : "";
}

ZipEntryFields WorkbookArchive::FieldsOf(std::uint64_t index) const {
    zip_stat_t stat;
    if (Libzip().zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0) Fail(index, "无法读取");
    constexpr zip_uint64_t kNeeded = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE |
                                     ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    if ((stat.valid & kNeeded) != kNeeded) Fail(index, "缺少记录");
    if (stat.encryption_method != ZIP_EM_NONE) Fail(index, "已加密");

    ZipEntryFields fields;
    fields.name = stat.name;
    for (unsigned char byte : fields.name)
        if (byte >= 0x80) fields.flags = 0x0800;
    fields.method = static_cast<std::uint16_t>(stat.comp_method);
    fields.crc = stat.crc;
    fields.size = stat.size;
    fields.compressedSize = stat.comp_size;
    if (stat.valid & ZIP_STAT_MTIME) {
        // libzip read the header's DOS time as local time; this gives it back.
        std::tm local{};
        if (localtime_r(&stat.mtime, &local) != nullptr) {
            fields.dosTime = DosTime(local);
            fields.dosDate = DosDate(local);
        }
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (Libzip().zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) == 0) {
        fields.madeBy = static_cast<std::uint16_t>(system << 8 | 20);
        fields.externalAttributes = attributes;
    }
    fields.localExtra = ExtraFields(archive_, index, ZIP_FL_LOCAL);
    fields.centralExtra = ExtraFields(archive_, index, ZIP_FL_CENTRAL);
    zip_uint32_t commentLength = 0;
    if (const char* comment = Libzip().zip_file_get_comment(archive_, index, &commentLength, ZIP_FL_ENC_RAW))
        fields.comment.assign(comment, commentLength);
    return fields;
}

void WorkbookArchive::Read(std::uint64_t index,
                           const std::function<void(const char*, std::size_t)>& take) const {
    std::unique_ptr<zip_file_t, FileCloser> file(Libzip().zip_fopen_index(archive_, index, 0));
    if (!file) Fail(index, "无法解压");
    std::vector<char> block(kReadBlock);
    for (;;) {
        const zip_int64_t got = Libzip().zip_fread(file.get(), block.data(), block.size());
        if (got < 0) Fail(index, "无法解压");
        if (got == 0) return;
        take(block.data(), static_cast<std::size_t>(got));
    }
}

void WorkbookArchive::ReadAhead(std::uint64_t index,
                                const std::function<void(const char*, std::size_t)>& take) const {
    struct Stopped {};
    std::mutex mutex;
    std::condition_variable changed;
    struct Block {
        std::vector<char> bytes;
        std::size_t size = 0;
    };
    std::deque<Block> full;
    std::vector<std::vector<char>> spare;
    bool done = false;
    bool stop = false;
    std::exception_ptr error;

    std::thread reader([&] {
        try {
            std::unique_ptr<zip_file_t, FileCloser> file(Libzip().zip_fopen_index(archive_, index, 0));
            if (!file) Fail(index, "无法解压");
            for (;;) {
                Block block;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return full.size() < kBlocksAhead || stop; });
                    if (stop) throw Stopped();
                    if (!spare.empty()) {
                        block.bytes = std::move(spare.back());
                        spare.pop_back();
                    }
                }
                block.bytes.resize(kAheadBlock);
                const zip_int64_t got = Libzip().zip_fread(file.get(), block.bytes.data(), kAheadBlock);
                if (got < 0) Fail(index, "无法解压");
                if (got == 0) break;
                block.size = static_cast<std::size_t>(got);
                {
                    std::lock_guard lock(mutex);
                    full.push_back(std::move(block));
                }
                changed.notify_all();
            }
        } catch (const Stopped&) {
        } catch (...) {
            std::lock_guard lock(mutex);
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        changed.notify_all();
    });

    try {
        for (;;) {
            Block block;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !full.empty() || done; });
                if (full.empty()) break;
                block = std::move(full.front());
                full.pop_front();
            }
            changed.notify_all();
            take(block.bytes.data(), block.size);
            std::lock_guard lock(mutex);
            spare.push_back(std::move(block.bytes));
        }
    } catch (...) {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        reader.join();
        throw;
    }
    reader.join();
    if (error) std::rethrow_exception(error);
}

void WorkbookArchive::CopyStored(std::uint64_t index, ZipWriter& out) const {
    const ZipEntryFields fields = FieldsOf(index);
    out.BeginStored(fields);
    if (fields.compressedSize > 0) {
        std::unique_ptr<zip_file_t, FileCloser> file(
            Libzip().zip_fopen_index(archive_, index, ZIP_FL_COMPRESSED));
        if (!file) Fail(index, "无法读取");
        std::vector<char> block(kReadBlock);
        for (;;) {
            const zip_int64_t got = Libzip().zip_fread(file.get(), block.data(), block.size());
            if (got < 0) Fail(index, "无法读取");
            if (got == 0) break;
            out.CopyStored(block.data(), static_cast<std::size_t>(got));
        }
    }
    out.EndStored();
}

std::string WorkbookArchive::Comment() const {
    int length = 0;
    const char* comment = Libzip().zip_get_archive_comment(archive_, &length, ZIP_FL_ENC_RAW);
    return comment != nullptr && length > 0 ? std::string(comment, static_cast<std::size_t>(length)) : "";
}

}  // namespace quorvel
