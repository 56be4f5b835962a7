// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quorvel {

/// The files office programs write that users take for lists most often,
/// told by their first bytes.

/// A zip archive: .xlsx, .docx, .ods... (a local file header, or the end
/// record of an empty archive).
inline bool StartsAsZipArchive(std::string_view head) {
    return head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06");
}

/// A compound file: an old .xls or .doc, or an Office file with a password.
inline bool StartsAsCompoundFile(std::string_view head) {
    return head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

}  // namespace quorvel
