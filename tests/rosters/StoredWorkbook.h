// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "StringOutputs.h"
#include "rosters/workbook/ZipWriter.h"

namespace quorvel::test {

/// Adds `data` to `zip` as the entry `name`, stored as it is.
inline void Store(ZipWriter& zip, std::string_view name, std::string_view data) {
    ZipEntryFields fields;
    fields.name = name;
    fields.size = fields.compressedSize = data.size();
    fields.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    zip.BeginStored(fields);
    zip.CopyStored(data.data(), data.size());
    zip.EndStored();
}

/// A workbook of one sheet called `sheetName`, every entry stored: its part
/// xl/worksheets/sheet1.xml holds `sheet` and xl/sharedStrings.xml holds
/// `sharedStrings`, as they are. `sheetPart` names the sheet's entry, and
/// an `unnamedPart` that no relationship names, holding `unnamedContent`,
/// comes before it when given.
inline std::string OneSheetWorkbook(std::string_view sheetName, std::string_view sheet,
                                    std::string_view sharedStrings,
                                    std::string_view sheetPart = "xl/worksheets/sheet1.xml",
                                    std::string_view unnamedPart = {}, std::string_view unnamedContent = {}) {
    StringOutput out;
    ZipWriter zip(out);
    Store(
        zip, "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)");
    Store(
        zip, "_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    Store(
        zip, "xl/workbook.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name=")" +
            std::string(sheetName) + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    Store(
        zip, "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)");
    if (!unnamedPart.empty()) Store(zip, unnamedPart, unnamedContent);
    Store(zip, sheetPart, sheet);
    Store(zip, "xl/sharedStrings.xml", sharedStrings);
    zip.Finish("");
    return std::move(out.bytes);
}

}  // namespace quorvel::test
