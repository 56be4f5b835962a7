// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileDescriptors.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {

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

int CopyAll(int from, int to) {
    char block[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(from, block, sizeof block, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        offset += n;
        if (const int error = WriteAll(to, block, static_cast<std::size_t>(n))) return error;
    }
}

int CloseReportingError(int fd) { return ::close(fd) == 0 ? 0 : errno; }

}  // namespace quorvel
