// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "StoredWorkbook.h"
#include "StringOutputs.h"
#include "TestFiles.h"
#include "batch/ConvertFile.h"
#include "rosters/ConvertRoster.h"
#include "rosters/RosterErrors.h"
#include "rosters/RosterOutput.h"
#include "rosters/workbook/ConvertWorkbook.h"
#include "rosters/workbook/SharedStrings.h"
#include "rosters/workbook/WorkbookArchive.h"
#include "rosters/workbook/WorkbookParts.h"
#include "rosters/workbook/ZipWriter.h"

namespace quorvel {
namespace {

const std::string kFixtures = QUORVEL_ROSTER_FIXTURES;

// One entry of an archive as stored: its header fields and its bytes as
// compressed, read with libzip apart from the code under test.
struct StoredEntry {
    std::uint16_t method;
    std::uint32_t crc;
    std::uint64_t size;
    std::string compressed;
    std::string content;
};

std::map<std::string, StoredEntry> ReadArchive(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr) << path << " is not a sound archive";
    std::map<std::string, StoredEntry> entries;
    if (archive == nullptr) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        StoredEntry entry{stat.comp_method, stat.crc, stat.size, {}, {}};
        for (const zip_flags_t flags : {ZIP_FL_COMPRESSED, zip_flags_t{0}}) {
            std::string& into = flags == 0 ? entry.content : entry.compressed;
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), flags);
            char block[4096];
            zip_int64_t got;
            while ((got = zip_fread(file, block, sizeof block)) > 0)
                into.append(block, static_cast<std::size_t>(got));
            EXPECT_EQ(got, 0) << stat.name << " does not read back";
            zip_fclose(file);
        }
        entries[stat.name] = std::move(entry);
    }
    zip_discard(archive);
    return entries;
}

// Converts `fixture` into `target` and commits it.
void Convert(const std::string& fixture, const std::string& target, const RosterOptions& options = {},
             NameMode mode = NameMode::Table, NameFormat format = 5) {
    TargetOutput output(target);
    ConvertWorkbook(fixture, output, format, mode, options, target.ends_with(".txt"));
    output.Commit();
}

// The new cells of a sheet: reference, style and text, in order.
std::vector<std::string> NewCells(const std::string& sheet, const std::string& letters) {
    const std::regex cell("<(?:\\w+:)?c r=\"(" + letters +
                          "\\d+)\"( s=\"\\d+\")? t=\"inlineStr\"><(?:\\w+:)?is><(?:\\w+:)?t>([^<]*)</");
    std::vector<std::string> found;
    for (std::sregex_iterator at(sheet.begin(), sheet.end(), cell), end; at != end; ++at)
        found.push_back((*at)[1].str() + (*at)[2].str() + " " + (*at)[3].str());
    return found;
}

// The sheet without the new column's cells, and with dimension and spans
// values blanked: what must equal the source's sheet byte for byte.
std::string WithoutNewColumn(std::string sheet, const std::string& letters) {
    sheet = std::regex_replace(sheet, std::regex("<(\\w+:|)c r=\"" + letters + "\\d+\"[^>]*>.*?</\\1c>"), "");
    sheet = std::regex_replace(sheet, std::regex("spans=\"[^\"]*\""), "spans=\"\"");
    return std::regex_replace(sheet, std::regex("<((\\w+:)?)dimension ref=\"[^\"]*\""),
                              "<$1dimension ref=\"\"");
}

struct WorkbookCase {
    const char* fixture;
    const char* sheetPart;  // the sheet that changes
    const char* letters;    // the new column
    const char* dimension;  // its dimension afterwards, "" without one
    std::vector<std::string> newCells;
};

const WorkbookCase kWorkbookCases[] = {
    // As Excel writes it: a merged title row, a styled header and name
    // cells, an empty name cell; the name header ends in 姓名.
    {"excel-roster.xlsx",
     "xl/worksheets/sheet1.xml",
     "E",
     "A1:E9",
     {"E2 s=\"2\" 学生姓名拼音", "E3 s=\"3\" fang zizhou", "E4 s=\"3\" wang xiaoming",
      "E6 s=\"3\" ou yangxiu", "E7 s=\"3\" li sisi", "E8 s=\"3\" zhang ???"}},
    // The same roster saved by LibreOffice.
    {"libreoffice-roster.xlsx",
     "xl/worksheets/sheet1.xml",
     "E",
     "A1:E9",
     {"E2 s=\"2\" 学生姓名拼音", "E3 s=\"3\" fang zizhou", "E4 s=\"3\" wang xiaoming",
      "E6 s=\"3\" ou yangxiu", "E7 s=\"3\" li sisi", "E8 s=\"3\" zhang ???"}},
    // Inline strings, a title row above the header, a formula's cached
    // text, a row without a name and a missing row.
    {"inline-strings.xlsx",
     "xl/worksheets/sheet1.xml",
     "D",
     "",
     {"D2 学生姓名拼音", "D3 fang zizhou", "D4 wang xiaoming", "D7 li ???"}},
    // Prefixed names throughout, rich text with a phonetic run, no header.
    {"prefixed-rich.xlsx",
     "xl/worksheets/sheet1.xml",
     "C",
     "A1:C3",
     {"C1 fang zizhou", "C2 wang xiaoming", "C3 ou yangxiu"}},
    // The first tab's sheet is the archive's second.
    {"sheets-out-of-order.xlsx", "xl/worksheets/sheet2.xml", "B", "", {"B1 姓名拼音", "B2 zhang san"}},
    // A title ending in 姓名 merged over the table, as openpyxl writes it
    // and as LibreOffice saves it: the column under 姓名 is the names'.
    {"title-row.xlsx",
     "xl/worksheets/sheet1.xml",
     "D",
     "A1:D5",
     {"D2 姓名拼音", "D3 fang zizhou", "D4 wang xiaoming", "D5 ou yangxiu"}},
    {"title-row-libreoffice.xlsx",
     "xl/worksheets/sheet1.xml",
     "D",
     "A1:D5",
     {"D2 s=\"2\" 姓名拼音", "D3 s=\"2\" fang zizhou", "D4 s=\"2\" wang xiaoming", "D5 s=\"2\" ou yangxiu"}},
    // A chart on the first tab: the first worksheet is the roster.
    {"chart-first.xlsx", "xl/worksheets/sheet2.xml", "B", "", {"B1 姓名拼音", "B2 zhao liu"}},
};

TEST(WorkbookTest, AddsTheColumnAndCopiesEverythingElse) {
    for (const WorkbookCase& c : kWorkbookCases) {
        SCOPED_TRACE(c.fixture);
        test::TempFolder folder;
        Convert(kFixtures + "/" + c.fixture, folder / "out.xlsx");
        const auto before = ReadArchive(kFixtures + "/" + c.fixture);
        const auto after = ReadArchive(folder / "out.xlsx");
        ASSERT_EQ(before.size(), after.size());
        for (const auto& [name, entry] : before) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(after.contains(name));
            if (name == c.sheetPart) continue;
            EXPECT_EQ(after.at(name).method, entry.method);
            EXPECT_EQ(after.at(name).crc, entry.crc);
            EXPECT_EQ(after.at(name).compressed, entry.compressed) << "not copied as stored";
        }
        const std::string& sheet = after.at(c.sheetPart).content;
        EXPECT_EQ(NewCells(sheet, c.letters), c.newCells);
        EXPECT_EQ(WithoutNewColumn(sheet, c.letters),
                  WithoutNewColumn(before.at(c.sheetPart).content, c.letters));
        std::smatch dimension;
        std::regex_search(sheet, dimension, std::regex("dimension ref=\"([^\"]*)\""));
        EXPECT_EQ(dimension.empty() ? "" : dimension[1].str(), c.dimension);
        if (std::string(c.letters) == "E") {
            EXPECT_TRUE(test::Contains(sheet, "<row r=\"3\" spans=\"1:5\"") ||
                        !test::Contains(sheet, "spans"));
        }
    }
}

TEST(WorkbookTest, WritesThePlainList) {
    test::TempFolder folder;
    // Rows 5 (no name) and 6 (missing) give what blank lines give.
    Convert(kFixtures + "/inline-strings.xlsx", folder / "names.txt");
    EXPECT_EQ(test::ReadFile(folder / "names.txt"),
              "fang zizhou\r\nwang xiaoming\r\n??? \r\n??? \r\nli ???\r\n");
    Convert(kFixtures + "/excel-roster.xlsx", folder / "roster.txt", {}, NameMode::Standard, 6);
    EXPECT_EQ(test::ReadFile(folder / "roster.txt"),
              "Fang Zizhou\r\nWang Xiaoming\r\n??? \r\nOuyang Xiu\r\nLi Sisi\r\nZhang Wei\r\n");
}

TEST(WorkbookTest, TakesTheSheetAndColumnTheUserNames) {
    struct Case {
        RosterOptions options;
        const char* sheetPart;
        const char* letters;
        std::vector<std::string> newCells;
    };
    const Case cases[] = {
        {{"说明", ""}, "xl/worksheets/sheet1.xml", "B", {"B1 名字拼音", "B2 li si"}},
        {{"2", ""}, "xl/worksheets/sheet1.xml", "B", {"B1 名字拼音", "B2 li si"}},
        {{"1", "A"}, "xl/worksheets/sheet2.xml", "B", {"B1 姓名拼音", "B2 zhang san"}},
        {{"", "姓名"}, "xl/worksheets/sheet2.xml", "B", {"B1 姓名拼音", "B2 zhang san"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.sheet + "/" + c.options.column);
        test::TempFolder folder;
        Convert(kFixtures + "/sheets-out-of-order.xlsx", folder / "out.xlsx", c.options);
        EXPECT_EQ(NewCells(ReadArchive(folder / "out.xlsx").at(c.sheetPart).content, c.letters), c.newCells);
    }
}

// The default sheet is the active tab when it is a visible worksheet, else
// the first visible worksheet; a sheet the user names may be hidden.
TEST(ChooseSheetTest, TakesTheActiveVisibleWorksheetUnlessOneIsNamed) {
    struct Case {
        const char* flags;  // a letter per tab: w visible worksheet, h hidden, v very hidden, c chart
        std::size_t activeTab;
        const char* wanted;
        const char* chosen;  // the chosen tab's name, its flag and position ("w3")
    };
    const Case cases[] = {
        {"hww", 2, "", "w3"}, {"hww", 0, "", "w2"}, {"hww", 1, "", "w2"},  {"vcw", 1, "", "w3"},
        {"ww", 7, "", "w1"},  {"hh", 1, "", "h1"},  {"hww", 2, "1", "h1"}, {"hww", 2, "h1", "h1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " " + std::to_string(c.activeTab) + " " + c.wanted);
        WorkbookParts parts;
        parts.activeTab = c.activeTab;
        for (std::size_t i = 0; c.flags[i] != 0; ++i) {
            const char flag = c.flags[i];
            parts.sheets.push_back({flag + std::to_string(i + 1), "xl/worksheets/sheet.xml", flag != 'c',
                                    flag == 'w' || flag == 'c'});
        }
        EXPECT_EQ(ChooseSheet(parts, c.wanted, "book.xlsx").name, c.chosen);
    }
}

// A hidden template on the first tab and a visible note before the active
// roster, as openpyxl writes them and as LibreOffice saves them again.
TEST(WorkbookTest, ConvertsTheActiveSheetNotAHiddenTemplate) {
    for (const char* fixture : {"hidden-template.xlsx", "hidden-template-libreoffice.xlsx"}) {
        SCOPED_TRACE(fixture);
        const WorkbookArchive archive = WorkbookArchive::Open(kFixtures + "/" + fixture);
        const WorkbookParts parts = FindWorkbookParts(archive);
        ASSERT_EQ(parts.sheets.size(), 3u);
        EXPECT_FALSE(parts.sheets[0].visible);
        EXPECT_TRUE(parts.sheets[1].visible && parts.sheets[2].visible);
        EXPECT_EQ(parts.activeTab, 2u);

        test::TempFolder folder;
        Convert(kFixtures + "/" + fixture, folder / "names.txt");
        EXPECT_EQ(test::ReadFile(folder / "names.txt"), "fang zizhou\r\nwang xiaoming\r\nou yangxiu\r\n");
        Convert(kFixtures + "/" + fixture, folder / "template.txt", {"模板", ""});
        EXPECT_EQ(test::ReadFile(folder / "template.txt"), "mou mou\r\n");
    }
}

TEST(WorkbookTest, RefusesWhatItCannotConvertAndWritesNothing) {
    struct Case {
        const char* fixture;
        RosterOptions options;
        std::vector<const char*> said;
    };
    const Case cases[] = {
        {"old.xls", {}, {"old.xls", "另存为 .xlsx"}},
        {"password.xlsx", {}, {"password.xlsx", "密码"}},
        {"damaged.xlsx", {}, {"damaged.xlsx", "已损坏"}},
        {"doctype.xlsx", {}, {"sheet1.xml", "文档类型"}},
        {"missing.xlsx", {}, {"missing.xlsx"}},
        {"sheets-out-of-order.xlsx", {"成绩", ""}, {"成绩", "“名单”、“说明”"}},
        {"sheets-out-of-order.xlsx", {"3", ""}, {"没有工作表“3”"}},
        {"sheets-out-of-order.xlsx", {"", "学号"}, {"学号"}},
        {"prefixed-rich.xlsx", {"", "D"}, {"D"}},
        {"chart-first.xlsx", {"图表", ""}, {"图表", "图表或对话框"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        test::TempFolder folder;
        test::WriteFile(folder / "out.xlsx", test::kOldTarget);
        try {
            Convert(kFixtures + "/" + c.fixture, folder / "out.xlsx", c.options);
            ADD_FAILURE() << "converted";
        } catch (const SourceError& error) {
            for (const char* part : c.said) EXPECT_TRUE(test::Contains(error.what(), part)) << error.what();
        }
        EXPECT_EQ(test::ReadFile(folder / "out.xlsx"), test::kOldTarget);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.xlsx"});
    }
}

TEST(SharedStringsTest, GivesBackEveryString) {
    SharedStrings strings;
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        // Lengths that cross the read-back window now and then, and empties.
        std::string text = i % 997 == 0 ? std::string(70000 + i, 'x') : std::string(i % 7, 'a' + i % 26);
        text += std::to_string(i);
        if (i % 50 == 0) text.clear();
        const std::size_t half = text.size() / 2;
        strings.Append(text.data(), half);
        strings.Append(text.data() + half, text.size() - half);
        strings.End();
        texts.push_back(text);
    }
    ASSERT_EQ(strings.Count(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(strings.Get(i), texts[i]) << i;
    for (std::size_t i = texts.size(); i-- > 0;)
        ASSERT_EQ(strings.Get(i * 7919 % texts.size()), texts[i * 7919 % texts.size()]);
    EXPECT_THROW(strings.Get(texts.size()), RosterError);
}

using test::RestartableOutput;
using test::StringOutput;

constexpr const char* kSharedStrings = "<si><t>姓名</t></si><si><t>张三</t></si>";

// A workbook of one sheet, its entries stored: the worksheet element holds
// `sheet`, the shared strings' element `strings`.
std::string WorkbookOf(const std::string& sheet, const std::string& strings = kSharedStrings) {
    return test::OneSheetWorkbook(
        "名单",
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
            sheet + "</worksheet>",
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
            strings + "</sst>");
}

// The new column is placed from the sheet's dimension before the sheet is
// read through, by the quick XML reader; where the dimension is wrong or the
// reader leaves the sheet to expat, the output starts again and must come
// out as when the column is found first.
TEST(WorkbookTest, TheQuickWayGivesWhatTheCarefulWayGives) {
    const std::string rows =
        R"(<sheetData><row r="1" spans="1:3"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1</v></c></row>)"
        R"(<row r="2" spans="1:3"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>2</v></c><c r="C2"><v>3</v></c></row>)"
        R"(</sheetData>)";
    struct Case {
        const char* what;
        std::string sheet;
        const char* letters;
        int restarts;
    };
    const Case cases[] = {
        {"right", R"(<dimension ref="A1:C2"/>)" + rows, "D", 0},
        {"no dimension", rows, "D", 0},
        {"a cell right of it", R"(<dimension ref="A1:B2"/>)" + rows, "D", 1},
        {"one cell", R"(<dimension ref="A1"/>)" + rows, "D", 1},
        {"too wide", R"(<dimension ref="A1:G2"/>)" + rows, "D", 1},
        {"a merged range right of it",
         R"(<dimension ref="A1:C2"/>)" + rows +
             R"(<mergeCells count="1"><mergeCell ref="D1:E1"/></mergeCells>)",
         "F", 1},
        // The full scan counts every cell element, wherever it is; it gives
        // up on a reference written with a character reference, and the
        // parser's count, which is right here, stands.
        {"a cell outside the rows", R"(<dimension ref="A1:C2"/>)" + rows + R"(<extLst><c r="H1"/></extLst>)",
         "I", 1},
        {"a cell in a cell",
         R"(<dimension ref="A1:C2"/>)" + std::regex_replace(rows, std::regex("<v>3</v>"), "<v>3</v><c/>"),
         "E", 1},
        {"a character reference",
         R"(<dimension ref="A1:C2"/>)" + std::regex_replace(rows, std::regex("r=\"C2\""), "r=\"&#67;2\""),
         "D", 0},
        {"a comment, left to expat", R"(<dimension ref="A1:C2"/><!-- 名单 -->)" + rows, "D", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string workbook = WorkbookOf(c.sheet);
        const WorkbookArchive archive =
            WorkbookArchive::OpenBuffer(workbook.data(), workbook.size(), "名单.xlsx");
        StringOutput careful;  // cannot start again: finds the column first
        ConvertWorkbookArchive(archive, careful, 5, NameMode::Table, {}, false);
        RestartableOutput quick;
        ConvertWorkbookArchive(archive, quick, 5, NameMode::Table, {}, false);
        EXPECT_EQ(quick.restarts, c.restarts);
        EXPECT_EQ(quick.bytes, careful.bytes);

        test::TempFolder folder;
        test::WriteFile(folder / "in.xlsx", workbook);
        Convert(folder / "in.xlsx", folder / "out.xlsx");
        EXPECT_EQ(test::ReadFile(folder / "out.xlsx"), careful.bytes);
        const std::string sheet = ReadArchive(folder / "out.xlsx").at("xl/worksheets/sheet1.xml").content;
        EXPECT_EQ(NewCells(sheet, c.letters),
                  (std::vector<std::string>{std::string(c.letters) + "1 姓名拼音",
                                            std::string(c.letters) + "2 zhang san"}));
    }
}

// The fixtures' sheets with a dimension, as spreadsheet programs write them,
// are read the quick way through, with the careful way's result.
TEST(WorkbookTest, TheProgramsSheetsTakeTheQuickWay) {
    for (const WorkbookCase& c : kWorkbookCases) {
        SCOPED_TRACE(c.fixture);
        const WorkbookArchive archive = WorkbookArchive::Open(kFixtures + "/" + c.fixture);
        StringOutput careful;
        ConvertWorkbookArchive(archive, careful, 5, NameMode::Table, {}, false);
        RestartableOutput quick;
        ConvertWorkbookArchive(archive, quick, 5, NameMode::Table, {}, false);
        EXPECT_EQ(quick.restarts, 0);
        EXPECT_EQ(quick.bytes, careful.bytes);
    }
}

// A fault that the quick way meets is told as the careful way tells it.
TEST(WorkbookTest, TheQuickWayTellsAFaultAsTheCarefulWayDoes) {
    const std::string head =
        R"(<dimension ref="A1:A2"/><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
    const std::string sheets[] = {
        head + R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row></sheetData><mergeCells></sheetData>)",
        head + R"(<row r="2"><c r="XFE2" t="s"><v>1</v></c></row></sheetData>)",
        head + R"(<row r="2"><c r="A2" t="s"><v>7</v></c></row></sheetData>)",
        head + R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row></sheetData><!DOCTYPE x>)",
    };
    for (const std::string& sheet : sheets) {
        SCOPED_TRACE(sheet);
        const std::string workbook = WorkbookOf(sheet);
        const WorkbookArchive archive =
            WorkbookArchive::OpenBuffer(workbook.data(), workbook.size(), "名单.xlsx");
        std::string told[2];
        for (const bool quick : {false, true}) {
            StringOutput careful;
            RestartableOutput restartable;
            try {
                ConvertWorkbookArchive(archive, quick ? restartable : careful, 5, NameMode::Table, {}, false);
                ADD_FAILURE() << "converted";
            } catch (const RosterError& error) {
                told[quick] = error.what();
            }
        }
        EXPECT_FALSE(told[0].empty());
        EXPECT_EQ(told[1], told[0]);
    }
}

// The shared strings load while the sheet is read; a fault of theirs is
// still the one told, wherever it lies and whatever else is wrong.
TEST(WorkbookTest, AFaultInTheSharedStringsIsTheOneTold) {
    const std::string rows = R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                             R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row></sheetData>)";
    // Far enough on that the strings before it are read back first.
    std::string broken = kSharedStrings;
    for (int i = 0; i < 10000; ++i) broken += "<si><t>王五</t></si>";
    broken += "<si><t>李四</si>";
    struct Case {
        const char* what;
        std::string sheet;
    };
    const Case cases[] = {
        {"after the strings the sheet uses", R"(<dimension ref="A1:A2"/>)" + rows},
        {"in a sheet without a name column",
         R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)"},
        {"in a sheet that is not well-formed", "<sheetData><row></sheetData>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string workbook = WorkbookOf(c.sheet, broken);
        for (const bool asList : {false, true}) {
            const WorkbookArchive archive =
                WorkbookArchive::OpenBuffer(workbook.data(), workbook.size(), "名单.xlsx");
            RestartableOutput out;
            try {
                ConvertWorkbookArchive(archive, out, 5, NameMode::Table, {}, asList);
                ADD_FAILURE() << "converted";
            } catch (const RosterError& error) {
                EXPECT_TRUE(test::Contains(error.what(), "sharedStrings.xml")) << error.what();
            }
        }
    }
}

// More entries than the end record can count: the ZIP64 end records.
TEST(ZipWriterTest, CountsEntriesBeyondTheEndRecord) {
    StringOutput out;
    {
        ZipWriter zip(out);
        for (int i = 0; i < 70000; ++i) {
            ZipEntryFields fields;
            fields.name = "e" + std::to_string(i);
            fields.size = fields.compressedSize = fields.name.size();
            fields.crc =
                static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(fields.name.data()),
                                                 static_cast<uInt>(fields.name.size())));
            zip.BeginStored(fields);
            zip.CopyStored(fields.name.data(), fields.name.size());
            zip.EndStored();
        }
        zip.Finish("comment");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(out.bytes.data(), out.bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << zip_error_strerror(&error);
    EXPECT_EQ(zip_get_num_entries(archive, 0), 70000);
    zip_file_t* last = zip_fopen(archive, "e69999", 0);
    ASSERT_NE(last, nullptr);
    char content[16] = {};
    EXPECT_EQ(zip_fread(last, content, sizeof content), 6);
    EXPECT_STREQ(content, "e69999");
    zip_fclose(last);
    zip_discard(archive);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The batch run takes a roster by its name: the same kind of roster back,
// the plain list for a *.txt target, and an old .xls refused with the hint.
TEST(WorkbookTest, TheBatchRunTakesRostersByTheirNames) {
    test::TempFolder folder;
    test::RecordingNotifier notifier;
    const std::string source = kFixtures + "/libreoffice-roster.xlsx";
    ASSERT_TRUE(ConvertFile(source, folder / "out.xlsx", 6, notifier));
    EXPECT_EQ(test::ReadFile(folder / "out.xlsx").substr(0, 2), "PK");
    ASSERT_TRUE(ConvertFile(source, folder / "out.txt", 6, notifier));
    EXPECT_EQ(test::ReadFile(folder / "out.txt").substr(0, 13), "Fang Zizhou\r\n");
    EXPECT_EQ(notifier.messages, (std::vector<std::string>{kDoneMessage, kDoneMessage}));

    test::WriteFile(folder / "old_en.xls", test::kOldTarget);
    try {
        ConvertFile(kFixtures + "/old.xls", folder / "old_en.xls", 6, notifier);
        ADD_FAILURE() << "converted";
    } catch (const SourceError& error) {
        EXPECT_TRUE(test::Contains(error.what(), "另存为 .xlsx")) << error.what();
    }
    EXPECT_EQ(test::ReadFile(folder / "old_en.xls"), test::kOldTarget);
}

}  // namespace
}  // namespace quorvel
