// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rosters/workbook/SheetRewriter.h"
#include "rosters/workbook/WorkbookArchive.h"

namespace quorvel {

/// `range` ("A1:C20", "$A$1:$C$20", or one cell "B2") grown by one column
/// when it is the table the new column joins: it holds the name column and
/// ends at the column just left of the new one. None for any other range,
/// or when `range` is not one.
std::optional<std::string> RangeGrownOver(std::string_view range, const SheetPlan& plan);

/// The parts other than the sheet that name ranges of it.
struct SheetRangeParts {
    std::string workbook;             // the workbook part, with the filters' defined names
    std::size_t sheetPosition = 0;    // the sheet's 0-based place in the workbook's list
    std::vector<std::string> tables;  // the sheet's table parts
};

/// What becomes of those parts with the new column.
struct GrownRanges {
    /// The new content of each part that changes, by archive entry.
    std::map<std::uint64_t, std::string> parts;
    /// The new column's header: the plan's, or, when a growing table already
    /// has a column of that name, the name made unique as its new column's
    /// name, so that the header cell and the table column agree.
    std::string pinyinHeader;
};

/// Grows what RangeGrownOver grows for the sheet's new column: each table
/// (its range, its filter's range, and a new table column named as the new
/// header cell; a table with a header row only when that row is the plan's
/// header row), and the hidden name that keeps the sheet's filter range in
/// the workbook part (_xlnm._FilterDatabase), as the sheet's own filter
/// grows. Everything else in those parts stays byte for byte. A part larger
/// than a workbook's parts of this kind ever are is left as it is.
GrownRanges GrowRanges(const WorkbookArchive& archive, const SheetRangeParts& parts, const SheetPlan& plan);

}  // namespace quorvel
