// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The default target path for a source path: "_en" inserted before the
/// first '.' of the file name (the part after the last '/', not counting dots
/// at its start), or appended when the file name has no such dot. The target
/// always stays in the source's folder: '/home/li.wei/names.txt' gives
/// '/home/li.wei/names_en.txt', 'names.2024.txt' gives 'names_en.2024.txt'.
std::string MakeTargetName(std::string_view source);

}  // namespace quorvel
