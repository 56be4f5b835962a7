#include "FileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QScreen>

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
    for (const auto& [shown, patterns] : filters) {
        shownFilters_ << shown;
        nameFilters << shown + QStringLiteral(" (") + patterns + u')';
    }
    setNameFilters(nameFilters);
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
        // With details hidden the dialog names the chosen filter by its text.
        confirmedFilter_ = nameFilters().value(shownFilters_.indexOf(selectedNameFilter()));
    }
    return confirmed;
}

void FileDialog::done(int result) {
    // A name typed and confirmed with Enter can leave the name box's
    // completion popup open after the dialog has gone; the popup would then
    // take every key meant for the main window.
    for (QCompleter* completer : findChildren<QCompleter*>()) completer->popup()->hide();
    QFileDialog::done(result);
}

void FileDialog::RestoreConfirmedState() {
    selectNameFilter(confirmedFilter_.isEmpty() ? nameFilters().value(0) : confirmedFilter_);
    if (!confirmedName_.isEmpty()) {
        selectFile(confirmedName_);
    } else if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        nameEdit->clear();
    }
}

}  // namespace quorvel::ui
