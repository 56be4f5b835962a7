// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook reader and writer over any archive, and over any sheet and
// shared strings XML in a sound archive. Whatever the input, a conversion
// either fails with a ConversionError or writes an archive that opens again;
// an output that can start again (the new column placed from the sheet's
// dimension) gets what one that cannot gets.
//
// Input: one control byte, then the data. Control bit 0 clear: the data is
// the workbook file. Set: the data is a sheet's XML, then optionally a NUL
// byte and the shared strings' XML, stored in an archive of the other parts.
// Bit 1 asks for the plain list, bit 2 for the standard name mode.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../rosters/StringOutputs.h"
#include "rosters/ConvertRoster.h"
#include "rosters/RosterOutput.h"
#include "rosters/workbook/ConvertWorkbook.h"
#include "rosters/workbook/SharedStrings.h"
#include "rosters/workbook/SheetSurvey.h"
#include "rosters/workbook/WorkbookArchive.h"
#include "rosters/workbook/WorkbookParts.h"
#include "rosters/workbook/ZipWriter.h"
#include "support/ConversionErrors.h"

namespace {

using namespace quorvel;

using test::RestartableOutput;
using test::StringOutput;

// Converts the workbook into `out`; false when that fails as it may.
bool Convert(const std::string& workbook, StringOutput& out, NameMode mode, bool asList) {
    try {
        const WorkbookArchive archive =
            WorkbookArchive::OpenBuffer(workbook.data(), workbook.size(), "fuzz.xlsx");
        ConvertWorkbookArchive(archive, out, 5, mode, RosterOptions{}, asList);
    } catch (const ConversionError&) {
        return false;
    }
    return true;
}

constexpr std::string_view kTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)";
constexpr std::string_view kPackageRelationships =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
constexpr std::string_view kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
constexpr std::string_view kWorkbookRelationships =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

void Store(ZipWriter& zip, const char* name, std::string_view data) {
    ZipEntryFields fields;
    fields.name = name;
    fields.size = fields.compressedSize = data.size();
    fields.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    zip.BeginStored(fields);
    zip.CopyStored(data.data(), data.size());
    zip.EndStored();
}

std::string ArchiveOf(std::string_view sheet, std::string_view sharedStrings) {
    StringOutput out;
    ZipWriter zip(out);
    Store(zip, "[Content_Types].xml", kTypes);
    Store(zip, "_rels/.rels", kPackageRelationships);
    Store(zip, "xl/workbook.xml", kWorkbook);
    Store(zip, "xl/_rels/workbook.xml.rels", kWorkbookRelationships);
    Store(zip, "xl/worksheets/sheet1.xml", sheet);
    Store(zip, "xl/sharedStrings.xml", sharedStrings);
    zip.Finish("");
    return std::move(out.bytes);
}

// The quick scan for the last used column must never stop short of what
// the parser finds: a new column there would overwrite cells.
void CheckColumnScan(const WorkbookArchive& archive) {
    const WorkbookParts parts = FindWorkbookParts(archive);
    const std::uint64_t sheet = *archive.Find(ChooseSheet(parts, "", "fuzz.xlsx").part);
    SharedStrings strings;
    if (parts.sharedStrings)
        if (const std::optional<std::uint64_t> index = archive.Find(*parts.sharedStrings))
            strings.Load(archive, *index, *parts.sharedStrings);
    SheetSurvey survey("sheet", "fuzz.xlsx", &strings, true);
    survey.ParseEntry(archive, sheet);
    const std::optional<std::size_t> scanned = ScanLastUsedColumn(archive, sheet);
    if (scanned && survey.LastUsedColumn() && *scanned < *survey.LastUsedColumn()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t control = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string workbook;
    if (control & 1) {
        const std::size_t split = rest.find('\0');
        workbook = ArchiveOf(rest.substr(0, split),
                             split == std::string_view::npos ? std::string_view() : rest.substr(split + 1));
    } else {
        workbook.assign(rest);
    }
    const bool asList = control & 2;
    const NameMode mode = control & 4 ? NameMode::Standard : NameMode::Table;

    StringOutput out;
    const bool converted = Convert(workbook, out, mode, asList);
    if (!asList) {
        RestartableOutput quick;
        if (Convert(workbook, quick, mode, asList) != converted || quick.bytes != out.bytes) std::abort();
    }
    if (!converted) return 0;
    if (!asList) {
        const WorkbookArchive archive =
            WorkbookArchive::OpenBuffer(workbook.data(), workbook.size(), "fuzz.xlsx");
        CheckColumnScan(archive);
        // What was written must be an archive that reads back whole.
        const WorkbookArchive written =
            WorkbookArchive::OpenBuffer(out.bytes.data(), out.bytes.size(), "out");
        for (std::uint64_t i = 0; i < written.EntryCount(); ++i)
            written.Read(i, [](const char*, std::size_t) {});
    }
    return 0;
}
