// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "names/ChDatabase.h"
#include "sources/EncodingDetection.h"

namespace quorvel {
namespace {

using test::Gbk;

std::string Key(const ChRow& row) { return std::string(reinterpret_cast<const char*>(row.key.data()), 2); }

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Prefix prefix = ReadUtf8Prefix(text.substr(i));
        if (!prefix.whole) return false;
        i += prefix.length;
    }
    return true;
}

TEST(SettleEncoding, FollowsTheEvidence) {
    const struct {
        const char* what;
        std::string window;
        bool complete;
        SourceEncoding expected;
    } cases[] = {
        {"GBK that is not UTF-8", Gbk("方子舟\r\n王明\r\n"), true, SourceEncoding::Gbk},
        {"GBK that reads as Cyrillic", Gbk("谢志强"), true, SourceEncoding::Gbk},
        {"UTF-8 names", "方子舟\r\n王明\r\n", true, SourceEncoding::Utf8},
        {"UTF-8 names, full-width space and middle dot", "\u3000阿沛·阿旺晋美\r\n", true,
         SourceEncoding::Utf8},
        {"UTF-8 characters outside the table", "蔡梓萱\n", true, SourceEncoding::Utf8},
        {"UTF-8 with a Latin letter no name holds", "王é\n", true, SourceEncoding::Gbk},
        {"UTF-8 cut off by the window", "方子舟\n王\xE6\x98", false, SourceEncoding::Utf8},
        {"UTF-8 cut off by the end of the file", "方子舟\n王\xE6\x98", true, SourceEncoding::Gbk},
        {"UTF-8 broken later in the window", "方子舟\n" + Gbk("王明"), false, SourceEncoding::Gbk},
    };
    for (const auto& c : cases) EXPECT_EQ(SettleEncoding(c.window, c.complete), c.expected) << c.what;
}

// Every table character, alone in a file, in either encoding.
TEST(SettleEncoding, ReadsEveryTableCharacterAloneRight) {
    for (const ChRow& row : ChTable()) {
        const std::string gbk = Key(row);
        const std::string utf8 = test::Utf8FromGbk(gbk);
        for (const std::string ending : {"", "\r\n"}) {
            EXPECT_EQ(SettleEncoding(gbk + ending, true), SourceEncoding::Gbk) << utf8;
            EXPECT_EQ(SettleEncoding(utf8 + ending, true), SourceEncoding::Utf8) << utf8;
        }
    }
}

// Short GBK names made only of the characters whose codes are also UTF-8:
// text made of them is valid UTF-8 throughout.
TEST(SettleEncoding, ReadsGbkNamesThatAreAlsoUtf8AsGbk) {
    std::vector<std::string> looksUtf8;
    for (const ChRow& row : ChTable())
        if (IsValidUtf8(Key(row))) looksUtf8.push_back(Key(row));
    ASSERT_EQ(looksUtf8.size(), 626u);
    std::size_t checked = 0;
    for (std::size_t i = 0; i < looksUtf8.size(); ++i) {
        for (std::size_t length = 2; length <= 4; ++length) {
            std::string name;
            for (std::size_t k = 0; k < length; ++k) name += looksUtf8[(i * 31 + k * 97) % looksUtf8.size()];
            ASSERT_TRUE(IsValidUtf8(name));
            EXPECT_EQ(SettleEncoding(name + "\r\n", true), SourceEncoding::Gbk) << test::Utf8FromGbk(name);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3 * looksUtf8.size());
}

// Short names of table characters in either encoding, however their bytes
// happen to fall.
TEST(SettleEncoding, ReadsShortNamesOfTableCharactersRight) {
    const auto table = ChTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t length = 2; length <= 3; ++length) {
            std::string gbk;
            for (std::size_t k = 0; k < length; ++k) gbk += Key(table[(i + k * 1291) % table.size()]);
            const std::string utf8 = test::Utf8FromGbk(gbk);
            EXPECT_EQ(SettleEncoding(gbk + "\n", true), SourceEncoding::Gbk) << utf8;
            EXPECT_EQ(SettleEncoding(utf8 + "\n", true), SourceEncoding::Utf8) << utf8;
        }
    }
}

}  // namespace
}  // namespace quorvel
