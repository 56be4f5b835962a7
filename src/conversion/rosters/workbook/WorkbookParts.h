// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rosters/workbook/WorkbookArchive.h"

namespace quorvel {

/// A sheet as the workbook lists it, in tab order.
struct WorkbookSheet {
    std::string name;  // the name on its tab
    std::string part;  // the archive entry of its XML ("xl/worksheets/sheet1.xml")
    bool worksheet;    // false for a chart sheet or a dialog sheet
    bool visible;      // false when its state is "hidden" or "veryHidden"
};

/// Where a workbook's parts are, from its relationships: the workbook part,
/// its sheets in tab order and its shared strings; and the tab that was
/// active when it was saved.
struct WorkbookParts {
    std::string workbook;
    std::vector<WorkbookSheet> sheets;
    std::optional<std::string> sharedStrings;
    std::size_t activeTab = 0;  // an index into `sheets`, from the first workbook view
};

/// Reads the package and workbook relationships and the workbook's sheet
/// list. Throws RosterError when a part is missing or damaged, or the
/// workbook lists no sheet.
WorkbookParts FindWorkbookParts(const WorkbookArchive& archive);

/// The sheet `wanted` names: its name on the tab, or else (when it is all
/// digits) its 1-based number in tab order, hidden sheets included. An empty
/// `wanted` is the default sheet: the active tab when it is a visible
/// worksheet, otherwise the first visible worksheet (a chart sheet or a
/// hidden template may come before it), or the first worksheet when none is
/// visible. Throws RosterError, naming the workbook's sheets, when there is
/// no such sheet or it is not a worksheet.
const WorkbookSheet& ChooseSheet(const WorkbookParts& parts, const std::string& wanted,
                                 const std::string& workbookName);

/// `target` of a relationship of the part `from`, as an archive entry name:
/// relative to `from`'s folder, or to the package root when it starts with
/// '/'; "." and ".." steps resolved.
std::string ResolvePartName(const std::string& from, const std::string& target);

}  // namespace quorvel
