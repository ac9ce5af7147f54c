// SPDX-License-Identifier: BSD-3-Clause
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Where the demo's resources keep the compiled translations.
const QLatin1String translationsPrefix(":/translations");

// Looks for the most specific file first: for name "demo" and locale de_AT, demo_de_AT.qm comes
// before demo_de.qm. A loaded translator belongs to app and lives as long as it does; one that
// finds nothing is deleted at once.
bool install(QCoreApplication &app, const QLocale &locale, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

QString qtTranslationsPath()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

} // namespace

bool installTranslations(QCoreApplication &app, const QLocale &locale)
{
    // Qt searches the translator installed last first, so the panel's and the demo's texts take
    // precedence over Qt's. The result does not count towards the return value.
    install(app, locale, QStringLiteral("qtbase"), qtTranslationsPath());
    const bool panel = install(app, locale, QStringLiteral("FileSystemView"), translationsPrefix);
    const bool demo = install(app, locale, QStringLiteral("demo"), translationsPrefix);
    // The English file holds the plural forms of the demo's own source texts.
    if (!demo)
        install(app, QLocale(QLocale::English), QStringLiteral("demo"), translationsPrefix);
    // The English fallback is left out, so a locale without files of its own still gives false.
    return panel || demo;
}
