// SPDX-License-Identifier: BSD-3-Clause
#include "Screenshot.h"

#include "FileView.h"
#include "MainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

// After the listing, a moment for the window to settle.
constexpr int settleMs = 300;
// Listings of a slow folder may never finish in time; take what is there.
constexpr int longestWaitMs = 3000;

void save(MainWindow *window, const QString &file)
{
    const bool saved = window->grab().save(file, "PNG");
    if (!saved)
        std::fprintf(stderr, "%s: cannot write the screenshot %s\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(QDir::toNativeSeparators(file)));
    QCoreApplication::exit(saved ? 0 : 1);
}

} // namespace

void saveScreenshotWhenSettled(MainWindow *window, const QString &file)
{
    auto *timer = new QTimer(window);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, window, [window, file] { save(window, file); });
    QObject::connect(window->fileView(), &FileView::sglContentsReady, timer, [timer] { timer->start(settleMs); });
    timer->start(window->fileView()->isLoading() ? longestWaitMs : settleMs);
}
