// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/SourceOpening.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/ConversionErrors.h"

namespace quorvel {
namespace {

bool IsNothingThere(int errorNumber) { return errorNumber == ENOENT || errorNumber == ENOTDIR; }

[[noreturn]] void RefuseNoRegularFile(const std::string& path) {
    throw SourceError("源文件“" + path + "”不是普通文件（可能是管道或设备），没有读取");
}

}  // namespace

FileDescriptor OpenSource(const std::string& path) {
    if (path.empty()) return FileDescriptor();
    // Looked at before opening, so that a device is never opened at all;
    // anything stat cannot see (no permission, say) is left to open to explain.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return FileDescriptor();
        if (!S_ISREG(info.st_mode)) RefuseNoRegularFile(path);
    } else if (IsNothingThere(errno)) {
        return FileDescriptor();
    }
    // The path may have changed since: non-blocking, so that a named pipe put
    // there meanwhile cannot hold the open, and checked again once open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.IsOpen()) {
        if (IsNothingThere(errno)) return FileDescriptor();
        throw SourceError("无法读取源文件" + DescribeFileError(path, errno));
    }
    if (::fstat(fd.Get(), &info) != 0) throw SourceError("无法读取源文件" + DescribeFileError(path, errno));
    if (S_ISDIR(info.st_mode)) return FileDescriptor();
    if (!S_ISREG(info.st_mode)) RefuseNoRegularFile(path);
    return fd;
}

}  // namespace quorvel
