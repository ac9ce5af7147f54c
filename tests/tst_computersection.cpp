// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemView.h"
#include "TestSupport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

const QString computerLabel = QStringLiteral("This Computer");
// A tick is due 1000 ms after the latest start; a coarse timer may fire up to 5 % early.
constexpr qint64 earliestTickMs = 900;
constexpr int tickTimeoutMs = 5000;
constexpr int pollIntervalMs = 1000;

// How the section's child count is made to differ from the drive count, as a drive
// plugged in or pulled out between two ticks would.
enum class Miscount { DriveTakenOut, StrayChildAdded };

void breakDriveCount(QTreeWidgetItem *section, Miscount how)
{
    if (how == Miscount::DriveTakenOut)
        delete section->takeChild(0);
    else
        new QTreeWidgetItem(section);
}

// Notes the time of every rebuild of the section: each one inserts a new top-level row.
class RebuildWatch : public QObject
{
public:
    explicit RebuildWatch(const FileSystemView &panel)
    {
        clock.start();
        connect(treeOf(panel)->model(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &parent) {
                    if (!parent.isValid())
                        rebuiltAtMs.append(clock.elapsed());
                });
    }

    qint64 elapsed() const { return clock.elapsed(); }
    int rebuilds() const { return rebuiltAtMs.size(); }
    qint64 firstRebuildMs() const { return rebuiltAtMs.value(0, -1); }

private:
    QElapsedTimer clock;
    QVector<qint64> rebuiltAtMs;
};

// The roots of QDir::drives(): "/" on Unix; C:/ and more on Windows (Z:/ too, under Wine).
QStringList drivePaths()
{
    QStringList paths;
    const QFileInfoList drives = QDir::drives();
    for (const QFileInfo &drive : drives)
        paths.append(drive.absolutePath());
    return paths;
}

// A freshly built section: expanded, every drive collapsed, with its root's folders listed
// below it and nothing listed below those yet.
void verifyFreshSection(const QTreeWidgetItem *section)
{
    QCOMPARE(section->toolTip(0), computerLabel);
    QVERIFY(section->isExpanded());
    const QStringList drives = drivePaths();
    QCOMPARE(childPaths(section), drives);
    QCOMPARE(childTexts(section), drives);

    bool anyFolder = false;
    for (int d = 0; d < drives.size(); ++d) {
        const QTreeWidgetItem *drive = section->child(d);
        QVERIFY(!drive->isExpanded());
        const QStringList folders = listedFolderNames(drives.at(d));
        anyFolder = anyFolder || !folders.isEmpty();
        QCOMPARE(childTexts(drive), folders);
        QStringList paths;
        for (const QString &folder : folders)
            paths.append(drives.at(d) + folder);
        QCOMPARE(childPaths(drive), paths);
        for (int i = 0; i < drive->childCount(); ++i)
            QCOMPARE(drive->child(i)->childCount(), 0);
    }
    QVERIFY2(anyFolder, "no drive lists a folder, so the listing goes unchecked");
}

void verifySectionOrder(const FileSystemView &panel, const QString &desktopPath)
{
    const QTreeWidget *tree = treeOf(panel);
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->toolTip(0), QStringLiteral("Favorites"));
    QCOMPARE(tree->topLevelItem(1)->toolTip(0), desktopPath);
    QCOMPARE(tree->topLevelItem(2)->toolTip(0), computerLabel);
}

// One tick of the poll, called through the meta-object as the timer calls it, so that a test of
// what a tick does need not wait for one.
bool tick(FileSystemView &panel)
{
    return QMetaObject::invokeMethod(&panel, "slotFolderChecked");
}

bool pollRuns(const FileSystemView &panel)
{
    const QTimer &timer = pollTimerOf(panel);
    return timer.isActive() && timer.interval() == pollIntervalMs;
}

void runCalls(FileSystemView &panel, const QStringList &calls)
{
    for (const QString &call : calls) {
        if (call == QLatin1String("start"))
            panel.StartFolderChecked();
        else
            panel.StopFolderChecked();
    }
}

} // namespace

Q_DECLARE_METATYPE(Miscount)

class tst_ComputerSection : public QObject
{
    Q_OBJECT

private slots:
    void sectionAsBuilt();
    void firstTickComesAboutOneSecondAfterStart();
    void secondStartRestartsThePeriod();
    void noTickWithoutRunningPoll_data();
    void noTickWithoutRunningPoll();
    void noRebuildWhileCountAgrees();
    void rebuildWhenCountDiffers_data();
    void rebuildWhenCountDiffers();
    void rebuildTranslatesLabelAfresh();
    void drivePluggedInWhilePolling();
};

void tst_ComputerSection::sectionAsBuilt()
{
    TestEnvironment env;
    QVERIFY(env.isValid());
    const FileSystemView panel;

    verifySectionOrder(panel, env.desktopPath());
    const QTreeWidgetItem *section = computerSection(panel);
    QCOMPARE(section->text(0), computerLabel);
    verifyFreshSection(section);
}

void tst_ComputerSection::firstTickComesAboutOneSecondAfterStart()
{
    TestEnvironment env;
    FileSystemView panel;
    breakDriveCount(computerSection(panel), Miscount::DriveTakenOut);
    const RebuildWatch watch(panel);

    panel.StartFolderChecked();
    QTRY_COMPARE_WITH_TIMEOUT(watch.rebuilds(), 1, tickTimeoutMs);
    QVERIFY2(watch.firstRebuildMs() >= earliestTickMs, qPrintable(QString::number(watch.firstRebuildMs())));
}

void tst_ComputerSection::secondStartRestartsThePeriod()
{
    TestEnvironment env;
    FileSystemView panel;
    breakDriveCount(computerSection(panel), Miscount::DriveTakenOut);
    const RebuildWatch watch(panel);
    qint64 restartedAtMs = -1;

    panel.StartFolderChecked();
    // Due before the first tick, so even a late run of the event loop restarts it first.
    QTimer::singleShot(600, &panel, [&] {
        restartedAtMs = watch.elapsed();
        panel.StartFolderChecked();
    });
    QTRY_COMPARE_WITH_TIMEOUT(watch.rebuilds(), 1, tickTimeoutMs);
    QVERIFY(restartedAtMs >= 0);
    const qint64 sinceRestart = watch.firstRebuildMs() - restartedAtMs;
    QVERIFY2(sinceRestart >= earliestTickMs, qPrintable(QString::number(sinceRestart)));
}

void tst_ComputerSection::noTickWithoutRunningPoll_data()
{
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("never started") << QStringList();
    QTest::newRow("stopped without a start") << QStringList({"stop", "stop"});
    QTest::newRow("started, then stopped") << QStringList({"start", "stop"});
    QTest::newRow("started twice, then stopped") << QStringList({"start", "start", "stop"});
}

void tst_ComputerSection::noTickWithoutRunningPoll()
{
    QFETCH(QStringList, calls);

    TestEnvironment env;
    FileSystemView panel;
    breakDriveCount(computerSection(panel), Miscount::DriveTakenOut);
    QSignalSpy inserted(treeOf(panel)->model(), &QAbstractItemModel::rowsInserted);

    runCalls(panel, calls);
    QVERIFY(!pollTimerOf(panel).isActive());
    QCoreApplication::processEvents();
    QCOMPARE(inserted.count(), 0);

    // The stops left the poll usable.
    panel.StartFolderChecked();
    QVERIFY(pollRuns(panel));
    QVERIFY(tick(panel));
    QCOMPARE(computerSection(panel)->childCount(), QDir::drives().size());
}

void tst_ComputerSection::noRebuildWhileCountAgrees()
{
    TestEnvironment env;
    FileSystemView panel;
    QTreeWidgetItem *section = computerSection(panel);
    QTreeWidgetItem *drive = section->child(0);
    // A rebuild would collapse the drive again.
    drive->setExpanded(true);
    QSignalSpy removed(treeOf(panel)->model(), &QAbstractItemModel::rowsRemoved);

    panel.StartFolderChecked();
    QVERIFY(pollRuns(panel));
    QVERIFY(tick(panel));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(computerSection(panel), section);
    QCOMPARE(section->child(0), drive);
    QVERIFY(drive->isExpanded());

    // The same tick rebuilds once the count differs.
    const RebuildWatch watch(panel);
    breakDriveCount(section, Miscount::StrayChildAdded);
    QVERIFY(tick(panel));
    QCOMPARE(watch.rebuilds(), 1);
}

void tst_ComputerSection::rebuildWhenCountDiffers_data()
{
    QTest::addColumn<Miscount>("how");

    QTest::newRow("drive taken out") << Miscount::DriveTakenOut;
    QTest::newRow("stray child added") << Miscount::StrayChildAdded;
}

void tst_ComputerSection::rebuildWhenCountDiffers()
{
    QFETCH(Miscount, how);

    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"desk"}));
    FileSystemView panel;
    QTreeWidget *tree = treeOf(panel);
    QTreeWidgetItem *favorites = favoritesSection(panel);
    QTreeWidgetItem *desktop = desktopSection(panel);

    // The user's state inside the old section, all of which the rebuild discards.
    QTreeWidgetItem *oldSection = computerSection(panel);
    oldSection->child(0)->setExpanded(true);
    breakDriveCount(oldSection, how);
    oldSection->setExpanded(false);
    QTreeWidgetItem *deepest = oldSection;
    while (deepest->childCount() > 0)
        deepest = deepest->child(0);
    tree->setCurrentItem(deepest);

    const RebuildWatch watch(panel);
    panel.StartFolderChecked();
    QVERIFY(pollRuns(panel));
    QVERIFY(tick(panel));
    QCOMPARE(watch.rebuilds(), 1);

    verifySectionOrder(panel, env.desktopPath());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(tree->topLevelItem(0), favorites);
    QCOMPARE(tree->topLevelItem(1), desktop);
    QVERIFY(desktop->isExpanded());
    QCOMPARE(childTexts(desktop), QStringList({"desk"}));
    verifyFreshSection(computerSection(panel));
    if (QTest::currentTestFailed())
        return;
    // Qt drops a current item that is deleted, moving to the row above a deleted top-level row.
    QTreeWidgetItem *current = tree->currentItem();
    QVERIFY(!current || current == desktop);

    breakDriveCount(computerSection(panel), how);
    QVERIFY(tick(panel));
    QCOMPARE(watch.rebuilds(), 2);
    verifySectionOrder(panel, env.desktopPath());
    if (QTest::currentTestFailed())
        return;
    verifyFreshSection(computerSection(panel));
}

void tst_ComputerSection::rebuildTranslatesLabelAfresh()
{
    TestEnvironment env;
    FileSystemView panel;
    ScopedTranslator german(QStringLiteral("de"));
    QVERIFY(german.isLoaded());
    QCOMPARE(computerSection(panel)->text(0), computerLabel);

    breakDriveCount(computerSection(panel), Miscount::DriveTakenOut);
    const RebuildWatch watch(panel);
    QVERIFY(tick(panel));
    QCOMPARE(watch.rebuilds(), 1);
    QCOMPARE(computerSection(panel)->text(0), QStringLiteral("Dieser Computer"));
    QCOMPARE(computerSection(panel)->toolTip(0), computerLabel);
}

#ifdef Q_OS_WIN
namespace {

// A letter that names no drive yet, from Q: on; null when all of them are taken.
QChar freeDriveLetter()
{
    const QStringList taken = drivePaths();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        if (!taken.contains(QStringLiteral("%1:/").arg(QLatin1Char(letter))))
            return QLatin1Char(letter);
    }
    return QChar();
}

bool defineDrive(const QString &device, const QString &target)
{
    const QString native = QDir::toNativeSeparators(target);
    return ::DefineDosDeviceW(0, reinterpret_cast<const wchar_t *>(device.utf16()),
                              reinterpret_cast<const wchar_t *>(native.utf16()));
}

bool removeDrive(const QString &device)
{
    return ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, reinterpret_cast<const wchar_t *>(device.utf16()),
                              nullptr);
}

} // namespace
#endif

// A drive that appears while the poll runs gets its item at the next tick, and loses it again
// at the tick after it goes.
void tst_ComputerSection::drivePluggedInWhilePolling()
{
#ifndef Q_OS_WIN
    QSKIP("Plugging in a drive takes DefineDosDevice, a Windows call; Unix has the one drive /.");
#else
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"stick/photos"}));
    const QChar letter = freeDriveLetter();
    QVERIFY(!letter.isNull());
    const QString device = QString(letter) + QLatin1Char(':');
    const QString drive = device + QLatin1Char('/');
    FileSystemView panel;
    const RebuildWatch watch(panel);
    panel.StartFolderChecked();

    QVERIFY(defineDrive(device, env.root() + QStringLiteral("/stick")));
    auto removeOnFailure = qScopeGuard([&] { removeDrive(device); });
    QVERIFY(pollRuns(panel));
    QVERIFY(tick(panel));
    QCOMPARE(watch.rebuilds(), 1);
    // Its folders are whatever QDir lists there: nothing at all under Wine, which defines the
    // drive but does not reach its target through it.
    QVERIFY(childPaths(computerSection(panel)).contains(drive));
    verifyFreshSection(computerSection(panel));

    removeOnFailure.dismiss();
    QVERIFY(removeDrive(device));
    QVERIFY(tick(panel));
    QCOMPARE(watch.rebuilds(), 2);
    QVERIFY(!childPaths(computerSection(panel)).contains(drive));
    verifyFreshSection(computerSection(panel));
#endif
}

QTEST_MAIN(tst_ComputerSection)
#include "tst_computersection.moc"
