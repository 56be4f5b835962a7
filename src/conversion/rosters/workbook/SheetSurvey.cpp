// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/SheetSurvey.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "rosters/workbook/WorkbookArchive.h"

namespace quorvel {
namespace {

// The first rows are held as strings by column; a sheet whose first rows
// reach far to the right would hold many, so the count is bounded.
constexpr std::size_t kMostHeldCells = 1 << 18;
// Longer texts are cut: no header or name is this long.
constexpr std::size_t kLongestHeldText = 4096;

}  // namespace

SheetSurvey::SheetSurvey(std::string part, std::string workbook, SharedStrings* strings, bool wholeSheet)
    : SheetCells(std::move(part), std::move(workbook), strings), wholeSheet_(wholeSheet) {}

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
    if (localName == "dimension" && !dimensionSeen_ && rows_.empty()) {
        dimensionSeen_ = true;
        const char* reference = FindAttribute(attributes, "ref");
        if (reference == nullptr) return;
        const std::string_view range = reference;
        const std::size_t colon = range.find(':');
        const std::string_view last = colon == std::string_view::npos ? range : range.substr(colon + 1);
        if (const std::optional<CellReference> cell = ParseCellReference(last))
            dimensionColumn_ = cell->column;
        return;
    }
    if (localName != "mergeCell") return;
    if (const std::optional<std::size_t> column = MergedRangeColumn(attributes)) Use(*column);
}

void SheetSurvey::Use(std::size_t column) {
    if (!lastColumn_ || column > *lastColumn_) lastColumn_ = column;
}

bool SheetSurvey::Enough() const { return !wholeSheet_ && !collecting_; }

namespace {

// The scan of ScanLastUsedColumn, fed the sheet's bytes block by block; a tag
// cut by a block's end waits for the next block.
class ColumnScan {
public:
    // Returns false when the markup is beyond the scan.
    bool Feed(const char* data, std::size_t size) {
        std::string_view text;
        if (carry_.empty()) {
            text = std::string_view(data, size);
        } else {
            carry_.append(data, size);
            text = carry_;
        }
        std::size_t at = 0;
        while (at < text.size()) {
            const char* open = static_cast<const char*>(std::memchr(text.data() + at, '<', text.size() - at));
            if (open == nullptr) {
                at = text.size();
                break;
            }
            const std::size_t start = static_cast<std::size_t>(open - text.data());
            const std::size_t end = Markup(text, start);
            if (end == kCut) {
                at = start;
                break;
            }
            if (end == kRefused) return false;
            at = end;
        }
        std::string rest(text.substr(at));
        carry_ = std::move(rest);
        return carry_.size() <= kLongestMarkup;
    }

    bool Finish() const { return carry_.empty(); }
    std::optional<std::size_t> LastColumn() const { return last_; }

private:
    static constexpr std::size_t kCut = SIZE_MAX;
    static constexpr std::size_t kRefused = SIZE_MAX - 1;
    static constexpr std::size_t kLongestMarkup = std::size_t{1} << 20;

    static std::size_t Skip(std::string_view text, std::size_t from, std::string_view until) {
        const std::size_t found = text.find(until, from);
        return found == std::string_view::npos ? kCut : found + until.size();
    }

    // Reads the markup that starts at text[start] ('<') and returns where
    // it ends.
    std::size_t Markup(std::string_view text, std::size_t start) {
        const std::string_view from = text.substr(start);
        if (from.size() < 9) return from.find('>') == std::string_view::npos ? kCut : Tag(text, start);
        if (from.starts_with("<!--")) return Skip(text, start + 4, "-->");
        if (from.starts_with("<![CDATA[")) return Skip(text, start + 9, "]]>");
        if (from.starts_with("<?")) return Skip(text, start + 2, "?>");
        if (from.starts_with("<!")) return kRefused;
        return Tag(text, start);
    }

    std::size_t Tag(std::string_view text, std::size_t start) {
        if (text.substr(start).starts_with("<!")) return kRefused;
        if (start + 1 < text.size() && text[start + 1] == '/') return Skip(text, start, ">");
        std::size_t at = start + 1;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '>' && text[at] != '/') ++at;
        std::string_view name = text.substr(start + 1, at - start - 1);
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        std::string_view reference;
        for (;;) {
            while (at < text.size() && IsSpace(text[at])) ++at;
            if (at >= text.size()) return kCut;
            if (text[at] == '>' || text[at] == '/') break;
            const std::size_t nameStart = at;
            while (at < text.size() && text[at] != '=' && !IsSpace(text[at])) ++at;
            const std::string_view attribute = text.substr(nameStart, at - nameStart);
            while (at < text.size() && text[at] != '"' && text[at] != '\'') ++at;
            if (at >= text.size()) return kCut;
            const std::size_t close = text.find(text[at], at + 1);
            if (close == std::string_view::npos) return kCut;
            if ((name == "c" && attribute == "r") || (name == "mergeCell" && attribute == "ref"))
                reference = text.substr(at + 1, close - at - 1);
            at = close + 1;
        }
        const std::size_t end = Skip(text, at, ">");
        if (end == kCut) return kCut;
        if (name == "row") {
            next_ = 0;
        } else if (name == "c") {
            if (reference.find('&') != std::string_view::npos) return kRefused;
            std::optional<CellReference> cell;
            if (!reference.empty()) cell = ParseCellReference(reference);
            const std::size_t column = cell ? cell->column : next_;
            Use(column);
            next_ = column + 1;
        } else if (name == "mergeCell") {
            if (reference.find('&') != std::string_view::npos) return kRefused;
            for (std::string_view corner :
                 {reference.substr(0, reference.find(':')),
                  reference.substr(std::min(reference.size(), reference.find(':') + 1))})
                if (const std::optional<CellReference> cell = ParseCellReference(corner)) Use(cell->column);
        }
        return end;
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    void Use(std::size_t column) {
        if (!last_ || column > *last_) last_ = column;
    }

    std::string carry_;
    std::size_t next_ = 0;
    std::optional<std::size_t> last_;
};

}  // namespace

std::optional<std::size_t> ScanLastUsedColumn(const WorkbookArchive& archive, std::uint64_t index) {
    struct Refused {};
    ColumnScan scan;
    try {
        archive.Read(index, [&scan](const char* data, std::size_t size) {
            if (!scan.Feed(data, size)) throw Refused();
        });
    } catch (const Refused&) {
        return std::nullopt;
    }
    if (!scan.Finish()) return std::nullopt;
    return scan.LastColumn();
}

}  // namespace quorvel
