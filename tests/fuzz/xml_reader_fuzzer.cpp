// SPDX-License-Identifier: GPL-3.0-or-later
// The quick XML reader against expat over any bytes: a document the reader
// does not leave to expat, expat reads too, with the same elements,
// attributes, text and byte offsets.
//
// Input: one byte giving the size of the pieces the document arrives in (0:
// all at once), then the document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../rosters/XmlEventLog.h"
#include "rosters/workbook/PlainXmlReader.h"
#include "support/ConversionErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvel::test::EventLog;
    if (size < 1) return 0;
    const std::size_t piece = data[0];
    const std::string document(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string plain;
    try {
        plain = EventLog::Of(document, true, piece);
    } catch (const quorvel::PlainXmlReader::Unsure&) {
        return 0;
    }
    std::string expat;
    try {
        expat = EventLog::Of(document, false, 0);
    } catch (const quorvel::ConversionError&) {
        std::abort();  // the reader took what expat refuses
    }
    if (plain != expat) std::abort();
    return 0;
}
