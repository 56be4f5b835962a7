// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileDescriptors.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {

int FileDescriptor::Close() {
    if (fd_ < 0) return 0;
    // Linux frees the descriptor even when close fails, so it is never retried.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
}

void FileDescriptor::Reset() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

int WriteAll(int fd, const char* data, std::size_t size, std::size_t* written) {
    std::size_t done = 0;
    int error = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (written != nullptr) *written = done;
    return error;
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

}  // namespace quorvel
