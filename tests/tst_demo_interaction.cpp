#include "TestSupport.h"

#include "DemoResources.h"
#include "FileView.h"
#include "MainWindow.h"
#include "Translations.h"

#include <FileSystemView.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

// The demo window driven as a user drives it: presses in the panel, toolbar,
// shortcut and context menu, and the panel's close button.
class tst_DemoInteraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pressedFolderIsShown();
    void addShownFolderToFavorites_data();
    void addShownFolderToFavorites();
    void pathBarOpensWhatIsTyped_data();
    void pathBarOpensWhatIsTyped();
    void sectionLabelsOpenNoFolder_data();
    void sectionLabelsOpenNoFolder();
    void closeButtonSwitchesBackToTheFileList();
};

namespace {

enum class Trigger { ToolBarButton, Shortcut, ContextMenu };

// A window over a small desktop: Alpha (holding inner) and Beta.
struct Fixture
{
    TestEnvironment env;
    bool folders = makeFolders(env.desktopPath(), {"Alpha/inner", "Beta"});
    MainWindow window{env.home()};

    QString alphaPath() const { return env.desktopPath() + QStringLiteral("/Alpha"); }
    FileSystemView &panel() const { return *window.panel(); }
    QTreeView *fileList() const { return window.fileView()->findChild<QTreeView *>(QStringLiteral("fileList")); }
    QLineEdit *pathBar() const { return window.fileView()->findChild<QLineEdit *>(QStringLiteral("pathBar")); }
};

bool showWindow(MainWindow &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

void pressItem(const FileSystemView &panel, QTreeWidgetItem *item)
{
    QTreeWidget *tree = treeOf(panel);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The demo's path bar writes Qt's home folder as "~". That is HOME on Unix, which the test's
// environment moves, but the user's profile on Windows, which it cannot move: there the sandbox
// lies below it (or outside it), and the expectations are made relative to it.
QString barText(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QStringLiteral("~") + path.mid(home.size()));
    return QDir::toNativeSeparators(path);
}

// What the user types for path, from "~".
QString typedFromHome(const QString &path)
{
    const QString relative = QDir(QDir::homePath()).relativeFilePath(path);
    return relative.isEmpty() ? QStringLiteral("~") : QStringLiteral("~/") + relative;
}

// The rows the file list shows, as the model's fileName or filePath gives them.
QStringList shownRows(const QTreeView *list, QString (QFileSystemModel::*text)(const QModelIndex &) const)
{
    const auto *model = static_cast<const QFileSystemModel *>(list->model());
    QStringList rows;
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
        rows << (model->*text)(model->index(row, 0, list->rootIndex()));
    return rows;
}

QStringList shownNames(const QTreeView *list)
{
    return shownRows(list, &QFileSystemModel::fileName);
}

// Opens the file list's context menu on its empty part and picks the entry of action.
void chooseFromContextMenu(QTreeView *list, QAction *action)
{
    QTimer::singleShot(0, list, [action] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (menu->actions().contains(action)) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    QWidget *viewport = list->viewport();
    const QPoint emptySpot(10, viewport->height() - 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, emptySpot, viewport->mapToGlobal(emptySpot));
    QApplication::sendEvent(viewport, &event);
}

} // namespace

Q_DECLARE_METATYPE(Trigger)

void tst_DemoInteraction::initTestCase()
{
    initDemoResources();
    // A locale without a translation still gets the English plural forms.
    installTranslations(*qApp, QLocale::c());
}

void tst_DemoInteraction::pressedFolderIsShown()
{
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(showWindow(f.window));
    QCOMPARE(f.window.fileView()->currentPath(), f.env.home());

    pressItem(f.panel(), childByText(desktopSection(f.panel()), QStringLiteral("Alpha")));

    QCOMPARE(f.window.fileView()->currentPath(), f.alphaPath());
    QCOMPARE(f.pathBar()->text(), barText(f.alphaPath()));
    QTRY_COMPARE(shownNames(f.fileList()), QStringList{QStringLiteral("inner")});
    QTRY_COMPARE(f.window.statusBar()->currentMessage(), QStringLiteral("1 folder, 0 files"));
    QVERIFY(f.window.windowTitle().startsWith(QStringLiteral("Alpha")));
}

void tst_DemoInteraction::addShownFolderToFavorites_data()
{
    QTest::addColumn<Trigger>("trigger");

    QTest::newRow("toolbar button") << Trigger::ToolBarButton;
    QTest::newRow("keyboard shortcut") << Trigger::Shortcut;
    QTest::newRow("context menu") << Trigger::ContextMenu;
}

void tst_DemoInteraction::addShownFolderToFavorites()
{
    QFETCH(Trigger, trigger);
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(showWindow(f.window));
    pressItem(f.panel(), childByText(desktopSection(f.panel()), QStringLiteral("Alpha")));
    QCOMPARE(f.window.fileView()->currentPath(), f.alphaPath());
    QSignalSpy added(f.window.fileView(), &FileView::sglAddFavoritesItem);
    QAction *action = f.window.fileView()->addFavoritesAction();

    switch (trigger) {
    case Trigger::ToolBarButton:
        QTest::mouseClick(f.window.findChild<QToolBar *>(QStringLiteral("mainToolBar"))->widgetForAction(action),
                          Qt::LeftButton);
        break;
    case Trigger::Shortcut:
        QTest::keySequence(&f.window, action->shortcut());
        break;
    case Trigger::ContextMenu:
        chooseFromContextMenu(f.fileList(), action);
        break;
    }

    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toString(), f.alphaPath());
    const QSettings stored(f.env.favoritesFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Number")).toInt(), 1);
    QCOMPARE(stored.value(QStringLiteral("Favorites1")).toString(), f.alphaPath());
    QCOMPARE(childPaths(favoritesSection(f.panel())), QStringList{f.alphaPath()});
}

void tst_DemoInteraction::pathBarOpensWhatIsTyped_data()
{
    // {sandbox} is the test's home as typed from "~", {home} the test's home, {user} Qt's home.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedPath"); // null: the drives overview

    QTest::newRow("path from home") << "{sandbox}/Desktop/Beta" << "{home}/Desktop/Beta";
    QTest::newRow("home itself, spaces around") << "  ~  " << "{user}";
    QTest::newRow("missing folder keeps the view") << "{sandbox}/Desktop/Gamma" << "{home}";
    QTest::newRow("file keeps the view") << "{sandbox}/Desktop/readme.txt" << "{home}";
    QTest::newRow("This Computer") << "This Computer" << QString();
}

void tst_DemoInteraction::pathBarOpensWhatIsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, expectedPath);
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(makeFile(f.env.desktopPath() + QStringLiteral("/readme.txt")));
    QVERIFY(showWindow(f.window));
    typed.replace(QLatin1String("{sandbox}"), typedFromHome(f.env.home()));
    if (!expectedPath.isNull()) {
        expectedPath.replace(QLatin1String("{home}"), f.env.home());
        expectedPath.replace(QLatin1String("{user}"), QDir::homePath());
    }

    f.pathBar()->clear();
    QTest::keyClicks(f.pathBar(), typed);
    QTest::keyClick(f.pathBar(), Qt::Key_Return);

    QCOMPARE(f.window.fileView()->currentPath(), expectedPath);
    QCOMPARE(f.pathBar()->text(), expectedPath.isNull() ? QStringLiteral("This Computer") : barText(expectedPath));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_DemoInteraction::sectionLabelsOpenNoFolder_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("showsDrives");

    QTest::newRow("Favorites leaves the view as it is") << 0 << false;
    QTest::newRow("This Computer shows the drives") << 2 << true;
}

void tst_DemoInteraction::sectionLabelsOpenNoFolder()
{
    QFETCH(int, section);
    QFETCH(bool, showsDrives);
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(showWindow(f.window));
    const QString startText = f.pathBar()->text();

    pressItem(f.panel(), treeOf(f.panel())->topLevelItem(section));

    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!f.window.statusBar()->currentMessage().isEmpty());
    QCOMPARE(f.window.fileView()->addFavoritesAction()->isEnabled(), !showsDrives);
    if (!showsDrives) {
        QCOMPARE(f.window.fileView()->currentPath(), f.env.home());
        QCOMPARE(f.pathBar()->text(), startText);
        return;
    }
    QCOMPARE(f.window.fileView()->currentPath(), QString());
    QCOMPARE(f.pathBar()->text(), QStringLiteral("This Computer"));
    // By path: a drive's name in the list is its volume label, as " (C:)" on Windows.
    QStringList drives;
    for (const QFileInfo &drive : QDir::drives())
        drives << drive.absoluteFilePath();
    QTRY_COMPARE(shownRows(f.fileList(), &QFileSystemModel::filePath), drives);
}

void tst_DemoInteraction::closeButtonSwitchesBackToTheFileList()
{
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(showWindow(f.window));
    QAction *panelAction = f.window.panelAction();
    QVERIFY(f.panel().isVisible());
    QVERIFY(panelAction->isChecked());
    auto *close = f.panel().findChild<QPushButton *>(QStringLiteral("pushButtonCloseDirTree"));
    QVERIFY(close);

    QTest::mouseClick(close, Qt::LeftButton);

    QVERIFY(!f.panel().isVisible());
    QVERIFY(!panelAction->isChecked());
    QVERIFY(f.window.fileView()->isVisible());

    panelAction->trigger();
    QVERIFY(f.panel().isVisible());
    QVERIFY(panelAction->isChecked());
}

QTEST_MAIN(tst_DemoInteraction)
#include "tst_demo_interaction.moc"
