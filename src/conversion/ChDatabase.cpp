#include "ChDatabase.h"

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

// The index is computed by the compiler: it costs the program no start-up
// time, and only the pages that lookups touch are ever loaded.
constexpr std::array<PaddedPinyin, 65536> BuildIndex() {
    std::array<PaddedPinyin, 65536> index{};
    index.fill(Pad(kUnknownPinyin));
    for (const ChRow& row : kRows) index[PairKey(row.key[0], row.key[1])] = Pad(row.pinyin);
    return index;
}

constexpr std::array<PaddedPinyin, 65536> kIndex = BuildIndex();

}  // namespace

std::span<const ChRow> ChTable() {
    static const std::vector<ChRow> rows = [] {
        std::vector<ChRow> table;
        for (std::size_t key = 0; key < kIndex.size(); ++key) {
            const PaddedPinyin& entry = kIndex[key];
            const std::string_view pinyin(entry.text, entry.length);
            if (pinyin == kUnknownPinyin) continue;
            const auto code = static_cast<std::uint16_t>(key);
            ChRow row{{}, pinyin};
            std::memcpy(row.key.data(), &code, 2);  // the inverse of PairKey
            table.push_back(row);
        }
        return table;
    }();
    return rows;
}

const std::array<PaddedPinyin, 65536>& ChPinyinIndex() { return kIndex; }

void LoadChDatabase() {}  // the table is complete at compile time

std::string_view ChToPinyin(std::string_view ch) {
    if (ch.size() != 2) return kUnknownPinyin;
    const PaddedPinyin& entry = ChPinyinIndex()[PairKey(ch.data())];
    return {entry.text, entry.length};
}

}  // namespace quorvel
