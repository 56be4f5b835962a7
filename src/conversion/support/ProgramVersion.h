// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// What `program --version` prints, for each of Quorvel's programs: the
/// name, the project's version and the licence, as GNU tools print them.
std::string VersionText(std::string_view program);

}  // namespace quorvel
