// SPDX-License-Identifier: BSD-3-Clause
// The host wiring: BindingConnectionsWithWidget and ConnectWithMainWindow, once or more, with
// hosts that lack the members or go away.

#include "FileSystemView.h"
#include "ShownPanel.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

class tst_PanelWiring : public QObject
{
    Q_OBJECT

private slots:
    void wiringDeliversOncePerConnection_data();
    void wiringDeliversOncePerConnection();
    void twoFileViewsBothReceive();
    void pressBeforeWiringIsNotReplayed();
    void hostWithoutMembersLeavesPanelWorking_data();
    void hostWithoutMembersLeavesPanelWorking();
    void destroyedHostLeavesPanelWorking();
};

void tst_PanelWiring::wiringDeliversOncePerConnection_data()
{
    QTest::addColumn<int>("connections");
    QTest::newRow("wired once") << 1;
    QTest::newRow("wired twice") << 2;
}

void tst_PanelWiring::wiringDeliversOncePerConnection()
{
    QFETCH(int, connections);
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {QStringLiteral("chosen")}));
    FileSystemView panel;
    TestFileView fileView;
    TestMainWindow mainWindow;
    for (int i = 0; i < connections; ++i) {
        panel.BindingConnectionsWithWidget(&fileView);
        panel.ConnectWithMainWindow(&mainWindow);
    }
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QVERIFY(pressItem(desktopSection(panel)));
    // Direct delivery: the host's slots have run when the press returns.
    QStringList expected;
    for (int i = 0; i < connections; ++i)
        expected.append(env.desktopPath());
    QCOMPARE(fileView.opened, expected);

    // A second delivery finds the folder listed and changes nothing.
    const QString chosen = QDir(env.root()).filePath(QStringLiteral("chosen"));
    addFavorite(fileView, chosen);
    QCOMPARE(childPaths(favoritesSection(panel)), QStringList({chosen}));
    QVERIFY(QFileInfo::exists(env.favoritesFile()));

    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    QCOMPARE(mainWindow.switches, connections);
    QCOMPARE(fileView.opened.size(), connections);
}

void tst_PanelWiring::twoFileViewsBothReceive()
{
    TestEnvironment env;
    FileSystemView panel;
    TestFileView first;
    TestFileView second;
    panel.BindingConnectionsWithWidget(&first);
    panel.BindingConnectionsWithWidget(&second);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QVERIFY(pressItem(computerSection(panel)));
    QCOMPARE(first.opened, QStringList({SectionLabel::computer}));
    QCOMPARE(second.opened, QStringList({SectionLabel::computer}));
}

void tst_PanelWiring::pressBeforeWiringIsNotReplayed()
{
    TestEnvironment env;
    ShownPanel panel;
    QVERIFY(panel.isReady());
    TestFileView fileView;
    TestMainWindow mainWindow;

    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    QVERIFY(pressItem(desktopSection(panel)));
    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);

    panel.BindingConnectionsWithWidget(&fileView);
    panel.ConnectWithMainWindow(&mainWindow);
    QCoreApplication::processEvents();
    QVERIFY(fileView.opened.isEmpty());
    QCOMPARE(mainWindow.switches, 0);

    QVERIFY(pressItem(favoritesSection(panel)));
    QCOMPARE(fileView.opened, QStringList({SectionLabel::favorites}));
}

void tst_PanelWiring::hostWithoutMembersLeavesPanelWorking_data()
{
    QTest::addColumn<QString>("host");
    // Qt names the panel in a report line of its own after each failure it sees an object for.
    QTest::addColumn<int>("nameLines");
    QTest::newRow("plain widget") << QStringLiteral("plain") << 3;
    QTest::newRow("null") << QStringLiteral("null") << 0;
    QTest::newRow("main window given as file view") << QStringLiteral("swapped") << 3;
}

void tst_PanelWiring::hostWithoutMembersLeavesPanelWorking()
{
    QFETCH(QString, host);
    QFETCH(int, nameLines);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Alpha/inner/deeper")}));
    FileSystemView panel;
    QWidget plain;
    TestFileView fileView;
    TestMainWindow mainWindow;
    // Qt reports each of the three failed connections itself; the panel says nothing more.
    const QRegularExpression failedConnection(QStringLiteral("^QObject::connect: (No such (signal|slot)|Cannot connect)"));
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, failedConnection);
    const QRegularExpression panelNamed(QStringLiteral("^QObject::connect:  \\((sender|receiver) name: +'FileSystemView'\\)$"));
    for (int i = 0; i < nameLines; ++i)
        QTest::ignoreMessage(QtWarningMsg, panelNamed);
    if (host == QLatin1String("plain")) {
        panel.BindingConnectionsWithWidget(&plain);
        panel.ConnectWithMainWindow(&plain);
    } else if (host == QLatin1String("null")) {
        panel.BindingConnectionsWithWidget(nullptr);
        panel.ConnectWithMainWindow(nullptr);
    } else {
        panel.BindingConnectionsWithWidget(&mainWindow);
        panel.ConnectWithMainWindow(&fileView);
    }

    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);
    QSignalSpy switched(&panel, &FileSystemView::sglSwitchToPreviousView);
    QTreeWidgetItem *alpha = childByText(desktopSection(panel), QStringLiteral("Alpha"));
    QVERIFY(alpha);
    QVERIFY(pressItem(alpha));
    QCOMPARE(spiedTexts(opened), QStringList({QDir(env.desktopPath()).filePath(QStringLiteral("Alpha"))}));
    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    QCOMPARE(switched.count(), 1);
    alpha->setExpanded(true);
    QCOMPARE(childTexts(alpha->child(0)), QStringList({QStringLiteral("deeper")}));
    QVERIFY(fileView.opened.isEmpty());
    QCOMPARE(mainWindow.switches, 0);
}

void tst_PanelWiring::destroyedHostLeavesPanelWorking()
{
    TestEnvironment env;
    FileSystemView panel;
    auto fileView = std::make_unique<TestFileView>();
    auto mainWindow = std::make_unique<TestMainWindow>();
    panel.BindingConnectionsWithWidget(fileView.get());
    panel.ConnectWithMainWindow(mainWindow.get());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(pressItem(desktopSection(panel)));
    QCOMPARE(fileView->opened.size(), 1);

    fileView.reset();
    mainWindow.reset();
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);
    QSignalSpy switched(&panel, &FileSystemView::sglSwitchToPreviousView);
    QVERIFY(pressItem(desktopSection(panel)));
    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(switched.count(), 1);
}

QTEST_MAIN(tst_PanelWiring)
#include "tst_panel_wiring.moc"
