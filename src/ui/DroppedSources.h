// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace quorvel::ui {

/// The sources a drop brings, as the bytes of their paths, in the order it
/// names them: each local file, and for each local folder the sources
/// directly inside it (SourcesInFolder). Empty when it brings none, or
/// anything that is not a local file or folder.
std::vector<std::string> DroppedSources(const QMimeData* data);

/// Whether a drop brings local files or folders only, and at least one:
/// what the window takes (without looking inside the folders yet).
bool BringsLocalFiles(const QMimeData* data);

/// The text lists and rosters directly in `folder` (no subfolders), sorted by
/// name: regular files named *.txt or as a roster (RosterKindOf; not *.xls),
/// in any letter case,
/// leaving out hidden files and the default targets of other files, whose
/// names have "_en" before their first '.'.
std::vector<std::string> SourcesInFolder(const std::string& folder);

}  // namespace quorvel::ui
