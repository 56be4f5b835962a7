// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "rosters/CellNames.h"
#include "rosters/workbook/WorkbookArchive.h"
#include "support/RunProgress.h"

namespace quorvel {

/// What to call with the size of each block of entry `index` once it is
/// handled, while the entry is written out: it tells `progress` the bytes
/// read of the entry (its uncompressed size the total) and the names
/// `names` has written, and stops the run at a cancel (RunCancelled). Does
/// nothing without `progress`.
inline std::function<void(std::size_t)> PartProgress(RunProgress* progress, const WorkbookArchive& archive,
                                                     std::uint64_t index, const CellNameWriter& names) {
    if (!progress) return [](std::size_t) {};
    progress->SetTotal(archive.FieldsOf(index).size);
    progress->SetDone(0);
    return [progress, &names](std::size_t bytes) {
        progress->AddDone(bytes);
        progress->SetNames(names.Written());
        progress->CheckCancelled();
    };
}

}  // namespace quorvel
