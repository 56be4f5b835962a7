// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quorvel::ui {

/// The program's title for a program file path: its file name without the
/// folder and without everything from the first '.' on, first character as it
/// is and the rest in lower case ('/opt/NameTool.bin' gives 'Nametool').
QString ApplicationTitle(const QString& programPath);

/// The title of the running program, the caption of every message and error
/// box; follows a renamed executable.
QString ApplicationTitle();

}  // namespace quorvel::ui
