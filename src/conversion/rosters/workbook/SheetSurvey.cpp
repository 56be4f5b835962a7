// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/SheetSurvey.h"

#include <algorithm>

namespace quorvel {
namespace {

// The first rows are held as strings by column; a sheet whose first rows
// reach far to the right would hold many, so the count is bounded.
constexpr std::size_t kMostHeldCells = 1 << 18;
// Longer texts are cut: no header or name is this long.
constexpr std::size_t kLongestHeldText = 4096;

}  // namespace

SheetSurvey::SheetSurvey(std::string part, std::string workbook, SharedStrings* strings, bool wholeSheet)
    : SheetCells(std::move(part), std::move(workbook), strings), wholeSheet_(wholeSheet) {
    ReportText(true);
}

void SheetSurvey::RowStart(const char*, const char**, std::uint64_t number) {
    if (rows_.size() >= kNameColumnRows) collecting_ = false;
    if (!collecting_) return;
    rows_.emplace_back();
    rowNumbers_.push_back(number);
}

bool SheetSurvey::WantsText(std::uint64_t, std::size_t column) {
    if (!collecting_) return false;
    const std::size_t more = column + 1 > rows_.back().size() ? column + 1 - rows_.back().size() : 0;
    if (heldCells_ + more > kMostHeldCells) {
        collecting_ = false;
        return false;
    }
    return true;
}

void SheetSurvey::Cell(std::uint64_t, std::size_t column, std::string_view, std::string_view text) {
    Use(column);
    if (!collecting_ || text.empty()) return;
    std::vector<std::string>& row = rows_.back();
    if (row.size() <= column) {
        heldCells_ += column + 1 - row.size();
        row.resize(column + 1);
    }
    row[column].assign(text.substr(0, kLongestHeldText));
}

void SheetSurvey::OtherElement(std::string_view localName, const char** attributes) {
    if (localName != "mergeCell") return;
    const char* reference = FindAttribute(attributes, "ref");
    if (reference == nullptr) return;
    const std::string_view range = reference;
    const std::size_t colon = range.find(':');
    for (std::string_view corner :
         {range.substr(0, colon),
          colon == std::string_view::npos ? std::string_view() : range.substr(colon + 1)})
        if (const std::optional<CellReference> cell = ParseCellReference(corner)) Use(cell->column);
}

void SheetSurvey::Use(std::size_t column) {
    if (!lastColumn_ || column > *lastColumn_) lastColumn_ = column;
}

bool SheetSurvey::Enough() const { return !wholeSheet_ && !collecting_; }

}  // namespace quorvel
