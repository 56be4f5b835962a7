// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <iconv.h>

#include <set>

#include "TestFiles.h"
#include "names/ChDatabase.h"

namespace quorvel {
namespace {

using test::Gbk;

// Number of Unicode characters the 2 bytes decode to as GBK (0 when invalid).
int DecodedCharacterCount(const std::array<unsigned char, 2>& key) {
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    char in[2] = {static_cast<char>(key[0]), static_cast<char>(key[1])};
    char out[16];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 2, outLeft = sizeof out;
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
    return static_cast<int>((sizeof out - outLeft) / 4);
}

TEST(ChDatabase, WholeTableHoldsItsInvariants) {
    const auto table = ChTable();
    ASSERT_EQ(table.size(), 3500u);
    std::set<std::array<unsigned char, 2>> keys;
    std::set<std::string_view> syllables;
    for (const ChRow& row : table) {
        SCOPED_TRACE(row.pinyin);
        EXPECT_TRUE(keys.insert(row.key).second) << "duplicate key";
        syllables.insert(row.pinyin);
        EXPECT_GE(row.key[0], 0x81);
        EXPECT_NE(row.key[1], 0x7F);
        EXPECT_GE(row.key[1], 0x40);
        EXPECT_EQ(DecodedCharacterCount(row.key), 1);
        EXPECT_GE(row.pinyin.size(), 1u);
        EXPECT_LE(row.pinyin.size(), 6u);
        EXPECT_EQ(row.pinyin.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos);
        const std::string key(row.key.begin(), row.key.end());
        EXPECT_EQ(ChToPinyin(key), row.pinyin);
    }
    EXPECT_EQ(syllables.size(), 390u);
}

TEST(ChDatabase, LooksUpCharacters) {
    const struct {
        const char* character;
        const char* pinyin;
    } cases[] = {
        {"方", "fang"}, {"子", "zi"},   {"舟", "zhou"},  {"王", "wang"}, {"张", "zhang"}, {"一", "yi"},
        {"罐", "guan"}, {"匕", "bi"},   {"矗", "chu"},   {"啰", "luo"},  {"瞭", "liao"},  {"的", "di"},
        {"了", "liao"}, {"贾", "gu"},   {"女", "nu"},    {"略", "lue"},  {"绿", "lu"},    {"虐", "nue"},
        {"曾", "zeng"}, {"单", "dan"},  {"解", "jie"},   {"朴", "pu"},   {"区", "qu"},    {"仇", "chou"},
        {"着", "zhuo"}, {"还", "huan"}, {"长", "chang"}, {"行", "xing"}, {"率", "shuai"}, {"尉", "wei"},
        {"蔡", "???"},  {"廖", "???"},  {"邹", "???"},   {"郝", "???"},  {"邱", "???"},   {"邵", "???"},
        {"尹", "???"},  {"龚", "???"},  {"覃", "???"},   {"缪", "???"},  {"翟", "???"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChToPinyin(Gbk(c.character)), c.pinyin) << c.character;
}

TEST(ChDatabase, OnlyExactTwoByteGbkCodesMatch) {
    const struct {
        const char* what;
        std::string bytes;
        const char* pinyin;
    } cases[] = {
        {"empty", "", "???"},
        {"one ASCII letter", "a", "???"},
        {"two table characters", Gbk("方子"), "???"},
        {"GBK code of 一", "\xD2\xBB", "yi"},
        {"UTF-8 bytes of 一", "\xE4\xB8\x80", "???"},
        {"啰 outside GB2312", "\x86\xAA", "luo"},
        {"瞭 outside GB2312", "\xB2\x74", "liao"},
        {"full-width space", "\xA1\xA1", "???"},
        {"NUL pair", std::string(2, '\0'), "???"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChToPinyin(c.bytes), c.pinyin) << c.what;
}

}  // namespace
}  // namespace quorvel
