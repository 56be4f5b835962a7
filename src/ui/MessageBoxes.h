// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

#include "batch/UserNotifier.h"

namespace quorvel::ui {

/// The program's message box: modal, centred on the screen, captioned with
/// the application title, no icon, the text wrapped at half the screen's
/// width and one "OK" button that Enter and Escape press too. Returns when
/// the user has closed it.
void ShowMessageBox(const QString& text);

/// The error box: like the message box, with the error icon, showing
/// ErrorBoxText(message).
void ShowErrorBox(const QString& message);

/// `message` with a '.' added, unless it is empty or already ends with '.'
/// or a character whose code is below that of '.' (a space, '!', ',', ')').
QString ErrorBoxText(const QString& message);

/// Shows what a conversion run tells the user in the message box.
class MessageBoxNotifier : public UserNotifier {
public:
    void ShowMessage(const std::string& text) override;
};

}  // namespace quorvel::ui
