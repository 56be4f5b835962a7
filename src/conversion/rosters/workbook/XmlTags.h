// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// `tag` (a start tag as written) with the value of its attribute `name`
/// replaced by `value` (already escaped), into `result`; false when it has
/// no such attribute. The rest of the tag is kept byte for byte.
bool WithAttribute(std::string_view tag, std::string_view name, std::string_view value, std::string& result);

/// Appends `text` to `out` with &, <, > and " escaped, for character data or
/// an attribute value in double quotes.
void AppendEscaped(std::string& out, std::string_view text);

}  // namespace quorvel
