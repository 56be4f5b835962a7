// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/ConvertWorkbook.h"

#include <future>

#include "rosters/CellNames.h"
#include "rosters/ConvertRoster.h"
#include "rosters/NameColumn.h"
#include "rosters/RosterErrors.h"
#include "rosters/workbook/SharedStrings.h"
#include "rosters/workbook/SheetRewriter.h"
#include "rosters/workbook/SheetSurvey.h"
#include "rosters/workbook/WorkbookParts.h"
#include "rosters/workbook/ZipWriter.h"

namespace quorvel {
namespace {

// Fast: the sheet is the only entry compressed here, and the time of a run
// is mostly its deflating.
constexpr int kSheetDeflateLevel = 1;

}  // namespace

void ConvertWorkbookArchive(const WorkbookArchive& archive, RosterOutput& output, NameFormat format,
                            NameMode mode, const RosterOptions& options, bool asList) {
    CellNameWriter names(format, mode);
    const std::string& file = archive.DisplayName();
    const WorkbookParts parts = FindWorkbookParts(archive);
    const WorkbookSheet& sheet = ChooseSheet(parts, options.sheet, file);
    const std::optional<std::uint64_t> sheetIndex = archive.Find(sheet.part);
    if (!sheetIndex)
        throw RosterError("工作簿“" + file + "”中的工作表“" + sheet.name + "”找不到内容（“" + sheet.part +
                          "”），文件可能已损坏，没有转换");

    // The scan for the last used column reads the sheet on a thread of its
    // own, through a second opening of the archive, while the shared strings
    // load. The second opening must show the same entry, or the scan is not
    // used (the file may have been replaced in between).
    std::future<std::optional<std::size_t>> scanned;
    if (!asList) {
        const ZipEntryFields sheetFields = archive.FieldsOf(*sheetIndex);
        scanned = std::async(std::launch::async, [&archive, sheetFields, index = *sheetIndex] {
            const WorkbookArchive again = archive.Reopen();
            if (index >= again.EntryCount()) return std::optional<std::size_t>();
            const ZipEntryFields fields = again.FieldsOf(index);
            if (fields.name != sheetFields.name || fields.crc != sheetFields.crc ||
                fields.size != sheetFields.size)
                return std::optional<std::size_t>();
            return ScanLastUsedColumn(again, index);
        });
    }

    std::optional<SharedStrings> strings;
    std::optional<std::uint64_t> stringsIndex;
    if (parts.sharedStrings) stringsIndex = archive.Find(*parts.sharedStrings);
    if (stringsIndex) {
        strings.emplace();
        strings->Load(archive, *stringsIndex, *parts.sharedStrings);
    }
    SharedStrings* shared = strings ? &*strings : nullptr;

    // The first rows go through the parser; the last used column comes from
    // the scan of the whole sheet, or, when the scan cannot vouch for it,
    // from the parser too.
    std::optional<std::size_t> lastColumn;
    if (scanned.valid()) lastColumn = scanned.get();
    SheetSurvey survey(sheet.part, file, shared, !asList && !lastColumn);
    survey.ParseEntry(archive, *sheetIndex);
    if (!lastColumn) lastColumn = survey.LastUsedColumn();
    const NameColumn column =
        FindNameColumn(survey.Rows(), options, "“" + file + "”的工作表“" + sheet.name + "”");

    SheetPlan plan;
    plan.nameColumn = column.column;
    if (column.headerRow) plan.headerRow = survey.RowNumbers()[*column.headerRow];
    plan.pinyinHeader = column.PinyinHeader();

    if (asList) {
        SheetNameList list(sheet.part, file, shared, plan, names, output);
        list.ParseEntry(archive, *sheetIndex);
        list.Finish();
        return;
    }

    plan.newColumn = std::max(lastColumn.value_or(0), column.column) + 1;
    if (plan.newColumn > kLastSheetColumn)
        throw RosterError("“" + file + "”的工作表“" + sheet.name +
                          "”已用到最后一列（XFD），右边没有地方放拼音列，没有转换");

    ZipWriter zip(output);
    for (std::uint64_t index = 0; index < archive.EntryCount(); ++index) {
        if (index != *sheetIndex) {
            // An entry is copied as stored only once it has read back whole
            // (its CRC matched): a damaged workbook is refused, not copied.
            if (index != stringsIndex) archive.Read(index, [](const char*, std::size_t) {});
            archive.CopyStored(index, zip);
            continue;
        }
        zip.BeginDeflated(archive.FieldsOf(index), kSheetDeflateLevel);
        SheetRewriter rewriter(sheet.part, file, shared, plan, names, zip);
        archive.Read(index, [&rewriter](const char* data, std::size_t size) { rewriter.Feed(data, size); });
        rewriter.Finish();
        zip.EndDeflated();
    }
    zip.Finish(archive.Comment());
}

void ConvertWorkbook(const std::string& source, RosterOutput& output, NameFormat format, NameMode mode,
                     const RosterOptions& options, bool asList) {
    const WorkbookArchive archive = WorkbookArchive::Open(source);
    ConvertWorkbookArchive(archive, output, format, mode, options, asList);
}

}  // namespace quorvel
