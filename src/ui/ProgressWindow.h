// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "support/RunProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvel::ui {

/// How long a run goes before its progress window shows.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

/// The window that a long run shows: the file it converts ("n of m") and
/// the share of it read so far, updated a few times a second from
/// `progress`, with a "取消" button that Escape and the close box press too.
/// A cancel asks the run to stop; while a target is being put in place the
/// window says the run stops once that file is complete. It shows itself
/// once the run has lasted `delay`, and is closed by its owner when the run
/// is over.
class ProgressWindow : public QDialog {
    Q_OBJECT

public:
    /// `files` are the sources in the order they are converted; `current` the
    /// index of the one being converted, which the run moves on.
    ProgressWindow(QWidget& owner, RunProgress& progress, const std::vector<std::string>& files,
                   const std::atomic<std::size_t>& current, std::chrono::milliseconds delay = kProgressDelay);

    /// Presses "取消".
    void reject() override;

private:
    void ShowState();

    RunProgress& progress_;
    const std::vector<std::string>& files_;
    const std::atomic<std::size_t>& current_;
    QLabel* file_;
    QProgressBar* bar_;
    QLabel* state_;
    QPushButton* cancel_;
    QTimer show_, update_;
};

}  // namespace quorvel::ui
