// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowStart.h"

#include "MainWindow.h"

namespace quorvel::app {

void ApplyStartOptions(const StartOptions& options, ui::TfrmMain& frmMain) {
    if (options.standard) frmMain.SetNameMode(NameMode::Standard);
    if (options.file) frmMain.OpenSource(*options.file);
}

}  // namespace quorvel::app
