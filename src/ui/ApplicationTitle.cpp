// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quorvel::ui {

QString ApplicationTitle(const QString& programPath) {
    const QString fileName = QFileInfo(programPath).fileName();
    const QString name = fileName.left(fileName.indexOf(u'.'));
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

}  // namespace quorvel::ui
