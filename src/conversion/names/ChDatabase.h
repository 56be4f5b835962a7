// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace quorvel {

/// One row of the character table: a Chinese character as its 2-byte GBK
/// code and its toneless pinyin (1 to 6 letters a-z).
struct ChRow {
    std::array<unsigned char, 2> key;
    std::string_view pinyin;
};

/// The marker written for a character the table does not hold.
inline constexpr std::string_view kUnknownPinyin = "???";

/// All 3500 rows of the built-in table, ordered by PairKey. The storage is
/// static and lives for the whole program.
std::span<const ChRow> ChTable();

/// Makes sure the table is ready for lookups. It always is: the table and
/// its index are built when the program is compiled, so this does nothing.
void LoadChDatabase();

/// The pinyin of the table character whose GBK code is exactly the bytes of
/// `ch`, or "???" when no row matches (so anything but 2 bytes gives "???").
/// The returned view points into static storage.
std::string_view ChToPinyin(std::string_view ch);

/// The pinyin of one 2-byte code, padded for fast copying: `text` holds the
/// letters followed by NUL bytes, `length` how many letters there are.
struct PaddedPinyin {
    char text[7];
    std::uint8_t length;
};
static_assert(sizeof(PaddedPinyin) == 8);

/// The index position of a 2-byte code: its two bytes read as one 16-bit
/// number in the machine's byte order, so that a lookup is a single load.
constexpr std::uint16_t PairKey(unsigned char first, unsigned char second) {
    return std::endian::native == std::endian::little ? static_cast<std::uint16_t>(second << 8 | first)
                                                      : static_cast<std::uint16_t>(first << 8 | second);
}
inline std::uint16_t PairKey(const void* pair) {
    std::uint16_t key;
    std::memcpy(&key, pair, 2);
    return key;
}

/// The lookup index of the name converter's inner loop, small enough to stay
/// in the processor's fastest cache: `syllableOf[PairKey(pair)]` is the
/// position of the pair's pinyin in `syllables`, whose entry 0 is "???" for
/// every code outside the table.
struct ChIndex {
    const std::uint16_t* syllableOf;  // 65536 entries
    const PaddedPinyin* syllables;
};
ChIndex ChPinyinIndex();

}  // namespace quorvel
