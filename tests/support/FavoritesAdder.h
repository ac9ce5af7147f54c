// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESADDER_H
#define FAVORITESADDER_H

// The helper fsv_favorites_adder, for the tests whose target defines FAVORITES_ADDER as its path:
// the arguments that ask it for each of its jobs, how it is started, and what its report says.

#include <QProcess>
#include <QStringList>

#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

// What the helper printed, in whole lines (a helper that was killed may have cut the last one).
struct AdderReport
{
    bool loaded = false;   // "loaded <n>": its panel had loaded the file
    QStringList added;     // "added <path>": each favorite whose addition returned
    int slow = 0;          // "slow <ms>": additions that waited past the lock's bound or were not stored yet
    QStringList slowAdded; // the additions that a "slow" line followed
    QStringList section;   // the lines after "section": the section's paths as it ended

    static AdderReport parse(const QByteArray &output)
    {
        AdderReport report;
        QList<QByteArray> lines = output.split('\n');
        lines.removeLast(); // cut off, or empty after the last line end
        QStringList *section = nullptr;
        for (const QByteArray &line : qAsConst(lines)) {
            if (section)
                section->append(QString::fromUtf8(line));
            else if (line.startsWith("loaded "))
                report.loaded = true;
            else if (line.startsWith("added "))
                report.added.append(QString::fromUtf8(line.mid(6)));
            else if (line.startsWith("slow ")) {
                ++report.slow;
                if (!report.added.isEmpty())
                    report.slowAdded.append(report.added.last());
            }
            else if (line == "section")
                section = &report.section;
        }
        return report;
    }
};

// The helper adds count favorites <prefix><n+1> ... onto the n it loaded, or goes on until it is
// killed when count is left out.
inline QStringList addingArguments(const QString &configFolder, const QString &prefix, int count = -1)
{
    QStringList arguments{configFolder, prefix};
    if (count >= 0)
        arguments.append(QString::number(count));
    return arguments;
}

inline QStringList removingArguments(const QString &configFolder, const QString &favorite)
{
    return {configFolder, QStringLiteral("--remove"), favorite};
}

// direction is "up" or "down".
inline QStringList movingArguments(const QString &configFolder, const QString &favorite, const QString &direction)
{
    return {configFolder, QStringLiteral("--move"), favorite, direction};
}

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

// Whether a started helper ended by itself, and well.
inline bool finishedWell(QProcess &process)
{
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Runs the helper to its end: its report, or nothing when it failed.
inline std::optional<AdderReport> runFavoritesAdder(const QStringList &arguments)
{
    QProcess process;
    startFavoritesAdder(&process, arguments);
    if (!finishedWell(process))
        return std::nullopt;
    return AdderReport::parse(process.readAllStandardOutput());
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
