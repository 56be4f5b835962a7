// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/ConvertRoster.h"

#include <algorithm>

namespace quorvel {

std::optional<RosterKind> RosterKindOf(const std::string& path) {
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return std::nullopt;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (extension == "csv") return RosterKind::Csv;
    // An old .xls workbook is read as one so that the user hears it must be
    // saved as .xlsx, rather than getting its bytes read as names.
    if (extension == "xlsx" || extension == "xls") return RosterKind::Workbook;
    if (extension == "ods") return RosterKind::Ods;
    return std::nullopt;
}

}  // namespace quorvel
