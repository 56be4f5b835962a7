// SPDX-License-Identifier: GPL-3.0-or-later
#include "HandlerGuard.h"

#include <QString>
#include <exception>

#include "MessageBoxes.h"
#include "ReadableText.h"

namespace quorvel::ui {

void RunHandler(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& failure) {
        ShowErrorBox(ReadableMessage(failure.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("发生了未知的错误"));
    }
}

}  // namespace quorvel::ui
