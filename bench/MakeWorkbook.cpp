// SPDX-License-Identifier: GPL-3.0-or-later
// Writes .xlsx workbooks as Excel writes them (shared strings, styles), with
// libxlsxwriter.
// Usage: quorvel-bench-make-workbook ROWS TARGET
//          one sheet: a header row (学号, 姓名, 班级), then ROWS rows of a
//          number, a generated name (as quorvel-bench-make-names draws them)
//          and a class; for timing the workbook run.
//        quorvel-bench-make-workbook --roster TARGET
//          a small roster with what a real one has: a merged title row,
//          styled header and name cells, widths, a number format, formulas,
//          an empty name cell and a second sheet that refers to the first;
//          a test fixture.
//        quorvel-bench-make-workbook --filter|--table TARGET
//          a roster whose header (学号, 姓名, 班级; bold, filled, bordered) and
//          names are under an autofilter, or make a table ("格式化为表格");
//          a second sheet has one of its own of the same width; test
//          fixtures.
#include <iconv.h>
#include <xlsxwriter.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "NameSampler.h"

namespace {

constexpr std::uint32_t kSeed = 20240601;

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "quorvel-bench-make-workbook: " << what << '\n';
    std::exit(1);
}

std::string GbkToUtf8(const std::string& gbk) {
    static iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv cannot convert GBK to UTF-8");
    std::string out(gbk.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(gbk.data());
    std::size_t inLeft = gbk.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) Fail("a name is not GBK");
    out.resize(out.size() - outLeft);
    return out;
}

void Check(lxw_error error) {
    if (error != LXW_NO_ERROR) Fail(lxw_strerror(error));
}

void WriteNames(lxw_workbook* book, std::uint32_t rows) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, "名单");
    Check(worksheet_write_string(sheet, 0, 0, "学号", nullptr));
    Check(worksheet_write_string(sheet, 0, 1, "姓名", nullptr));
    Check(worksheet_write_string(sheet, 0, 2, "班级", nullptr));
    quorvel::bench::NameSampler sampler(kSeed, 2, 4, 5);
    static const char* const kClasses[] = {"一班", "二班", "三班", "四班"};
    for (std::uint32_t row = 1; row <= rows; ++row) {
        Check(worksheet_write_number(sheet, row, 0, row, nullptr));
        Check(worksheet_write_string(sheet, row, 1, GbkToUtf8(sampler.NextName()).c_str(), nullptr));
        Check(worksheet_write_string(sheet, row, 2, kClasses[row % 4], nullptr));
    }
}

void WriteRoster(lxw_workbook* book) {
    lxw_worksheet* roster = workbook_add_worksheet(book, "名单");
    lxw_worksheet* summary = workbook_add_worksheet(book, "统计");

    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 14);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_bg_color(header, 0xDDEBF7);
    lxw_format* name = workbook_add_format(book);
    format_set_border(name, LXW_BORDER_THIN);
    format_set_font_name(name, "宋体");
    format_set_font_color(name, 0x1F4E79);
    lxw_format* score = workbook_add_format(book);
    format_set_num_format(score, "0.0");
    format_set_border(score, LXW_BORDER_THIN);

    Check(worksheet_set_column(roster, 0, 0, 6, nullptr));
    Check(worksheet_set_column(roster, 1, 1, 14, nullptr));
    Check(worksheet_set_column(roster, 3, 3, 10, nullptr));
    Check(worksheet_merge_range(roster, 0, 0, 0, 3, "高一（3）班期中成绩", title));
    const char* headers[] = {"序号", "学生姓名", "性别", "成绩"};
    for (int column = 0; column < 4; ++column)
        Check(worksheet_write_string(roster, 1, static_cast<lxw_col_t>(column), headers[column], header));
    struct Student {
        const char* name;
        const char* sex;
        double score;
    };
    const Student students[] = {{"方子舟", "男", 91.5}, {"王小明", "男", 78},   {"", "女", 88},
                                {"欧阳修", "男", 95},   {"李思思", "女", 84.5}, {"张 伟", "男", 69}};
    lxw_row_t row = 2;
    for (const Student& student : students) {
        Check(worksheet_write_number(roster, row, 0, row - 1, nullptr));
        if (*student.name != '\0')
            Check(worksheet_write_string(roster, row, 1, student.name, name));
        else
            Check(worksheet_write_blank(roster, row, 1, name));
        Check(worksheet_write_string(roster, row, 2, student.sex, nullptr));
        Check(worksheet_write_number(roster, row, 3, student.score, score));
        ++row;
    }
    Check(worksheet_write_string(roster, row, 2, "平均", header));
    // The results Excel would have cached, so that a reader that does not
    // calculate shows them too.
    Check(worksheet_write_formula_num(roster, row, 3, "=AVERAGE(D3:D8)", score, 506.0 / 6));

    Check(worksheet_write_string(summary, 0, 0, "最高分", nullptr));
    Check(worksheet_write_formula_num(summary, 0, 1, "=MAX(名单!D3:D8)", nullptr, 95));
    Check(worksheet_write_string(summary, 1, 0, "人数", nullptr));
    Check(worksheet_write_formula_num(summary, 1, 1, "=COUNTA(名单!B3:B8)", nullptr, 5));
}

struct Pupil {
    int number;
    const char* name;
    const char* form;
};
constexpr Pupil kPupils[] = {{1, "方子舟", "一班"},
                             {2, "王小明", "二班"},
                             {3, "欧阳修", "一班"},
                             {4, "李思思", "三班"},
                             {5, "张伟", "二班"}};
constexpr lxw_row_t kLastPupilRow = 5;

// The roster and its second sheet; `table` makes each a table, else each
// gets an autofilter.
void WriteGroupedRoster(lxw_workbook* book, bool table) {
    lxw_worksheet* roster = workbook_add_worksheet(book, "名单");
    lxw_worksheet* forms = workbook_add_worksheet(book, "班级");
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_bg_color(header, 0xDDEBF7);
    lxw_format* name = workbook_add_format(book);
    format_set_border(name, LXW_BORDER_THIN);

    const char* headers[] = {"学号", "姓名", "班级"};
    for (int column = 0; column < 3; ++column)
        Check(worksheet_write_string(roster, 0, static_cast<lxw_col_t>(column), headers[column], header));
    lxw_row_t row = 1;
    for (const Pupil& pupil : kPupils) {
        Check(worksheet_write_number(roster, row, 0, pupil.number, nullptr));
        Check(worksheet_write_string(roster, row, 1, pupil.name, name));
        Check(worksheet_write_string(roster, row, 2, pupil.form, nullptr));
        ++row;
    }
    const char* formHeaders[] = {"班级", "人数", "班主任"};
    for (int column = 0; column < 3; ++column)
        Check(worksheet_write_string(forms, 0, static_cast<lxw_col_t>(column), formHeaders[column], header));
    Check(worksheet_write_string(forms, 1, 0, "一班", nullptr));
    Check(worksheet_write_number(forms, 1, 1, 2, nullptr));
    Check(worksheet_write_string(forms, 1, 2, "刘老师", nullptr));
    Check(worksheet_write_string(forms, 2, 0, "二班", nullptr));
    Check(worksheet_write_number(forms, 2, 1, 2, nullptr));
    Check(worksheet_write_string(forms, 2, 2, "陈老师", nullptr));

    if (!table) {
        Check(worksheet_autofilter(roster, 0, 0, kLastPupilRow, 2));
        Check(worksheet_autofilter(forms, 0, 0, 2, 2));
        return;
    }
    // A table writes its header cells from its columns' names.
    lxw_table_column columns[3] = {};
    lxw_table_column* rosterColumns[4] = {};
    for (int column = 0; column < 3; ++column) {
        columns[column].header = const_cast<char*>(headers[column]);
        columns[column].header_format = header;
        rosterColumns[column] = &columns[column];
    }
    lxw_table_options options = {};
    options.columns = rosterColumns;
    Check(worksheet_add_table(roster, 0, 0, kLastPupilRow, 2, &options));
    lxw_table_column formColumns[3] = {};
    lxw_table_column* formColumnList[4] = {};
    for (int column = 0; column < 3; ++column) {
        formColumns[column].header = const_cast<char*>(formHeaders[column]);
        formColumns[column].header_format = header;
        formColumnList[column] = &formColumns[column];
    }
    lxw_table_options formOptions = {};
    formOptions.columns = formColumnList;
    Check(worksheet_add_table(forms, 0, 0, 2, 2, &formOptions));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) Fail("usage: quorvel-bench-make-workbook ROWS|--roster|--filter|--table TARGET");
    const std::string_view what = argv[1];
    std::uint32_t rows = 0;
    const bool roster = what == "--roster";
    const bool grouped = what == "--filter" || what == "--table";
    if (!roster && !grouped) {
        const auto [end, error] = std::from_chars(what.data(), what.data() + what.size(), rows);
        if (error != std::errc() || end != what.data() + what.size() || rows == 0 || rows > 1048575)
            Fail("ROWS must be 1 to 1048575");
    }
    lxw_workbook* book = workbook_new(argv[2]);
    if (book == nullptr) Fail("cannot create the workbook");
    if (roster)
        WriteRoster(book);
    else if (grouped)
        WriteGroupedRoster(book, what == "--table");
    else
        WriteNames(book, rows);
    Check(workbook_close(book));
}
