// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "names/NameMode.h"

namespace quorvel::ui {

/// The name mode the user chose last, kept between runs in the user's
/// settings (Quorvel/Quorvel.conf in the configuration folder). Table mode
/// until a mode has been saved.
NameMode LoadNameMode();
void SaveNameMode(NameMode mode);

}  // namespace quorvel::ui
