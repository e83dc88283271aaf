/*
 * Makes Russian the default locale, then installs Qt's matching qtbase translations at most once
 * per run.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool install_russian_translations() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* candidate = new QTranslator(QCoreApplication::instance());
    if (!candidate->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Nothing is remembered on failure, so a later call tries again; the default locale stays
        // Russian.
        delete candidate;
        return false;
    }
    QCoreApplication::installTranslator(candidate);
    translator = candidate;
    return true;
}
