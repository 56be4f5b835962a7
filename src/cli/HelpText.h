// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quorvel::cli {

inline constexpr const char* kProgramName = "quorvel-convert";

/// What --help prints, in the layout of the GNU tools, so that help2man can
/// make the manual page from it.
std::string HelpText();

/// What --version prints: the version line and the licence.
std::string VersionText();

}  // namespace quorvel::cli
