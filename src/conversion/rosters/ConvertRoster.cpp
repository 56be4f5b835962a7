// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/ConvertRoster.h"

#include <algorithm>

#include "support/ConversionErrors.h"

namespace quorvel {

std::string ExtensionOf(const std::string& path) {
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension;
}

std::optional<RosterKind> RosterKindOf(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    if (extension == "csv" || extension == "tsv") return RosterKind::Csv;
    // An old .xls workbook is read as one so that the user hears it must be
    // saved as .xlsx, rather than getting its bytes read as names.
    if (extension == "xlsx" || extension == "xlsm" || extension == "xltx" || extension == "xltm" ||
        extension == "xls")
        return RosterKind::Workbook;
    if (extension == "ods") return RosterKind::Ods;
    return std::nullopt;
}

void CheckRosterTarget(const std::string& source, const std::string& target) {
    const std::string kind = ExtensionOf(source);
    // An old .xls cannot be converted to anything: ConvertWorkbook says so,
    // which helps more than a word about its target.
    if (kind == "xls") return;
    const std::string extension = ExtensionOf(target);
    if (extension == kind || extension == "txt") return;
    throw TargetError("不能把名单“" + source + "”写成“" + target + "”：." + kind + " 名单只能写成同类的 ." +
                      kind + " 文件，或只含姓名拼音的 .txt 列表。请把目标文件名改为以 ." + kind +
                      " 或 .txt 结尾。没有写入任何内容");
}

}  // namespace quorvel
