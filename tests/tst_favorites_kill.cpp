// The favorites file under crashes and on read-only storage: a helper that keeps adding
// favorites is killed at random moments, and after every kill the file must parse and hold
// the list added so far; a file that cannot be written is left as it was.

#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>
#include <QTest>
#include <QTreeWidgetItem>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// A process start costs about half a second under Wine, a few milliseconds on Linux.
#ifdef Q_OS_WIN
constexpr int kills = 50;
#else
constexpr int kills = 200;
#endif
constexpr int maxKillDelayMs = 100;
constexpr quint32 killSeed = 7;
// Far above what building a panel with two favorites takes: only a hang, such as waiting
// for a lock file that cannot be made or taken over, gets there.
constexpr qint64 hangBoundMs = 20000;

// QSettings ends its lines as the platform does.
#ifdef Q_OS_WIN
const QByteArray lineEnd("\r\n");
#else
const QByteArray lineEnd("\n");
#endif

QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    int from = 0;
    for (int at = text.indexOf(lineEnd); at >= 0; at = text.indexOf(lineEnd, from)) {
        lines.append(text.mid(from, at - from));
        from = at + lineEnd.size();
    }
    lines.append(text.mid(from));
    return lines;
}

// What is wrong with the text as QSettings writes it: "[General]", then only "key=value"
// lines, each ending in the platform's line end. Empty when nothing is.
QString rawTextFault(const QByteArray &bytes)
{
    if (!bytes.endsWith(lineEnd))
        return QStringLiteral("the last line is cut off");
    if (bytes.contains('\0'))
        return QStringLiteral("the file holds a NUL byte");
    const QList<QByteArray> lines = splitLines(bytes.chopped(lineEnd.size()));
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
    int count = 0;
    QString fault; // empty when the file is whole
};

// The favorites file must be whole and hold <prefix>1 ... <prefix>Number in that order.
StoredList readStoredList(const QString &file, const QString &prefix)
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
    list.count = settings.value(QStringLiteral("Number")).toString().toInt(&isNumber);
    if (!isNumber || list.count < 1)
        list.fault = QStringLiteral("Number is %1").arg(settings.value(QStringLiteral("Number")).toString());
    for (int n = 1; n <= list.count && list.fault.isEmpty(); ++n) {
        const QString value = settings.value(QStringLiteral("Favorites%1").arg(n)).toString();
        if (value != prefix + QString::number(n))
            list.fault = QStringLiteral("Favorites%1 is \"%2\"").arg(n).arg(value);
    }
    return list;
}

struct KillRun
{
    bool loaded = false;
    qint64 loadMs = 0; // from its start until it had loaded, when it was waited for
    QString failure;
};

// Starts the helper without a console of its own. A console process that a parent without a
// console starts gets one from a console host, and Wine's host of a helper killed while it
// starts can outlive it, keeping the test's output open.
void startHelper(QProcess *process, const QStringList &arguments)
{
#ifdef Q_OS_WIN
    process->setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags = (args->flags & ~CREATE_NO_WINDOW) | DETACHED_PROCESS;
    });
#endif
    process->start(QStringLiteral(FAVORITES_ADDER), arguments);
}

// Runs the helper and kills it delayMs later: counted from its start, or from the moment it
// has loaded the favorites when afterLoading is set.
KillRun runAndKill(const QString &prefix, bool afterLoading, int delayMs)
{
    KillRun run;
    QProcess adder;
    QElapsedTimer clock;
    clock.start();
    startHelper(&adder, {prefix});
    if (!adder.waitForStarted()) {
        run.failure = QStringLiteral("cannot start the helper: ") + adder.errorString();
        return run;
    }
    if (afterLoading && !adder.waitForReadyRead(hangBoundMs))
        run.failure = QStringLiteral("the helper did not load within %1 ms").arg(hangBoundMs);
    run.loadMs = clock.elapsed();
    QTest::qSleep(delayMs);
    adder.kill();
    // Waiting reaps it too: a dead holder of QSettings' lock file must not look alive.
    if (!adder.waitForFinished() || adder.exitStatus() != QProcess::CrashExit)
        run.failure += QStringLiteral("the helper was not running any more when it was killed:\n")
            + QString::fromLocal8Bit(adder.readAllStandardError());
    run.loaded = adder.readAllStandardOutput().startsWith("loaded");
    return run;
}

QStringList leftovers(const QString &folder, const QString &file)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeOne(QFileInfo(file).fileName());
    return names;
}

// The machine as QLockFile names it in a lock file; only a lock of this machine's can be
// found stale by its process id.
QString lockHostName()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

// The id of a process that has run and been reaped: the helper, which ends at once without
// its argument.
qint64 finishedProcessId()
{
    QProcess process;
    startHelper(&process, QStringList());
    const qint64 id = process.waitForStarted() ? process.processId() : 0;
    process.waitForFinished();
    return id;
}

} // namespace

class tst_FavoritesKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileAddingLeavesWholeList();
    void abandonedLockFileIsTakenOver_data();
    void abandonedLockFileIsTakenOver();
    void readOnlyLocationLeavesFileAsItWas_data();
    void readOnlyLocationLeavesFileAsItWas();
};

void tst_FavoritesKill::killedWhileAddingLeavesWholeList()
{
    TestEnvironment env;
    QVERIFY(env.isValid());
    const QString file = env.favoritesFile();
    const QString prefix = env.root() + QStringLiteral("/favorite");
    QRandomGenerator random(killSeed);
    qint64 loadMs = maxKillDelayMs;
    int stored = 0;
    int killedWhileLoading = 0;
    int killsThatAdded = 0;
    QElapsedTimer clock;
    clock.start();

    for (int kill = 1; kill <= kills; ++kill) {
        // Half the kills fall anywhere while it starts and loads, whatever that takes here.
        const bool afterLoading = random.bounded(2) == 0;
        const int delayMs = random.bounded(1, int(afterLoading ? maxKillDelayMs : qMax<qint64>(loadMs, 2)));
        const KillRun run = runAndKill(prefix, afterLoading, delayMs);
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        if (afterLoading)
            loadMs = run.loadMs;
        if (!run.loaded)
            ++killedWhileLoading;
        if (stored == 0 && !QFileInfo::exists(file))
            continue;
        const StoredList list = readStoredList(file, prefix);
        QVERIFY2(list.fault.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2").arg(kill).arg(list.fault)));
        QVERIFY2(list.count >= stored, qPrintable(QStringLiteral("after kill %1: %2 favorites stored, %3 before")
                                                      .arg(kill).arg(list.count).arg(stored)));
        if (list.count > stored)
            ++killsThatAdded;
        stored = list.count;
    }
    QVERIFY(stored > 0);
    qInfo("%d kills survived in %.1f s (seed %u): %d before the panel had loaded, %d after new favorites "
          "were written; %d favorites stored at the end, the last load took %lld ms",
          kills, clock.elapsed() / 1000.0, killSeed, killedWhileLoading, killsThatAdded, stored, loadMs);
    qInfo() << "left beside the favorites file:" << leftovers(QFileInfo(file).absolutePath(), file);
}

void tst_FavoritesKill::abandonedLockFileIsTakenOver_data()
{
    QTest::addColumn<bool>("emptyLock");
    QTest::addColumn<bool>("emptyTakeoverLock");

    // QSettings writes under "<file>.lock" and QLockFile takes a stale one over under
    // "<file>.lock.rmlock": a writer killed between creating one and writing its process id
    // into it leaves it empty.
    QTest::newRow("empty") << true << false;
    QTest::newRow("of a finished process") << false << false;
    QTest::newRow("of a finished process, beside an empty takeover lock") << false << true;
}

void tst_FavoritesKill::abandonedLockFileIsTakenOver()
{
    QFETCH(bool, emptyLock);
    QFETCH(bool, emptyTakeoverLock);

    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A", "B"}));
    const QString a = env.root() + QStringLiteral("/A");
    const QString b = env.root() + QStringLiteral("/B");
    const QString file = env.favoritesFile();
    const QString lock = file + QStringLiteral(".lock");
    QVERIFY(makeFile(file, "[General]\nNumber=1\nFavorites1=" + QFile::encodeName(a) + '\n'));
    const qint64 finished = finishedProcessId();
    QVERIFY(finished > 0);
    const QByteArray holder = QByteArray::number(finished) + "\nfsv_favorites_adder\n"
        + lockHostName().toUtf8() + '\n';
    QVERIFY(makeFile(lock, emptyLock ? QByteArray() : holder));
    QVERIFY(!emptyTakeoverLock || makeFile(lock + QStringLiteral(".rmlock")));

    QElapsedTimer clock;
    clock.start();
    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        emit host.sglAddFavoritesItem(b);
    }
    QVERIFY2(clock.elapsed() < hangBoundMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QVERIFY(fileBytes(file).contains(lineEnd + "Favorites2=" + QFile::encodeName(b) + lineEnd));
    QCOMPARE(leftovers(QFileInfo(file).absolutePath(), file), QStringList());
}

void tst_FavoritesKill::readOnlyLocationLeavesFileAsItWas_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");

    QTest::newRow("read-only file") << true << false << true;
    // Windows has no write permission on folders: its read-only attribute on one is ignored.
#ifndef Q_OS_WIN
    QTest::newRow("folder without write permission") << true << true << false;
    QTest::newRow("read-only file in a folder without write permission") << true << false << false;
    QTest::newRow("no file, folder without write permission") << false << true << false;
#endif
}

void tst_FavoritesKill::readOnlyLocationLeavesFileAsItWas()
{
    FSV_RUN_WITH_FILE_PERMISSIONS();
    QFETCH(bool, fileExists);
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);

    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A/a1", "B/b1"}));
    const QString a = env.root() + QStringLiteral("/A");
    const QString b = env.root() + QStringLiteral("/B");
    const QString file = env.favoritesFile();
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray stored = fileExists ? "[General]\nNumber=1\nFavorites1=" + QFile::encodeName(a) + '\n'
                                         : QByteArray();
    if (fileExists)
        QVERIFY(makeFile(file, stored));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadUser;
    const QFile::Permissions readWrite = readOnly | QFile::WriteOwner | QFile::WriteUser;
    const QFile::Permissions searchable = QFile::ExeOwner | QFile::ExeUser;
    // Restored before the environment removes the folder.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, readWrite | searchable); });
    QVERIFY(!fileExists || QFile::setPermissions(file, fileWritable ? readWrite : readOnly));
    QVERIFY(QFile::setPermissions(folder, (folderWritable ? readWrite : readOnly) | searchable));
    const QStringList before = fileExists ? QStringList({a}) : QStringList();

    QElapsedTimer clock;
    clock.start();
    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        emit host.sglAddFavoritesItem(b);
        const QTreeWidgetItem *section = favoritesSection(panel);
        QCOMPARE(childPaths(section), before + QStringList({b}));
        QCOMPARE(childTexts(section->child(section->childCount() - 1)), QStringList({"b1"}));
    }
    QVERIFY2(clock.elapsed() < hangBoundMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));

    QCOMPARE(QFileInfo::exists(file), fileExists);
    QCOMPARE(fileBytes(file), stored);
    QCOMPARE(leftovers(folder, file), QStringList());
}

QTEST_MAIN(tst_FavoritesKill)
#include "tst_favorites_kill.moc"
