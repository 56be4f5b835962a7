#include "ChDatabase.h"

#include <cstring>

namespace quorvel {
namespace {

// ChTableRows.inc is written by the build from data/ChTable.txt.
constexpr ChRow kRows[] = {
#include "ChTableRows.inc"
};

PaddedPinyin Pad(std::string_view pinyin) {
    PaddedPinyin padded{};
    std::memcpy(padded.text, pinyin.data(), pinyin.size());
    padded.length = static_cast<std::uint8_t>(pinyin.size());
    return padded;
}

std::array<PaddedPinyin, 65536> BuildIndex() {
    std::array<PaddedPinyin, 65536> index;
    index.fill(Pad(kUnknownPinyin));
    for (const ChRow& row : kRows) index[PairKey(row.key.data())] = Pad(row.pinyin);
    return index;
}

}  // namespace

std::span<const ChRow> ChTable() { return kRows; }

const std::array<PaddedPinyin, 65536>& ChPinyinIndex() {
    static const std::array<PaddedPinyin, 65536> index = BuildIndex();
    return index;
}

void LoadChDatabase() { ChPinyinIndex(); }

std::string_view ChToPinyin(std::string_view ch) {
    if (ch.size() != 2) return kUnknownPinyin;
    const PaddedPinyin& entry = ChPinyinIndex()[PairKey(ch.data())];
    return {entry.text, entry.length};
}

}  // namespace quorvel
