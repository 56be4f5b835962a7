// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "encoding/TextEncoding.h"

namespace quorvel {

/// Settles how a source without a byte-order mark is read, from a look-ahead
/// `window` of its bytes that begins at its first non-ASCII byte (the ASCII
/// before it reads the same either way). `complete` says the window runs to
/// the end of the file; otherwise a character cut off at its end is ignored.
/// Returns Gbk or Utf8.
///
/// Validity is the strongest evidence. GBK text is well-formed UTF-8 only by
/// accident (谢志强 is), and the chance falls fast with every character, so:
/// 1. a window that is not well-formed UTF-8 is GBK, unless it is but for
///    a few ill-formed bytes among many multi-byte characters (at least
///    kUtf8CharactersPerFault for each byte): a UTF-8 list with a stray byte, a name pasted in
///    from a Latin-1 file say, stays UTF-8, and the stray byte alone reads
///    as "???". GBK text is UTF-8 by accident for a character here and
///    there, never for dozens in a row;
/// 2. a well-formed window holding more than kFewUtf8Characters multi-byte
///    characters is UTF-8, whatever characters they are;
/// 3. a shorter one is read both ways, and the reading that is more
///    plausible as a list of names wins, GBK on a tie. Each character of a
///    reading costs the less the likelier it is in such a list: a Han
///    character of the built-in table least, any other Han character
///    (traditional and rare ones too), Hangul, kana and the punctuation of
///    names a little more; letters of other scripts and symbols (what GBK
///    read as UTF-8 turns into) much more; and bytes that GBK leaves
///    malformed or only assigns to user-defined or no characters most. So
///    more characters cost more: the same bytes read as 3-byte UTF-8 make
///    fewer characters than read as 2-byte GBK.
/// Neither a single character nor the table alone decides.
SourceEncoding SettleEncoding(std::string_view window, bool complete);

/// How many multi-byte UTF-8 characters a well-formed window may hold before
/// its validity alone settles it as UTF-8.
inline constexpr int kFewUtf8Characters = 8;

/// How many multi-byte UTF-8 characters a window must hold for each
/// ill-formed byte in it to be read as UTF-8 nonetheless.
inline constexpr int kUtf8CharactersPerFault = 32;

}  // namespace quorvel
