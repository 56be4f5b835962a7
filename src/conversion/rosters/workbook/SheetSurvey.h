// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "rosters/NameColumn.h"
#include "rosters/workbook/SheetCells.h"

namespace quorvel {

/// The first pass over a worksheet: the texts of its first rows, to find the
/// name column in, and its last used column, right of which the new column
/// goes (cells and merged ranges count).
class SheetSurvey : public SheetCells {
public:
    /// With `wholeSheet` false the pass stops once it holds the first rows.
    SheetSurvey(std::string part, std::string workbook, SharedStrings* strings, bool wholeSheet);

    /// The first rows (up to kNameColumnRows) that the sheet has, in order.
    const SheetRows& Rows() const { return rows_; }
    /// The 1-based number of each of Rows().
    const std::vector<std::uint64_t>& RowNumbers() const { return rowNumbers_; }
    /// The rightmost column of a cell or merged range, none in an empty sheet.
    std::optional<std::size_t> LastUsedColumn() const { return lastColumn_; }
    /// The rightmost column of the range the sheet's first dimension element
    /// names, if it is before the first row and names one: what the sheet's
    /// writer says its last used column is.
    std::optional<std::size_t> DimensionColumn() const { return dimensionColumn_; }

private:
    void RowStart(const char* name, const char** attributes, std::uint64_t number) override;
    bool WantsText(std::uint64_t row, std::size_t column) override;
    void Cell(std::uint64_t row, std::size_t column, std::string_view style, std::string_view text) override;
    void OtherElement(std::string_view localName, const char** attributes) override;
    bool Enough() const override;
    void Use(std::size_t column);

    bool wholeSheet_;
    bool collecting_ = true;
    std::size_t heldCells_ = 0;
    SheetRows rows_;
    std::vector<std::uint64_t> rowNumbers_;
    std::optional<std::size_t> lastColumn_;
    bool dimensionSeen_ = false;
    std::optional<std::size_t> dimensionColumn_;
};

/// The rightmost column of the sheet in entry `index` of `archive` that a
/// cell or a merged range uses, found by scanning its markup without an XML
/// parser: many times faster than SheetSurvey over a whole sheet. Counts
/// every element called c or mergeCell, whatever its place, so it may only
/// overshoot. None when the sheet has no cell, or when the markup holds what
/// the scan does not read (a document type, a reference in a cell's
/// reference); SheetSurvey then decides.
std::optional<std::size_t> ScanLastUsedColumn(const WorkbookArchive& archive, std::uint64_t index);

}  // namespace quorvel
