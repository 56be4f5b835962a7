// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace quorvel::ui::test {

/// A modal window as the user saw it: its object name ("messageBox",
/// "errorBox", "OpenDialog1", "frmAbout" ...), caption and, for the message
/// and error boxes, text.
struct SeenModal {
    QString name;
    QString title;
    QString text;
};

/// Answers modal windows while a handler waits in their event loop: each
/// modal window that comes up is recorded and given the next queued answer.
/// A window with no answer left, or left open by its answer, is recorded and
/// closed, so that a test never waits for a click that will not come. Of
/// several answerers alive, the one made last answers.
class ModalAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget& modal)>;

    ModalAnswerer();
    ~ModalAnswerer() override;

    /// Queues the answer for the next modal window.
    ModalAnswerer& Then(Answer answer);

    const std::vector<SeenModal>& Seen() const { return seen_; }
    /// The names of the modal windows seen, in order.
    QStringList SeenNames() const;
    bool AllAnswered() const { return answers_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Poll();

    QTimer timer_;
    std::deque<Answer> answers_;
    std::vector<SeenModal> seen_;
    QPointer<QWidget> current_;
    ModalAnswerer* previous_;
    static ModalAnswerer* answering_;
};

/// Answers: press "OK" in a message or error box; cancel any dialog; type a
/// name into a file dialog's name box and press Enter.
ModalAnswerer::Answer PressOk();
ModalAnswerer::Answer Cancel();
ModalAnswerer::Answer TypeFileName(const QString& path);

/// The text of a message or error box; empty for other windows.
QString BoxText(QWidget& box);

/// The text in a file dialog's name box.
QString FileNameText(QWidget& fileDialog);

/// Reads a whole file.
QByteArray ReadFile(const QString& path);
/// Writes a whole file, replacing it.
void WriteFile(const QString& path, const QByteArray& content);

/// ReadFile and WriteFile for a path given as its bytes, which need not be
/// UTF-8.
QByteArray ReadFileAt(const std::string& path);
void WriteFileAt(const std::string& path, const QByteArray& content);

}  // namespace quorvel::ui::test
