#include "ApplicationSetup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quorvel::ui {

void PrepareApplication(QApplication& application) {
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorvel/icons/quorvel.xpm")));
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
