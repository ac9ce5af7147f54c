// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESADDER_H
#define FAVORITESADDER_H

// The helper fsv_favorites_adder, for the tests whose target defines FAVORITES_ADDER as its path.

#include <QProcess>
#include <QStringList>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

// Starts the helper without a console of its own. A console process that a parent without a
// console starts gets one from a console host, and Wine's host of a helper killed while it
// starts can outlive it, keeping the test's output open.
inline void startFavoritesAdder(QProcess *process, const QStringList &arguments)
{
#ifdef Q_OS_WIN
    process->setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags = (args->flags & ~CREATE_NO_WINDOW) | DETACHED_PROCESS;
    });
#endif
    // Text mode: the helper's lines end in CRLF on Windows.
    process->start(QStringLiteral(FAVORITES_ADDER), arguments, QIODevice::ReadWrite | QIODevice::Text);
}

// The id of a process that has run and been reaped: the helper, which ends at once without
// its argument.
inline qint64 finishedProcessId()
{
    QProcess process;
    startFavoritesAdder(&process, QStringList());
    const qint64 id = process.waitForStarted() ? process.processId() : 0;
    process.waitForFinished();
    return id;
}

#endif // FAVORITESADDER_H
