// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/ConversionErrors.h"

namespace quorvel {

/// A roster that cannot be converted: it cannot be read as a workbook or CSV
/// file, it has no name column, or the sheet or column the user named does
/// not exist. The message is Chinese, names the file and what was looked
/// for, and is ready to show.
class RosterError : public SourceError {
public:
    using SourceError::SourceError;
};

}  // namespace quorvel
