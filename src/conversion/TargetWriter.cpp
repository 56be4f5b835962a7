#include "TargetWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "ConversionErrors.h"

namespace quorvel {
namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links at the end of `path` so that the file they point to
// is replaced rather than the link. A dangling link yields the path it names.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return path;
        link.resize(static_cast<std::size_t>(n));
        path = link.starts_with('/') ? link : FolderOf(path) + "/" + link;
    }
    return path;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int CloseRetaining(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// Writes all of `data` to `fd`; returns 0 or the error number.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

TargetWriter::TargetWriter(const std::string& target) : target_(target), finalPath_(FollowLinks(target)) {
    struct stat info;
    const bool exists = ::stat(finalPath_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) Fail("无法创建目标文件", EISDIR);
    mode_ = exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());

    std::string temp = FolderOf(finalPath_) + "/.quorvel-XXXXXX";
    fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ >= 0) {
        tempPath_ = std::move(temp);
        return;
    }
    const int createError = errno;
    // The folder takes no new file: write the existing target in place, if it
    // lets us, after collecting the output elsewhere.
    if (exists && S_ISREG(info.st_mode)) inPlaceFd_ = ::open(finalPath_.c_str(), O_WRONLY | O_CLOEXEC);
    if (inPlaceFd_ < 0) Fail("无法创建目标文件", createError);
    FILE* scratch = std::tmpfile();
    if (scratch == nullptr) Fail("无法创建临时文件以写入目标文件", errno);
    fd_ = ::dup(fileno(scratch));
    std::fclose(scratch);
    if (fd_ < 0) Fail("无法创建临时文件以写入目标文件", errno);
}

TargetWriter::~TargetWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void TargetWriter::Fail(const char* what, int errorNumber) const {
    throw TargetError(what + DescribeFileError(target_, errorNumber));
}

void TargetWriter::Write(const char* data, std::size_t size) {
    if (const int error = WriteAll(fd_, data, size)) Fail("写入目标文件失败", error);
}

void TargetWriter::Restart() {
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) Fail("写入目标文件失败", errno);
}

void TargetWriter::Commit() {
    if (inPlaceFd_ >= 0)
        CommitInPlace();
    else
        CommitByRename();
}

void TargetWriter::CommitByRename() {
    if (::fsync(fd_) != 0) Fail("写入目标文件失败", errno);
    if (::fchmod(fd_, mode_) != 0) Fail("无法设置目标文件的权限", errno);
    const int closeError = CloseRetaining(fd_);
    fd_ = -1;
    if (closeError != 0) Fail("关闭目标文件失败", closeError);
    if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) Fail("无法替换目标文件", errno);
    tempPath_.clear();
    // Make the new directory entry durable too; not every file system can.
    const int folder = ::open(FolderOf(finalPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void TargetWriter::CommitInPlace() {
    struct stat output;
    if (::fstat(fd_, &output) != 0) Fail("读取临时文件失败", errno);
    // Claim the space first, so that a full disk stops the run before the
    // target's old content is touched; then overwrite, and cut off what is left.
    if (::fallocate(inPlaceFd_, FALLOC_FL_KEEP_SIZE, 0, output.st_size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        Fail("写入目标文件失败", errno);
    char block[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd_, block, sizeof block, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("读取临时文件失败", errno);
        }
        if (n == 0) break;
        offset += n;
        if (const int error = WriteAll(inPlaceFd_, block, static_cast<std::size_t>(n)))
            Fail("写入目标文件失败", error);
    }
    if (::ftruncate(inPlaceFd_, output.st_size) != 0) Fail("写入目标文件失败", errno);
    if (::fsync(inPlaceFd_) != 0) Fail("写入目标文件失败", errno);
    const int closeError = CloseRetaining(inPlaceFd_);
    inPlaceFd_ = -1;
    if (closeError != 0) Fail("关闭目标文件失败", closeError);
}

}  // namespace quorvel
