#include "ApplicationSetup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quorvel::ui {

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/quorvel/icons/quorvel.xpm")); }

void PrepareApplication(QApplication& application) {
    QApplication::setWindowIcon(ProgramIcon());
    // Matches the installed desktop entry, so that docks and taskbars show
    // its icon and group the windows under it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    InstallQtTranslations(application, QLocale());
}

bool InstallQtTranslations(QApplication& application, const QLocale& locale) {
    auto* translator = new QTranslator(&application);
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return QApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}

}  // namespace quorvel::ui
