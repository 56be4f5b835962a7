// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include "names/NameRomanisation.h"

namespace quorvel::cli {

/// The name format that `text` names on the command line: its number "0" to
/// "9", or exactly one of the example texts ("Fang Zizhou"). Nothing for
/// anything else, such as "06", "10" or "fang Zizhou".
std::optional<NameFormat> ParseFormatArgument(std::string_view text);

}  // namespace quorvel::cli
