#pragma once

#include <QFileDialog>
#include <QString>
#include <utility>
#include <vector>

namespace quorvel::ui {

/// A file dialog that lives as long as its window and is run again and
/// again. It remembers the name last confirmed in it and the filter chosen
/// then, and opens with them; cancelling changes neither. It accepts names of
/// files that do not exist, never asks before overwriting and adds no
/// extension. fileSelected() is its confirm event.
class FileDialog : public QFileDialog {
    Q_OBJECT

public:
    /// One entry of the file-type list: the text shown and the patterns it
    /// matches, separated by spaces.
    using Filter = std::pair<QString, QString>;

    FileDialog(QWidget* parent, AcceptMode mode, const std::vector<Filter>& filters);

    /// Runs the dialog modally: centred horizontally on the screen with a
    /// third of the free height above it. Returns whether a file was
    /// confirmed.
    bool Execute();

protected:
    void done(int result) override;

private:
    void RestoreConfirmedState();

    QStringList shownFilters_;
    QString confirmedName_;
    QString confirmedFilter_;
};

}  // namespace quorvel::ui
