// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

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

/// A sheet in which no column can be told for the name column: no name
/// header, and no column or more than one that might hold the names by their
/// content. The message lists the likely columns and says how to name one; a
/// caller that can ask the user which column is meant asks instead.
class NameColumnUnclear : public RosterError {
public:
    NameColumnUnclear(const std::string& message, std::vector<std::size_t> likelyColumns)
        : RosterError(message), likelyColumns_(std::move(likelyColumns)) {}

    /// The columns that might hold the names (0 is column A), leftmost
    /// first; empty when no column looks like it.
    const std::vector<std::size_t>& LikelyColumns() const { return likelyColumns_; }

private:
    std::vector<std::size_t> likelyColumns_;
};

}  // namespace quorvel
