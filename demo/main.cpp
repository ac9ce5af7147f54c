// SPDX-License-Identifier: BSD-3-Clause
#include "CommandLine.h"
#include "DemoResources.h"
#include "MainWindow.h"
#include "Screenshot.h"
#include "Translations.h"

#include <QApplication>

#include <cstdio>

namespace {

// Read before the GUI starts, so that --help and --version work without a display.
DemoOptions readOptions(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return parseCommandLine(QCoreApplication::arguments());
}

} // namespace

int main(int argc, char *argv[])
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always scales by the screen's DPI; Qt 5 only when asked, before any application object.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("fsv-demo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FSV_DEMO_VERSION));
    const DemoOptions options = readOptions(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("FileSystemView Demo"));
    initDemoResources();
    const bool translated = installTranslations(app, options.locale);
    if (!options.language.isEmpty() && !translated && options.locale.language() != QLocale::English)
        std::fprintf(stderr, "fsv-demo: no translation for \"%s\"; the texts stay in English\n",
                     qPrintable(options.language));
    QLocale::setDefault(options.locale);

    MainWindow window(options.folder);
    window.resize(options.size);
    window.show();
    if (!options.screenshot.isEmpty())
        saveScreenshotWhenSettled(&window, options.screenshot);
    return app.exec();
}
