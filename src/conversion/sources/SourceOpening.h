// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "support/FileDescriptors.h"

namespace quorvel {

/// Opens the source file at `path` for reading, the one way every run opens
/// a source by its path.
///
/// Returns no descriptor when there is no file to read at `path`: nothing
/// there, an empty path, a folder, or a path that runs through a file. The
/// caller reports that as a missing source.
///
/// Throws SourceError when something is there but cannot be opened (no
/// permission, say), or is no regular file: a named pipe, a device or a
/// socket is refused without being read, and opening never waits for a named
/// pipe's writer.
FileDescriptor OpenSource(const std::string& path);

}  // namespace quorvel
