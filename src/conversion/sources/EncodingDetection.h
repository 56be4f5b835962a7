// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "encoding/TextEncoding.h"

namespace quorvel {

/// Settles how a source without a byte-order mark is read, from a look-ahead
/// `window` of its bytes that begins at its first non-ASCII byte (the ASCII
/// before it reads the same either way). `complete` says the window runs to
/// the end of the file; otherwise a character cut off at its end is ignored.
///
/// The program's users write GBK, so GBK is the answer unless the evidence
/// for UTF-8 is strong:
/// 1. the window is well-formed UTF-8, and
/// 2. every non-ASCII character in it is one a list of names may hold: a Han
///    character, CJK punctuation, a full-width form or a middle dot (GBK
///    read as UTF-8 gives Latin, Greek, Cyrillic or Arabic letters instead),
///    and
/// 3. read as UTF-8 it holds at least as many characters of the built-in
///    table as read as GBK.
SourceEncoding SettleEncoding(std::string_view window, bool complete);

}  // namespace quorvel
