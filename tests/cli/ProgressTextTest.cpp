// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ProgressLine.h"

namespace quorvel::cli {
namespace {

TEST(ProgressText, ShowsTheNameTheShareDoneAndTheRate) {
    const struct {
        std::optional<double> share;
        const char* text;
    } cases[] = {
        {0.42, "名单.txt  42%  1234 名/秒"},
        {0.999, "名单.txt  99%  1234 名/秒"},  // 100% only once all is read
        {1.0, "名单.txt  100%  1234 名/秒"},
        {std::nullopt, "名单.txt  1234 名/秒"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressText("名单.txt", c.share, 1234, 80), c.text);
}

// The text must stay within the terminal's width less one, or the terminal
// wraps it and "\r" no longer takes the line back to its start. A Han
// character takes two columns.
TEST(ProgressText, KeepsTheEndOfANameThatIsTooLong) {
    const struct {
        std::string name;
        int columns;
        std::string text;
    } cases[] = {
        {"/home/user/names.txt", 30, "/home/user/names.txt  5 名/秒"},  // just fits
        {"/home/user/names.txt", 29, "...e/user/names.txt  5 名/秒"},
        {"/home/user/names.txt", 14, "...t  5 名/秒"},
        {"/home/user/names.txt", 13, ""},  // no room for any of the name
        {"名单名单.txt", 22, "名单名单.txt  5 名/秒"},
        {"名单名单.txt", 21, "...名单.txt  5 名/秒"},
        {"名单名单.txt", 20, "...单.txt  5 名/秒"},  // never half a character
        // Bytes that are no UTF-8 (GBK) are cut between, each counted wide.
        {"\xb7\xbd\xd7\xd3.txt", 22, "\xb7\xbd\xd7\xd3.txt  5 名/秒"},
        {"\xb7\xbd\xd7\xd3.txt", 20, "...\xd3.txt  5 名/秒"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressText(c.name, std::nullopt, 5, c.columns), c.text) << c.columns;
}

TEST(ProgressText, ShowsControlCharactersInANameAsQuestionMarks) {
    EXPECT_EQ(ProgressText("a\nb\x1b[2J.txt", std::nullopt, 5, 80), "a?b?[2J.txt  5 名/秒");
}

}  // namespace
}  // namespace quorvel::cli
