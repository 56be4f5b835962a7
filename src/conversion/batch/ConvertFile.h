// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "batch/UserNotifier.h"
#include "names/NameMode.h"
#include "names/NameRomanisation.h"

namespace quorvel {

/// The program-wide source and target paths, set by the main window's file
/// dialogs; both empty at start.
extern std::string SourceFile;
extern std::string TargetFile;

inline constexpr const char* kNoSourceMessage = "没找到源文件,请选择";
inline constexpr const char* kDoneMessage = "转换完成！";

/// Converts every line of `source` with ConvertName into `format` and writes
/// the results, each followed by CR LF, to `target`, replacing it whole.
///
/// Returns false, after telling the user "没找到源文件,请选择", when no file
/// exists at `source` (an empty path or a folder counts as none); nothing is
/// read or written then. Returns true after a complete run, once the target is
/// in place and the user has been told "转换完成！".
///
/// Throws SourceError when the source cannot be read or is not text, and
/// TargetError when the target is refused or cannot be created, written or
/// put in place (see TargetWriter); the user is then told nothing and no
/// temporary file is left. Throws std::out_of_range when `format` is not 0
/// to 9. Reads and writes in blocks, so memory use does not grow with the
/// file, whatever the length of its lines.
bool ConvertFile(const std::string& source, const std::string& target, NameFormat format,
                 UserNotifier& notifier, NameMode mode = NameMode::Table);

/// ConvertFile for a source that is an open descriptor (standard input, say),
/// read from where it stands and not closed; `sourceName` names it in
/// messages. Always returns true: there is no missing source to report.
bool ConvertFile(int sourceFd, const std::string& sourceName, const std::string& target, NameFormat format,
                 UserNotifier& notifier, NameMode mode = NameMode::Table);

/// The same conversion between two open descriptors, for standard input and
/// output: reads `sourceFd` to its end and writes every converted line to
/// `targetFd` as it goes. Neither descriptor is closed. `sourceName` and
/// `targetName` name them in error messages. Tells the user nothing.
/// Throws SourceError and TargetError as ConvertFile does; what was written
/// before a failure stays written.
void ConvertStream(int sourceFd, const std::string& sourceName, int targetFd, const std::string& targetName,
                   NameFormat format, NameMode mode = NameMode::Table);

}  // namespace quorvel
