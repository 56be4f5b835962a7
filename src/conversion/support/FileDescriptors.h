// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace quorvel {

/// Writes all of `data` to `fd`, going on after interruptions and short
/// writes. Returns 0, or the error number of the write that failed.
int WriteAll(int fd, const char* data, std::size_t size);

/// Copies everything `from` holds, from its start, to the current position
/// of `to`. Returns 0, or the error number of the read or write that failed.
int CopyAll(int from, int to);

/// Closes `fd` and returns 0, or the error number when closing failed (the
/// last buffered data may not have been written).
int CloseReportingError(int fd);

}  // namespace quorvel
