// SPDX-License-Identifier: GPL-3.0-or-later
// A real client reads the converted workbooks and spreadsheets: LibreOffice,
// headless, exports every sheet of each source and each result to CSV, and
// every sheet of the result must hold the source's cells exactly, with the
// new column the only difference. Skipped, saying so, when soffice is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "rosters/ConvertRoster.h"
#include "rosters/RosterOutput.h"

namespace quorvel {
namespace {

const std::string kFixtures = QUORVEL_ROSTER_FIXTURES;

using Table = std::vector<std::vector<std::string>>;

// LibreOffice's CSV: comma-separated, fields with commas, quotes or line
// breaks quoted, quotes doubled; rows end in LF.
Table ParseCsv(const std::string& text) {
    Table rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                rows.back().back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                rows.back().back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            rows.emplace_back(1);
        } else if (c != '\r') {
            rows.back().back() += c;
        }
    }
    if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
    for (auto& row : rows)
        while (!row.empty() && row.back().empty()) row.pop_back();
    return rows;
}

struct Case {
    const char* fixture;
    const char* extension;
    const char* changedSheet;
    std::size_t newColumn;
};

const Case kCases[] = {
    {"excel-roster", ".xlsx", "名单", 4},        {"libreoffice-roster", ".xlsx", "名单", 4},
    {"inline-strings", ".xlsx", "名单", 3},      {"prefixed-rich", ".xlsx", "Sheet1", 2},
    {"sheets-out-of-order", ".xlsx", "名单", 1}, {"libreoffice-roster", ".ods", "名单", 4},
    {"long-roster", ".ods", "long-roster", 6},
};

// The name a case's files take, apart from those of the same fixture's
// other kind.
std::string CaseName(const Case& c) { return std::string(c.fixture) + "-" + (c.extension + 1); }

TEST(LibreOfficeTest, ReadsEveryResultWithTheNewColumnTheOnlyDifference) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP()
            << "soffice is not installed (Debian package libreoffice-calc-nogui): the results were not "
               "opened in LibreOffice";
    test::TempFolder folder;
    std::string files;
    for (const Case& c : kCases) {
        const std::string source = folder / (CaseName(c) + "-source" + c.extension);
        const std::string result = folder / (CaseName(c) + "-result" + c.extension);
        std::filesystem::copy_file(kFixtures + "/" + c.fixture + c.extension, source);
        TargetOutput output(result);
        if (RosterKindOf(source) == RosterKind::Ods)
            ConvertOds(source, output, 5, NameMode::Standard, {}, false);
        else
            ConvertWorkbook(source, output, 5, NameMode::Standard, {}, false);
        output.Commit();
        files += " '" + source + "' '" + result + "'";
    }
    // A profile of its own, so that no running LibreOffice and no user
    // setting takes part; the last filter option exports every sheet.
    const std::string command =
        "cd '" + folder.Path().string() + "' && soffice -env:UserInstallation=file://" +
        (folder / "profile") +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,"
        "true,false,false,false,-1' --outdir csv" +
        files + " >soffice.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::ReadFile(folder / "soffice.log");

    for (const Case& c : kCases) {
        SCOPED_TRACE(CaseName(c));
        std::size_t sheets = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "csv")) {
            const std::string name = entry.path().filename().string();
            const std::string prefix = CaseName(c) + "-source-";
            if (!name.starts_with(prefix)) continue;
            ++sheets;
            const std::string sheet = name.substr(prefix.size(), name.size() - prefix.size() - 4);
            SCOPED_TRACE(sheet);
            const std::string resultCsv = folder / ("csv/" + CaseName(c) + "-result-" + sheet + ".csv");
            ASSERT_TRUE(std::filesystem::exists(resultCsv));
            const Table source = ParseCsv(test::ReadFile(entry.path().string()));
            Table result = ParseCsv(test::ReadFile(resultCsv));
            if (sheet == c.changedSheet) {
                std::size_t names = 0;
                for (auto& row : result) {
                    if (row.size() > c.newColumn) {
                        names += !row[c.newColumn].empty();
                        row.erase(row.begin() + static_cast<std::ptrdiff_t>(c.newColumn));
                        while (!row.empty() && row.back().empty()) row.pop_back();
                    }
                }
                EXPECT_GT(names, 0u) << "the new column is empty";
            }
            EXPECT_EQ(result, source);
        }
        EXPECT_GT(sheets, 0u) << "LibreOffice exported no sheet";
    }
}

}  // namespace
}  // namespace quorvel
