// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an OpenDocument spreadsheet (.ods) as LibreOffice writes a roster:
// the mimetype stored first, content.xml deflated, and the other entries a
// spreadsheet has. One table: a header row (学号, 姓名, 班级), then ROWS rows
// of a number, a generated name (as quorvel-bench-make-names draws them)
// and a class; for timing the spreadsheet run. Needs no LibreOffice.
// Usage: quorvel-bench-make-spreadsheet ROWS TARGET
#include <zlib.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "GbkToUtf8.h"
#include "NameSampler.h"
#include "rosters/RosterOutput.h"
#include "rosters/workbook/ZipWriter.h"

namespace {

constexpr std::uint32_t kSeed = 20240601;
// LibreOffice's own level.
constexpr int kDeflateLevel = 6;

constexpr std::string_view kMimetype = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kManifest =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
    R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
    R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
    R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
    R"(</manifest:manifest>)";
constexpr std::string_view kStyles =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" office:version="1.3"/>)";
constexpr std::string_view kContentStart =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" office:version="1.3">)"
    R"(<office:automatic-styles><style:style style:name="co1" style:family="table-column"/>)"
    R"(<style:style style:name="ro1" style:family="table-row"/></office:automatic-styles>)"
    R"(<office:body><office:spreadsheet><table:table table:name="名单">)"
    R"(<table:table-column table:style-name="co1" table:number-columns-repeated="3" table:default-cell-style-name="Default"/>)";
constexpr std::string_view kContentEnd =
    "</table:table></office:spreadsheet></office:body></office:document-content>";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "quorvel-bench-make-spreadsheet: %s\n", what.c_str());
    std::exit(1);
}

void Store(quorvel::ZipWriter& zip, std::string_view name, std::string_view data) {
    quorvel::ZipEntryFields fields;
    fields.name = name;
    fields.size = fields.compressedSize = data.size();
    fields.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    zip.BeginStored(fields);
    zip.CopyStored(data.data(), data.size());
    zip.EndStored();
}

void AppendText(std::string& row, std::string_view text) {
    row += R"(<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>)";
    row += text;
    row += "</text:p></table:table-cell>";
}

void WriteContent(quorvel::ZipWriter& zip, std::uint32_t rows) {
    quorvel::ZipEntryFields fields;
    fields.name = "content.xml";
    zip.BeginDeflated(fields, kDeflateLevel);
    zip.Deflate(kContentStart.data(), kContentStart.size());
    quorvel::bench::NameSampler sampler(kSeed, 2, 4, 5);
    quorvel::bench::GbkToUtf8 toUtf8;
    static const char* const kClasses[] = {"一班", "二班", "三班", "四班"};
    std::string block;
    std::string row = R"(<table:table-row table:style-name="ro1">)";
    AppendText(row, "学号");
    AppendText(row, "姓名");
    AppendText(row, "班级");
    block += row + "</table:table-row>";
    for (std::uint32_t number = 1; number <= rows; ++number) {
        const std::string value = std::to_string(number);
        block +=
            R"(<table:table-row table:style-name="ro1"><table:table-cell office:value-type="float" office:value=")";
        block += value;
        block += R"(" calcext:value-type="float"><text:p>)";
        block += value;
        block += "</text:p></table:table-cell>";
        AppendText(block, toUtf8.Encode(sampler.NextName()));
        AppendText(block, kClasses[number % 4]);
        block += "</table:table-row>";
        if (block.size() >= (1 << 18)) {
            zip.Deflate(block.data(), block.size());
            block.clear();
        }
    }
    block += kContentEnd;
    zip.Deflate(block.data(), block.size());
    zip.EndDeflated();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) Fail("usage: quorvel-bench-make-spreadsheet ROWS TARGET");
    const std::string_view what = argv[1];
    std::uint32_t rows = 0;
    const auto [end, error] = std::from_chars(what.data(), what.data() + what.size(), rows);
    if (error != std::errc() || end != what.data() + what.size() || rows == 0 || rows > 1048575)
        Fail("ROWS must be 1 to 1048575");
    try {
        quorvel::TargetOutput output(argv[2]);
        quorvel::ZipWriter zip(output);
        Store(zip, "mimetype", kMimetype);
        WriteContent(zip, rows);
        Store(zip, "styles.xml", kStyles);
        Store(zip, "META-INF/manifest.xml", kManifest);
        zip.Finish("");
        output.Commit();
    } catch (const std::exception& failure) {
        Fail(failure.what());
    }
}
