// SPDX-License-Identifier: BSD-3-Clause
// The favorites file under crashes: helpers that keep adding favorites, one or several at once,
// are killed at random moments, and after every round the file must parse and hold every
// favorite added so far.

#include "FavoritesAdder.h"
#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A process start costs about half a second under Wine, a few milliseconds on Linux.
#ifdef Q_OS_WIN
constexpr int kills = 50;
#else
constexpr int kills = 200;
#endif
constexpr int maxKillDelayMs = 100;
constexpr quint32 killSeed = 7;
QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    int from = 0;
    for (int at = text.indexOf(settingsLineEnd); at >= 0; at = text.indexOf(settingsLineEnd, from)) {
        lines.append(text.mid(from, at - from));
        from = at + settingsLineEnd.size();
    }
    lines.append(text.mid(from));
    return lines;
}

// What is wrong with the text as QSettings writes it: "[General]", then only "key=value"
// lines, each ending in the platform's line end. Empty when nothing is.
QString rawTextFault(const QByteArray &bytes)
{
    if (!bytes.endsWith(settingsLineEnd))
        return QStringLiteral("the last line is cut off");
    if (bytes.contains('\0'))
        return QStringLiteral("the file holds a NUL byte");
    const QList<QByteArray> lines = splitLines(bytes.chopped(settingsLineEnd.size()));
    if (lines.first() != "[General]")
        return QStringLiteral("the file does not start with [General]");
    for (const QByteArray &line : lines.mid(1)) {
        if (!line.contains('='))
            return QStringLiteral("a line without '=': ") + QString::fromLocal8Bit(line);
    }
    return QString();
}

struct StoredList
{
    QStringList favorites;
    QString fault; // empty when the file is whole
};

// The favorites file must be whole and hold Number distinct, non-empty favorites.
StoredList readStoredList(const QString &file)
{
    StoredList list;
    list.fault = rawTextFault(fileBytes(file));
    if (!list.fault.isEmpty())
        return list;
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        list.fault = QStringLiteral("QSettings status %1").arg(settings.status());
        return list;
    }
    bool isNumber = false;
    const int count = settings.value(QStringLiteral("Number")).toString().toInt(&isNumber);
    if (!isNumber || count < 1)
        list.fault = QStringLiteral("Number is %1").arg(settings.value(QStringLiteral("Number")).toString());
    for (int n = 1; n <= count && list.fault.isEmpty(); ++n) {
        const QString value = settings.value(QStringLiteral("Favorites%1").arg(n)).toString();
        if (value.isEmpty() || list.favorites.contains(value))
            list.fault = QStringLiteral("Favorites%1 is \"%2\"").arg(n).arg(value);
        list.favorites.append(value);
    }
    return list;
}

// What is wrong with the list after a round, given the one before it and the favorites that an
// adder saw stored; empty when nothing is.
QString lostOrReordered(const QStringList &before, const QStringList &after, const QStringList &seenStored)
{
    if (after.mid(0, before.size()) != before)
        return QStringLiteral("the earlier favorites are not kept in their order");
    for (const QString &favorite : seenStored) {
        if (!after.contains(favorite))
            return QStringLiteral("%1 was added, but is not in the file").arg(favorite);
    }
    return QString();
}

// Helpers that run at once, each with a prefix of its own, killed one after another at random.
class AdderRound
{
public:
    AdderRound(const QString &configFolder, const QString &prefix, int adders)
    {
        for (int i = 0; i < adders; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            startFavoritesAdder(processes.back().get(),
                                addingArguments(configFolder, prefix + QString::number(i) + QLatin1Char('-')));
        }
    }

    // Kills each helper within delayMs of the one before, the first within delayMs of their
    // start, or of the moment all have loaded when afterLoading is set.
    QString runAndKill(QRandomGenerator &random, bool afterLoading, int delayMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (const auto &adder : processes) {
            if (!adder->waitForStarted())
                return QStringLiteral("cannot start the helper: ") + adder->errorString();
        }
        for (const auto &adder : processes) {
            if (afterLoading && !adder->waitForReadyRead(hangBoundMs))
                return QStringLiteral("the helper did not load within %1 ms").arg(hangBoundMs);
        }
        loadMs = clock.elapsed();
        for (const auto &adder : processes) {
            QTest::qSleep(random.bounded(1, delayMs + 1));
            adder->kill();
        }
        QString failure;
        // Waiting reaps them too: a dead holder of a lock must not look alive.
        for (const auto &adder : processes) {
            if (!adder->waitForFinished() || adder->exitStatus() != QProcess::CrashExit)
                failure += QStringLiteral("the helper was not running any more when it was killed:\n")
                    + QString::fromLocal8Bit(adder->readAllStandardError());
            const AdderReport report = AdderReport::parse(adder->readAllStandardOutput());
            killedWhileLoading += !report.loaded;
            finished += report.added;
            slowAdded += report.slowAdded;
        }
        return failure;
    }

    qint64 loadMs = 0; // from the start until all had loaded, when that was waited for
    int killedWhileLoading = 0;
    QStringList finished; // additions that a helper reported written
    QStringList slowAdded; // those of them that took longer than the lock is waited for, or were not stored yet

private:
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

class tst_FavoritesKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileAddingLeavesWholeList_data();
    void killedWhileAddingLeavesWholeList();
};

void tst_FavoritesKill::killedWhileAddingLeavesWholeList_data()
{
    QTest::addColumn<int>("adders");

    QTest::newRow("one adder") << 1;
    QTest::newRow("three concurrent adders") << 3;
}

void tst_FavoritesKill::killedWhileAddingLeavesWholeList()
{
    QFETCH(int, adders);

    TestEnvironment env;
    QVERIFY(env.isValid());
    const QString file = env.favoritesFile();
    QRandomGenerator random(killSeed);
    qint64 loadMs = maxKillDelayMs;
    QStringList stored;
    int killedWhileLoading = 0;
    int roundsThatAdded = 0;
    QElapsedTimer clock;
    clock.start();

    const int rounds = kills / adders;
    for (int round = 1; round <= rounds; ++round) {
        // Half the rounds kill anywhere while the helpers start and load, whatever that takes here.
        const bool afterLoading = random.bounded(2) == 0;
        const int delayMs = int(afterLoading ? maxKillDelayMs : qMax<qint64>(loadMs / adders, 2));
        AdderRound run(env.configHome(), env.root() + QStringLiteral("/r%1a").arg(round), adders);
        const QString failure = run.runAndKill(random, afterLoading, delayMs);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (afterLoading)
            loadMs = run.loadMs;
        killedWhileLoading += run.killedWhileLoading;
        if (stored.isEmpty() && !QFileInfo::exists(file))
            continue;
        const StoredList list = readStoredList(file);
        QVERIFY2(list.fault.isEmpty(), qPrintable(QStringLiteral("after round %1: %2").arg(round).arg(list.fault)));
        // A panel that cannot store an addition within the lock's bound keeps it pending and tries
        // again later, so that the host is not kept waiting: killed before that, it loses it. That
        // excuses the loss of that addition alone, not of one that its helper saw stored.
        QStringList seenStored = run.finished;
        for (const QString &favorite : qAsConst(run.slowAdded))
            seenStored.removeOne(favorite);
        const QString loss = lostOrReordered(stored, list.favorites, seenStored);
        QVERIFY2(loss.isEmpty(), qPrintable(QStringLiteral("after round %1: %2").arg(round).arg(loss)));
        const auto slowLost = std::count_if(run.slowAdded.cbegin(), run.slowAdded.cend(),
                                            [&](const QString &favorite) { return !list.favorites.contains(favorite); });
        if (slowLost > 0)
            qInfo("after round %d, %d of the additions that had waited past the lock's bound were lost", round,
                  int(slowLost));
        if (list.favorites.size() > stored.size())
            ++roundsThatAdded;
        stored = list.favorites;
    }
    QVERIFY(!stored.isEmpty());
    qInfo("%d kills of %d helper(s) at a time survived in %.1f s (seed %u): %d before the panel had loaded, "
          "%d rounds wrote new favorites; %d favorites stored at the end, the last load took %lld ms",
          rounds * adders, adders, clock.elapsed() / 1000.0, killSeed, killedWhileLoading, roundsThatAdded,
          int(stored.size()), loadMs);
    qInfo() << "left beside the favorites file:" << filesBeside(file);

    // Nothing left behind holds a later panel back.
    clock.restart();
    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        const QString last = env.root() + QStringLiteral("/last");
        addFavorite(host, last);
        QCOMPARE(childPaths(favoritesSection(panel)), stored + QStringList(last));
    }
    QVERIFY2(clock.elapsed() < hangBoundMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

QTEST_MAIN(tst_FavoritesKill)
#include "tst_favorites_kill.moc"
