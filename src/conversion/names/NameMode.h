// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quorvel {

/// Which rules romanise a name.
enum class NameMode {
    /// The built-in table of 3500 characters, one reading each; the first
    /// 2-byte GBK pair is the surname. The program's default.
    Table,
    /// Every Han character, surname readings and compound surnames, by the
    /// national rules for writing personal names (GB/T 28039-2011).
    Standard,
};

}  // namespace quorvel
