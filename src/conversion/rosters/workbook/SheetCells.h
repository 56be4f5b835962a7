// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rosters/workbook/SharedStrings.h"
#include "rosters/workbook/WorkbookLimits.h"
#include "rosters/workbook/XmlPart.h"

namespace quorvel {

/// Reads a worksheet part's rows and cells as a stream and tells a subclass
/// about them: where each row starts and ends, and each cell's position,
/// style and (when the subclass asks for it) text. A row or cell without a
/// reference follows the one before it. A row past kLastSheetRow or a cell
/// past kLastSheetColumn is refused as damage. A cell's text is what it shows as
/// text: a shared string, an inline string (its runs, phonetic runs left
/// out), or the cached value of a formula or a number.
class SheetCells : public XmlPart {
public:
    SheetCells(std::string part, std::string workbook, SharedStrings* strings);

protected:
    /// A row of sheetData starts (`number` is 1-based). `name` and
    /// `attributes` are its element's.
    virtual void RowStart(const char* /*name*/, const char** /*attributes*/, std::uint64_t /*number*/) {}
    /// The row ends; `empty` when it was written as an empty element.
    virtual void RowEnd(std::uint64_t /*number*/, bool /*empty*/) {}
    /// Whether the cell at `column` (0-based) of row `row` needs its text.
    virtual bool WantsText(std::uint64_t /*row*/, std::size_t /*column*/) { return false; }
    /// A cell ends. `style` is its s attribute ("" without one); `text` is
    /// its text when WantsText asked for it, else empty.
    virtual void Cell(std::uint64_t row, std::size_t column, std::string_view style,
                      std::string_view text) = 0;
    /// An element outside the cells starts (dimension, mergeCell...).
    virtual void OtherElement(std::string_view /*localName*/, const char** /*attributes*/) {}

    /// The rightmost column of either corner of the range that the
    /// attributes of a mergeCell element name ("A1:D1"), none when neither
    /// corner is a cell reference.
    static std::optional<std::size_t> MergedRangeColumn(const char** attributes);

    /// Has the sheet's elements counted as ScanLastUsedColumn counts them
    /// too, from the parser's events, for ScanLastColumn.
    void CountAsScan() { countAsScan_ = true; }
    /// Under CountAsScan: the last used column ScanLastUsedColumn gives, if
    /// it does not give up on the sheet.
    std::optional<std::size_t> ScanLastColumn() const { return scanLastColumn_; }

    void StartElement(const char* name, const char** attributes) override;
    void EndElement(const char* name) override;
    void Text(const char* text, int length) override;

private:
    void CountLikeScan(std::string_view local, const char** attributes);
    void ScanCell(std::size_t column);

    SharedStrings* strings_;
    bool inSheetData_ = false;
    bool inRow_ = false;
    std::uint64_t row_ = 0;
    std::size_t nextColumn_ = 0;
    bool countAsScan_ = false;
    std::size_t scanNext_ = 0;
    std::optional<std::size_t> scanLastColumn_;

    // The cell being read.
    bool inCell_ = false;
    std::size_t column_ = 0;
    std::string style_;
    enum class Kind { Shared, Inline, Other } kind_ = Kind::Other;
    bool wantText_ = false;
    bool inValue_ = false;   // in <v>
    bool inString_ = false;  // in <is>
    bool inText_ = false;    // in <t> of <is>
    int phonetic_ = 0;
    std::string value_;
    std::string inline_;
};

}  // namespace quorvel
