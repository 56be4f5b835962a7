// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestFiles.h"
#include "names/NameRomanisation.h"

namespace quorvel {
namespace {

using test::Gbk;

// Runs 方子舟 through every format number and compares the result with the example table at the same
// index; the streamed format number names the one that failed.
TEST(ConvertName, WritesTheTenFormats) {
    for (NameFormat format = 0; format < kNameFormatCount; ++format)
        EXPECT_EQ(ConvertName(Gbk("方子舟"), format), kNameFormatExamples[format]) << format;
    // The loop alone would still pass if the table and the converter went wrong together, so four
    // entries are pinned as literals.
    EXPECT_EQ(kNameFormatExamples[0], "zizhou fang");
    EXPECT_EQ(kNameFormatExamples[6], "Fang Zizhou");
    EXPECT_EQ(kNameFormatExamples[8], "FANG Zizhou");
    EXPECT_EQ(kNameFormatExamples[9], "fangzizhou");
}

TEST(ConvertName, HandlesEdgeCases) {
    const struct {
        const char* what;
        std::string line;
        NameFormat format;
        const char* expected;
    } cases[] = {
        {"spaces and tabs around", std::string(" \t") + Gbk("方子舟") + "\t  ", 6, "Fang Zizhou"},
        {"control bytes around", std::string("\x01\x1F") + Gbk("方子舟") + "\r", 5, "fang zizhou"},
        {"odd last byte ignored", Gbk("方子舟") + "x", 6, "Fang Zizhou"},
        {"one character, format 0", Gbk("王"), 0, " wang"},
        {"one character, format 1", Gbk("王"), 1, " Wang"},
        {"one character, format 2", Gbk("王"), 2, " WANG"},
        {"one character, format 4", Gbk("王"), 4, "wang"},
        {"one character, format 5", Gbk("王"), 5, "wang "},
        {"one character, format 6", Gbk("王"), 6, "Wang "},
        {"one character, format 8", Gbk("王"), 8, "WANG "},
        {"one character, format 9", Gbk("王"), 9, "wang"},
        {"empty line, format 0", "", 0, " ???"},
        {"blank line, format 4", " \t ", 4, "???"},
        {"empty line, format 5", "", 5, "??? "},
        {"single byte", "A", 7, "??? "},
        {"unknown surname", Gbk("蔡林"), 0, "lin ???"},
        {"unknown given name", Gbk("王蔡"), 5, "wang ???"},
        {"given name starting with the marker is not capitalised", Gbk("王蔡明"), 6, "Wang ???ming"},
        {"upper-cased marker stays", Gbk("蔡明"), 8, "??? Ming"},
        {"two-character surname not recognised", Gbk("欧阳帆"), 5, "ou yangfan"},
        {"two-character surname, capitalised", Gbk("欧阳帆"), 6, "Ou Yangfan"},
        {"full-width space is not trimmed", Gbk("　方子舟"), 5, "??? fangzizhou"},
        {"ASCII space inside misaligns the pairs", Gbk("方") + " " + Gbk("子舟"), 5, "fang ???you"},
        {"leading ASCII letter misaligns every pair", std::string("A") + Gbk("方子舟"), 5, "??? jieyou"},
        {"one-letter syllable, format 6", Gbk("阿明"), 6, "A Ming"},
        {"one-letter syllable, format 1", Gbk("阿明"), 1, "Ming A"},
        {"only the first letter of the given name", Gbk("程启明"), 6, "Cheng Qiming"},
        {"upper-case surname, lower-case given name", Gbk("程启明"), 7, "CHENG qiming"},
        {"upper-case surname after the given name", Gbk("程启明"), 3, "Qiming CHENG"},
        {"polyphonic characters follow the table", Gbk("曾单解朴区仇贾"), 9, "zengdanjiepuquchougu"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertName(c.line, c.format), c.expected) << c.what;
}

TEST(ConvertName, LongNameFillsItsCapacityExactly) {
    // Six-letter syllables give the longest output per byte.
    std::string line;
    // The first of the 100 characters is the surname, the other 99 are the given name; at two
    // bytes each the line has 200 bytes.
    for (int i = 0; i < 100; ++i) line += Gbk("庄");
    const std::string result = ConvertName(line, 3);
    // 594 letters, a space and 6 letters make 601 bytes: three for each input byte, plus the
    // separator.
    EXPECT_EQ(result.size(), 99 * 6 + 1 + 6);
    EXPECT_TRUE(result.starts_with("Zhuangzhuang"));
    EXPECT_TRUE(result.ends_with("zhuang ZHUANG"));
}

TEST(ConvertName, RejectsFormatsOutsideTheList) {
    // -1 and 10 are the nearest values outside 0 to 9. The name itself can be converted, so only
    // the format can cause the throw.
    EXPECT_THROW(ConvertName(Gbk("王"), -1), std::out_of_range);
    EXPECT_THROW(ConvertName(Gbk("王"), 10), std::out_of_range);
}

TEST(Capitalize, UpperCasesOnlyTheFirstLetter) {
    EXPECT_EQ(Capitalize("zizhou"), "Zizhou");
    EXPECT_EQ(Capitalize(""), "");
    EXPECT_EQ(Capitalize("a"), "A");
    // Looks at the first character, not at the first letter: '?' has no upper case, and the m
    // behind the marker is left alone.
    EXPECT_EQ(Capitalize("???ming"), "???ming");
    EXPECT_EQ(Capitalize("Zi"), "Zi");
}

}  // namespace
}  // namespace quorvel
