// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/ChDatabase.h"

#include <vector>

namespace quorvel {
namespace {

// ChTableRows.inc is written by the build from data/ChTable.txt. The rows
// are only read by the compiler, to build the index below; the program
// itself starts without relocating 3500 pointers.
constexpr ChRow kRows[] = {
#include "ChTableRows.inc"
};

constexpr PaddedPinyin Pad(std::string_view pinyin) {
    PaddedPinyin padded{};
    for (std::size_t i = 0; i < pinyin.size(); ++i) padded.text[i] = pinyin[i];
    padded.length = static_cast<std::uint8_t>(pinyin.size());
    return padded;
}

// One entry per syllable, the marker first; the listing has 390 syllables.
constexpr std::size_t kSyllableCount = 391;

struct CompactIndex {
    std::array<PaddedPinyin, kSyllableCount> syllables{};
    std::array<std::uint16_t, 65536> syllableOf{};  // 0, the marker, unless in the table
};

// The index is computed by the compiler: it costs the program no start-up
// time, and only the pages that lookups touch are ever loaded. The rows come
// grouped by syllable, so a syllable is new whenever it differs from the
// previous row's.
constexpr CompactIndex BuildIndex() {
    CompactIndex index;
    index.syllables[0] = Pad(kUnknownPinyin);
    std::size_t count = 1;
    for (const ChRow& row : kRows) {
        if (row.pinyin != index.syllables[count - 1].text) {
            if (count == kSyllableCount) throw "more syllables than kSyllableCount";
            index.syllables[count++] = Pad(row.pinyin);
        }
        index.syllableOf[PairKey(row.key[0], row.key[1])] = static_cast<std::uint16_t>(count - 1);
    }
    return index;
}

constexpr CompactIndex kIndex = BuildIndex();

}  // namespace

std::span<const ChRow> ChTable() {
    static const std::vector<ChRow> rows = [] {
        std::vector<ChRow> table;
        for (std::size_t key = 0; key < kIndex.syllableOf.size(); ++key) {
            const std::uint16_t syllable = kIndex.syllableOf[key];
            if (syllable == 0) continue;
            const PaddedPinyin& entry = kIndex.syllables[syllable];
            const auto code = static_cast<std::uint16_t>(key);
            ChRow row{{}, {entry.text, entry.length}};
            std::memcpy(row.key.data(), &code, 2);  // the inverse of PairKey
            table.push_back(row);
        }
        return table;
    }();
    return rows;
}

ChIndex ChPinyinIndex() { return {kIndex.syllableOf.data(), kIndex.syllables.data()}; }

void LoadChDatabase() {}  // the table is complete at compile time

std::string_view ChToPinyin(std::string_view ch) {
    if (ch.size() != 2) return kUnknownPinyin;
    const PaddedPinyin& entry = kIndex.syllables[kIndex.syllableOf[PairKey(ch.data())]];
    return {entry.text, entry.length};
}

}  // namespace quorvel
