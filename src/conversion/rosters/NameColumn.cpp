// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/NameColumn.h"

#include <algorithm>

#include "encoding/CharacterDecoding.h"
#include "rosters/RosterErrors.h"

namespace quorvel {
namespace {

// One character of UTF-8 text at `at`: its code point (U+FFFD for a broken
// sequence) and length.
struct Character {
    char32_t codePoint;
    std::size_t length;
};

Character CharacterAt(std::string_view text, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
    if (*p < 0x80) return {*p, 1};
    const CharacterStep step = DecodeUtf8(p, text.size() - at);
    return {step.wellFormed ? step.codePoint : kReplacementCharacter, step.length};
}

bool IsBlank(char32_t c) { return c <= 32 || c == 0xA0 || c == 0x3000 || c == 0xFEFF; }

bool IsHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x3134F) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F) || c == 0x3007;
}

// The text without any blanks, for reading headers written "姓  名".
std::string WithoutBlanks(std::string_view text) {
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        const Character c = CharacterAt(text, at);
        if (!IsBlank(c.codePoint)) result.append(text.substr(at, c.length));
        at += c.length;
    }
    return result;
}

bool IsNameHeader(std::string_view cell) {
    const std::string text = WithoutBlanks(cell);
    return text.ends_with("姓名") || text == "名字";
}

// A name as rosters hold them: 2 to 4 Han characters and nothing but blanks.
bool LooksLikeName(std::string_view cell) {
    int han = 0;
    for (std::size_t at = 0; at < cell.size();) {
        const Character c = CharacterAt(cell, at);
        at += c.length;
        if (IsBlank(c.codePoint)) continue;
        if (!IsHan(c.codePoint) || ++han > 4) return false;
    }
    return han >= 2;
}

bool HasHan(std::string_view cell) {
    for (std::size_t at = 0; at < cell.size();) {
        const Character c = CharacterAt(cell, at);
        if (IsHan(c.codePoint)) return true;
        at += c.length;
    }
    return false;
}

std::string_view CellAt(const SheetRows& rows, std::size_t row, std::size_t column) {
    if (row >= rows.size() || column >= rows[row].size()) return {};
    return rows[row][column];
}

std::size_t HeaderRows(const SheetRows& rows) { return std::min(rows.size(), kHeaderSearchRows); }

std::optional<NameColumn> FindNameHeader(const SheetRows& rows) {
    for (std::size_t row = 0; row < HeaderRows(rows); ++row)
        for (std::size_t column = 0; column < rows[row].size(); ++column)
            if (IsNameHeader(rows[row][column]))
                return NameColumn{column, row, std::string(TrimBlanks(rows[row][column]))};
    return std::nullopt;
}

std::optional<NameColumn> FindByContent(const SheetRows& rows) {
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    std::optional<NameColumn> best;
    std::size_t bestNames = 0;
    for (std::size_t column = 0; column < width; ++column) {
        std::size_t sampled = 0, names = 0;
        std::optional<std::size_t> firstRow;
        for (std::size_t row = 0; row < rows.size() && sampled < kNameSampleCells; ++row) {
            const std::string_view cell = CellAt(rows, row, column);
            if (IsBlankText(cell)) continue;
            if (!firstRow) firstRow = row;
            ++sampled;
            names += LooksLikeName(cell);
        }
        if (2 * names <= sampled || names <= bestNames) continue;
        bestNames = names;
        best = NameColumn{column, std::nullopt, {}};
        const std::string_view first = CellAt(rows, *firstRow, column);
        if (*firstRow < kHeaderSearchRows && !HasHan(first)) {
            best->headerRow = *firstRow;
            best->header = TrimBlanks(first);
        }
    }
    return best;
}

std::optional<std::size_t> ColumnNumberOf(std::string_view digits) {
    if (digits.empty() || digits.size() > 7 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::size_t number = 0;
    for (const char c : digits) number = number * 10 + static_cast<std::size_t>(c - '0');
    return number;
}

}  // namespace

bool IsBlankText(std::string_view utf8) {
    // Most cells begin with a byte that begins no blank: neither ASCII up to
    // 32 nor the first byte of U+00A0, U+3000 or U+FEFF.
    if (!utf8.empty()) {
        const auto first = static_cast<unsigned char>(utf8[0]);
        if (first > 32 && first != 0xC2 && first != 0xE3 && first != 0xEF) return false;
    }
    return TrimBlanks(utf8).empty();
}

std::string_view TrimBlanks(std::string_view utf8) {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        const Character c = CharacterAt(utf8, begin);
        if (!IsBlank(c.codePoint)) break;
        begin += c.length;
    }
    // Trailing blanks: each is ASCII or a whole 2- or 3-byte sequence, so
    // look back for the start of the last character.
    std::size_t end = utf8.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80)
            --start;
        const Character c = CharacterAt(utf8, start);
        if (start + c.length != end || !IsBlank(c.codePoint)) break;
        end = start;
    }
    return utf8.substr(begin, end - begin);
}

NameColumn FindNameColumn(const SheetRows& rows, const RosterOptions& options, const std::string& where) {
    const std::string_view named = TrimBlanks(options.column);
    if (named.empty()) {
        if (auto found = FindNameHeader(rows)) return *found;
        if (auto found = FindByContent(rows)) return *found;
        throw RosterError("没有找到姓名列：" + where + "的前 " + std::to_string(kHeaderSearchRows) +
                          " 行里没有“姓名”“名字”或以“姓名”结尾的表头，也没有大多是 2 到 4 "
                          "个汉字的列。可以指定姓名列（字母、列号或表头文字）。没有写入任何内容");
    }

    std::optional<std::size_t> column = ColumnIndexOf(named);
    if (const auto number = ColumnNumberOf(named)) {
        if (*number == 0) throw RosterError("列号从 1 开始，没有第 0 列：" + where + "。没有写入任何内容");
        column = *number - 1;
    }
    if (column) {
        std::size_t width = 0;
        for (const auto& row : rows) width = std::max(width, row.size());
        if (*column >= width) {
            // Letters may also be a header's text ("ID"): a column beyond the
            // sheet cannot be meant.
            for (std::size_t row = 0; row < HeaderRows(rows); ++row)
                for (std::size_t c = 0; c < rows[row].size(); ++c)
                    if (TrimBlanks(rows[row][c]) == named) return NameColumn{c, row, std::string(named)};
            throw RosterError(where + "没有 " + ColumnLetters(*column) + " 列（第 " +
                              std::to_string(*column + 1) + " 列），最后一列是 " +
                              (width == 0 ? std::string("（无）") : ColumnLetters(width - 1)) +
                              "。没有写入任何内容");
        }
        NameColumn result{*column, std::nullopt, {}};
        if (const auto header = FindNameHeader(rows)) {
            result.headerRow = header->headerRow;
            result.header = TrimBlanks(CellAt(rows, *header->headerRow, *column));
        }
        return result;
    }

    for (std::size_t row = 0; row < HeaderRows(rows); ++row)
        for (std::size_t c = 0; c < rows[row].size(); ++c)
            if (TrimBlanks(rows[row][c]) == named) return NameColumn{c, row, std::string(named)};
    throw RosterError("没有找到姓名列：" + where + "的前 " + std::to_string(kHeaderSearchRows) +
                      " 行里没有写着“" + std::string(named) + "”的表头。没有写入任何内容");
}

std::string ColumnLetters(std::size_t column) {
    std::string letters;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::optional<std::size_t> ColumnIndexOf(std::string_view letters) {
    if (letters.empty() || letters.size() > 7) return std::nullopt;
    std::size_t number = 0;
    for (const char c : letters) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') return std::nullopt;
        number = number * 26 + static_cast<std::size_t>(upper - 'A' + 1);
    }
    return number - 1;
}

std::optional<CellReference> ParseCellReference(std::string_view reference) {
    std::size_t split = 0;
    while (split < reference.size() && !(reference[split] >= '0' && reference[split] <= '9')) ++split;
    const auto column = ColumnIndexOf(reference.substr(0, split));
    const std::string_view digits = reference.substr(split);
    if (!column || digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::size_t row = 0;
    for (const char c : digits) row = row * 10 + static_cast<std::size_t>(c - '0');
    return CellReference{*column, row - 1};
}

}  // namespace quorvel
