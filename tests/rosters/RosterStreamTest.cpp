// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>

#include "StoredWorkbook.h"
#include "TestFiles.h"
#include "batch/ConvertFile.h"
#include "support/ConversionErrors.h"
#include "support/FileDescriptors.h"

namespace quorvel {
namespace {

const std::string kName = "Fang Zizhou\r\n";
constexpr std::size_t kRows = 50000;  // some 640 KB of names

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string result;
    result.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) result += piece;
    return result;
}

std::string CsvRoster(std::string_view end) {
    return "序号,姓名\r\n" + Repeated("1,方子舟\r\n", kRows) + std::string(end);
}

// A sheet of kRows names below a header, inline strings, and `end` after
// the last row.
std::string SheetRoster(std::string_view end) {
    std::string sheet =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c></row>)";
    for (std::size_t row = 2; row < kRows + 2; ++row) {
        const std::string r = std::to_string(row);
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>方子舟</t></is></c></row>";
    }
    return sheet + std::string(end);
}

const std::string kSheetEnd = "</sheetData></worksheet>";
const std::string kEmptyStrings =
    R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="0" uniqueCount="0"/>)";

// The message of a run of `source` into `fd` as standard output, or "" when
// it succeeded.
std::string ConvertToStream(const std::string& source, int fd) {
    test::RecordingNotifier notifier;
    try {
        ConvertFile(FileOrStream::File(source), FileOrStream::Stream(fd, "标准输出"), 6, notifier);
    } catch (const ConversionError& error) {
        return error.what();
    }
    return "";
}

std::string HowManyWentOut(std::size_t names) {
    return "。已向标准输出写入前 " + std::to_string(names) + " 个姓名后中断";
}

// A roster's list cut short by its source says how many names went out, and
// those are the names of every row read whole before the fault; when the
// fault comes before any name, the message says nothing was written.
TEST(RosterStreamTest, AListCutShortSaysHowManyNamesWentOut) {
    test::TempFolder folder;
    const struct {
        const char* what;
        std::string file;
        std::string bytes;
        std::size_t names;  // the names that must go out
    } cases[] = {
        {"a quote never closed at the end", "late.csv", CsvRoster("2,\"方子舟\r\n"), kRows},
        {"a quote never closed in the first row", "early.csv", "序号,姓名\r\n1,\"方子舟\r\n" + CsvRoster(""),
         0},
        {"XML broken after the last row", "late.xlsx",
         test::OneSheetWorkbook("名单", SheetRoster("<row r=\"x\"><<</sheetData></worksheet>"),
                                kEmptyStrings),
         kRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(folder / c.file, c.bytes);
        const std::string output = folder / "output.txt";
        std::string message;
        {
            FileDescriptor fd(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            ASSERT_TRUE(fd.IsOpen());
            message = ConvertToStream(folder / c.file, fd.Get());
        }
        ASSERT_FALSE(message.empty()) << "converted";
        EXPECT_TRUE(test::ReadFile(output) == Repeated(kName, c.names));
        if (c.names > 0) {
            EXPECT_TRUE(message.ends_with(HowManyWentOut(c.names))) << message;
            EXPECT_FALSE(test::Contains(message, "没有写入任何内容")) << message;
        } else {
            EXPECT_TRUE(message.ends_with("。没有写入任何内容")) << message;
            EXPECT_FALSE(test::Contains(message, "已向")) << message;
        }
    }
    // The other side: a sound roster of the same names goes out whole.
    test::WriteFile(folder / "sound.xlsx",
                    test::OneSheetWorkbook("名单", SheetRoster(kSheetEnd), kEmptyStrings));
    const std::string output = folder / "output.txt";
    FileDescriptor fd(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.IsOpen());
    EXPECT_EQ(ConvertToStream(folder / "sound.xlsx", fd.Get()), "");
    EXPECT_TRUE(test::ReadFile(output) == Repeated(kName, kRows));
}

// Standard output closed by its reader part way: the write error says how
// many names went out, at least as many as the reader took whole.
TEST(RosterStreamTest, ABrokenPipeSaysHowManyNamesWentOut) {
    test::TempFolder folder;
    for (const char* file : {"names.csv", "names.xlsx"}) {
        SCOPED_TRACE(file);
        if (std::string_view(file).ends_with(".csv"))
            test::WriteFile(folder / file, CsvRoster(""));
        else
            test::WriteFile(folder / file,
                            test::OneSheetWorkbook("名单", SheetRoster(kSheetEnd), kEmptyStrings));
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
        std::string received;
        std::thread reader([&] {
            char block[4096];
            for (ssize_t got;
                 received.size() < 100 * 1024 && (got = ::read(readEnd.Get(), block, sizeof block)) > 0;)
                received.append(block, static_cast<std::size_t>(got));
            readEnd = FileDescriptor();
        });
        const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
        const std::string message = ConvertToStream(folder / file, writeEnd.Get());
        std::signal(SIGPIPE, oldHandler);
        reader.join();

        const std::size_t whole = received.size() / kName.size();
        EXPECT_TRUE(received.substr(0, whole * kName.size()) == Repeated(kName, whole));
        ASSERT_TRUE(test::Contains(message, "已向标准输出写入前 ")) << message;
        const std::size_t told =
            std::stoul(message.substr(message.rfind("写入前 ") + std::string("写入前 ").size()));
        EXPECT_GE(told, whole) << message;
        EXPECT_LT(told, kRows) << message;
        EXPECT_TRUE(message.ends_with(HowManyWentOut(told))) << message;
    }
}

}  // namespace
}  // namespace quorvel
