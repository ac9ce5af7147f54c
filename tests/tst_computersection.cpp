#include "FileSystemView.h"
#include "TestSupport.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

namespace {

const QString computerLabel = QStringLiteral("This Computer");
const QString root = QStringLiteral("/");
// A tick is due 1000 ms after the latest start; a coarse timer may fire up to 5 % early.
constexpr qint64 earliestTickMs = 900;
constexpr int tickTimeoutMs = 5000;
// Long enough for two ticks of a running poll.
constexpr int twoTicksMs = 2500;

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

// A freshly built section: expanded, the one drive "/" collapsed, with the root's folders
// listed below it and nothing listed below those yet.
void verifyFreshSection(const QTreeWidgetItem *section)
{
    QCOMPARE(section->toolTip(0), computerLabel);
    QVERIFY(section->isExpanded());
    QCOMPARE(childPaths(section), QStringList({root}));
    QCOMPARE(childTexts(section), QStringList({root}));

    const QTreeWidgetItem *drive = section->child(0);
    QVERIFY(!drive->isExpanded());
    const QStringList folders = listedFolderNames(root);
    QVERIFY2(!folders.isEmpty(), "the root lists no folder, so the listing goes unchecked");
    QCOMPARE(childTexts(drive), folders);
    QStringList paths;
    for (const QString &folder : folders)
        paths.append(root + folder);
    QCOMPARE(childPaths(drive), paths);
    for (int i = 0; i < drive->childCount(); ++i)
        QCOMPARE(drive->child(i)->childCount(), 0);
}

void verifySectionOrder(const FileSystemView &panel, const QString &desktopPath)
{
    const QTreeWidget *tree = treeOf(panel);
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->toolTip(0), QStringLiteral("Favorites"));
    QCOMPARE(tree->topLevelItem(1)->toolTip(0), desktopPath);
    QCOMPARE(tree->topLevelItem(2)->toolTip(0), computerLabel);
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
    void pressReportsPathOfRecord_data();
    void pressReportsPathOfRecord();
    void firstTickComesAboutOneSecondAfterStart();
    void secondStartRestartsThePeriod();
    void noTickWithoutRunningPoll_data();
    void noTickWithoutRunningPoll();
    void noRebuildWhileCountAgrees();
    void rebuildWhenCountDiffers_data();
    void rebuildWhenCountDiffers();
    void rebuildTranslatesLabelAfresh();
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

void tst_ComputerSection::pressReportsPathOfRecord_data()
{
    QTest::addColumn<bool>("onDrive");
    QTest::addColumn<QString>("expected");

    QTest::newRow("section item, untranslated label") << false << computerLabel;
    QTest::newRow("drive item") << true << root;
}

void tst_ComputerSection::pressReportsPathOfRecord()
{
    QFETCH(bool, onDrive);
    QFETCH(QString, expected);

    TestEnvironment env;
    QTranslator german;
    QVERIFY(german.load(QStringLiteral("FileSystemView_de"), QStringLiteral(FILESYSTEMVIEW_TRANSLATIONS_DIR)));
    QCoreApplication::installTranslator(&german);
    FileSystemView panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTreeWidgetItem *section = computerSection(panel);
    QCOMPARE(section->text(0), QStringLiteral("Dieser Computer"));
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);

    QVERIFY(pressItem(onDrive ? section->child(0) : section));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), expected);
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
    QVERIFY(!inserted.wait(twoTicksMs));
    QCOMPARE(computerSection(panel)->childCount(), 0);

    // The stops left the poll usable.
    panel.StartFolderChecked();
    QTRY_COMPARE_WITH_TIMEOUT(computerSection(panel)->childCount(), 1, tickTimeoutMs);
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
    QVERIFY(!removed.wait(twoTicksMs));
    QCOMPARE(computerSection(panel), section);
    QCOMPARE(section->child(0), drive);
    QVERIFY(drive->isExpanded());

    // The poll was running all along.
    const RebuildWatch watch(panel);
    breakDriveCount(section, Miscount::StrayChildAdded);
    QTRY_COMPARE_WITH_TIMEOUT(watch.rebuilds(), 1, tickTimeoutMs);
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
    QTRY_COMPARE_WITH_TIMEOUT(watch.rebuilds(), 1, tickTimeoutMs);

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
    QTRY_COMPARE_WITH_TIMEOUT(watch.rebuilds(), 2, tickTimeoutMs);
    verifySectionOrder(panel, env.desktopPath());
    if (QTest::currentTestFailed())
        return;
    verifyFreshSection(computerSection(panel));
}

void tst_ComputerSection::rebuildTranslatesLabelAfresh()
{
    TestEnvironment env;
    FileSystemView panel;
    QTranslator german;
    QVERIFY(german.load(QStringLiteral("FileSystemView_de"), QStringLiteral(FILESYSTEMVIEW_TRANSLATIONS_DIR)));
    QCoreApplication::installTranslator(&german);
    QCOMPARE(computerSection(panel)->text(0), computerLabel);

    breakDriveCount(computerSection(panel), Miscount::DriveTakenOut);
    const RebuildWatch watch(panel);
    panel.StartFolderChecked();
    QTRY_COMPARE_WITH_TIMEOUT(watch.rebuilds(), 1, tickTimeoutMs);
    QCOMPARE(computerSection(panel)->text(0), QStringLiteral("Dieser Computer"));
    QCOMPARE(computerSection(panel)->toolTip(0), computerLabel);
}

QTEST_MAIN(tst_ComputerSection)
#include "tst_computersection.moc"
