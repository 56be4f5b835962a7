// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "names/ChDatabase.h"

namespace quorvel {

// The readings of every Han character, from the Unicode Han database
// (Unihan_Readings.txt) and the project's name table (data/NameReadings.txt),
// built into static tables when the program is compiled. A reading is one
// toneless pinyin syllable in lower-case ASCII, spelled as passports spell
// it: lü and nü as lyu and nyu, lüe and nüe as lue and nue, every other ü as u.

/// The customary reading of `codePoint`: Unihan's kMandarin (its first
/// value), or the 2013 standard table's first reading (kTGHZ2013) when that
/// table does not list kMandarin's. A character without either takes its
/// first kHanyuPinyin, else kXHC1983 reading; a compatibility ideograph takes
/// the reading of the character it is canonically equivalent to; the name
/// table reads a few characters Unihan lacks (〇). "" when the character has
/// no reading. Points into static storage.
std::string_view HanPinyin(char32_t codePoint);

/// The reading of `codePoint` as a one-character surname: the name table's
/// surname reading (单 shan, 解 xie), else HanPinyin. "" when none.
std::string_view SurnamePinyin(char32_t codePoint);

/// The reading of `codePoint` in a given name: the name table's given-name
/// reading (晟 sheng), else HanPinyin. "" when none.
std::string_view GivenNamePinyin(char32_t codePoint);

/// The two syllables of the compound surname `first` `second` (欧阳 → "ou",
/// "yang"), or nothing when the name table does not list it.
std::optional<std::array<std::string_view, 2>> CompoundSurnamePinyin(char32_t first, char32_t second);

/// One compound surname of the name table, its syllables as positions in
/// HanReadingIndex::syllables.
struct CompoundSurnameRow {
    char32_t first, second;
    std::uint16_t firstSyllable, secondSyllable;
};

/// Every compound surname of the name table, ordered by (first, second).
std::span<const CompoundSurnameRow> CompoundSurnames();

/// The lookup tables of the name writer's inner loop. A table maps a code
/// point to an entry: the entry of `codePoint` is
/// `blocks[table[codePoint >> 8]][codePoint & 0xFF]` when codePoint >> 8 is
/// below `blockCount`, and 0 beyond. `entry & kSyllableMask` is a position in
/// `syllables`, whose entry 0 is the marker "???" for code points without a
/// reading; the entry's flag bit (kStartsCompoundSurname in the surname table,
/// kReadOtherwiseAsSurname in the given-name table) is 0 in most entries.
struct HanReadingIndex {
    const PaddedPinyin* syllables;
    const std::uint16_t (*blocks)[256];
    const std::uint16_t* customary;
    const std::uint16_t* surname;
    const std::uint16_t* givenName;
    std::size_t blockCount;
};
inline constexpr std::uint16_t kSyllableMask = 0x7FFF;
/// Surname table: the character starts a compound surname.
inline constexpr std::uint16_t kStartsCompoundSurname = 0x8000;
/// Given-name table: the character starts a compound surname, or its
/// surname reading is not its given-name reading.
inline constexpr std::uint16_t kReadOtherwiseAsSurname = 0x8000;

/// The index over static storage; no work at start-up.
HanReadingIndex HanReadings();

/// The given-name entry of the character of every 2-byte GB18030 code, by
/// PairKey of the code's two bytes (65536 entries), so that GBK text is read
/// a pair at a time; 0 for pairs that are no such code. Static storage.
const std::uint16_t* GbkGivenNameEntries();

/// The entry of `codePoint` in `table`, one of the index's three tables.
constexpr std::uint16_t ReadingEntry(const HanReadingIndex& index, const std::uint16_t* table,
                                     char32_t codePoint) {
    const char32_t block = codePoint >> 8;
    return block < index.blockCount ? index.blocks[table[block]][codePoint & 0xFF] : 0;
}

}  // namespace quorvel
