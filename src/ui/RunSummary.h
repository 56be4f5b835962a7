// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <string>
#include <vector>

namespace quorvel::ui {

/// What became of one source of a run of several.
struct FileOutcome {
    enum class State { Converted, Failed, NotDone };
    std::string source;
    State state = State::NotDone;
    /// Why it failed: the run's message.
    std::string reason;
};

/// The text that lists each file with what became of it, a line each:
/// "名单.txt：已转换", the reason it failed, or that it was not converted
/// because the run was cancelled.
QString SummaryText(const std::vector<FileOutcome>& outcomes);

/// The window that ends a run of several files of which some did not
/// convert: a line for each file in a read-only text that can be selected
/// and copied (Tab reaches it; Ctrl+A, Ctrl+C), "复制" to copy it all, and
/// "确定", which Enter and Escape press too.
class RunSummary : public QDialog {
    Q_OBJECT

public:
    RunSummary(QWidget& owner, const std::vector<FileOutcome>& outcomes);
};

}  // namespace quorvel::ui
