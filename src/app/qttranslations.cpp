#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtJapanese(QObject* owner) {
    // Sizes, dates and file types that Qt formats itself read in Japanese whatever the system
    // locale, as every text of the program does.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(owner);  // owned by the caller's object
    // "qt_ja" gathers the catalogues of every Qt module installed (qtbase among them), and
    // loads only when all of those are there; where Qt ships alone with the program (Windows),
    // qtbase's catalogue is the one there is.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(japanese, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
        !translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
