#include "FileDialog.h"

#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QAbstractItemView>

#include "WindowPlacement.h"

namespace quorvel::ui {

FileDialog::FileDialog(QWidget* parent, AcceptMode mode, const std::vector<Filter>& filters)
    : QFileDialog(parent) {
    // Qt's own dialog on every desktop: a native open dialog would refuse a
    // name that does not exist, and would not show the file-type texts as
    // they are.
    setOptions(DontUseNativeDialog | DontConfirmOverwrite | HideNameFilterDetails);
    setAcceptMode(mode);
    setFileMode(AnyFile);
    // With details hidden the list shows each entry's text before its last
    // parentheses, so an entry can show "(*.*)" and still match by "*".
    QStringList nameFilters;
    for (const auto& [shown, patterns] : filters) nameFilters << shown + QStringLiteral(" (") + patterns + u')';
    setNameFilters(nameFilters);

    // Typing a path fast can leave the completer waiting for a folder to be
    // read; when it arrives the completer pops up again, even after the dialog
    // has closed, and its popup then takes every key.
    for (QCompleter* completer : findChildren<QCompleter*>()) completer->popup()->installEventFilter(this);
}

bool FileDialog::Execute() {
    RestoreConfirmedState();
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    QWidget* owner = parentWidget() ? parentWidget() : this;
    const QRect screen = owner->screen()->availableGeometry();
    move(DialogPosition(screen, WholeSize(*this, *owner)));

    const bool confirmed = exec() == Accepted;
    if (confirmed) {
        confirmedName_ = selectedFiles().value(0);
        confirmedFilter_ = selectedNameFilter();
    }
    HideCompletionPopups();
    return confirmed;
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && !isVisible()) {
        QTimer::singleShot(0, this, &FileDialog::HideCompletionPopups);
    }
    return QFileDialog::eventFilter(watched, event);
}

void FileDialog::RestoreConfirmedState() {
    selectNameFilter(confirmedFilter_.isEmpty() ? nameFilters().value(0) : confirmedFilter_);
    if (!confirmedName_.isEmpty()) {
        selectFile(confirmedName_);
    } else if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        nameEdit->clear();
    }
}

void FileDialog::HideCompletionPopups() {
    for (QCompleter* completer : findChildren<QCompleter*>())
        if (completer->popup()->isVisible()) completer->popup()->hide();
}

}  // namespace quorvel::ui
