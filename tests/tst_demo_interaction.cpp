// SPDX-License-Identifier: BSD-3-Clause
#include "TestSupport.h"

#include "DemoResources.h"
#include "FileView.h"
#include "FolderModel.h"
#include "MainWindow.h"
#include "Translations.h"
#include "Unprivileged.h"

#include <FileSystemView.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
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
    void contextMenuAddsTheFolderUnderThePointer_data();
    void contextMenuAddsTheFolderUnderThePointer();
    void sectionLabelsOpenNoFolder_data();
    void sectionLabelsOpenNoFolder();
    void favoritesHintSaysHowToAddOne();
    void reopenedFolderIsReadAnew();
    void unreadableFolderIsSaidSo();
    void closeButtonSwitchesBackToTheFileList();
    void nameColumnKeepsRoomForNames_data();
    void nameColumnKeepsRoomForNames();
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

// What the demo's path bar shows for path: unixText, written out, on Unix, where HOME is the
// test's home and the bar writes it "~". On Windows it writes every path whole, with
// backslashes, as Windows programs do.
QString expectedBarText(const QString &unixText, const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(unixText)
    return QDir::toNativeSeparators(path);
#else
    Q_UNUSED(path)
    return unixText;
#endif
}

// What the user types for path: from "~" on Unix, whole on Windows.
QString typedFromHome(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path);
#else
    const QString relative = QDir(QDir::homePath()).relativeFilePath(path);
    return relative.isEmpty() ? QStringLiteral("~") : QStringLiteral("~/") + relative;
#endif
}

// The names, or the paths, of the rows the file list shows.
QStringList shownRows(const QTreeView *list, bool paths = false)
{
    const auto *model = static_cast<const FolderModel *>(list->model());
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, FolderModel::NameColumn);
        rows << (paths ? model->filePath(index) : index.data().toString());
    }
    return rows;
}

QStringList shownNames(const QTreeView *list)
{
    return shownRows(list);
}

QAction *menuAction(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Opens the file list's context menu at spot in its viewport (null: on its empty part) and
// picks the entry with the text given.
void chooseFromContextMenu(QTreeView *list, const QString &text, QPoint spot = QPoint())
{
    QTimer::singleShot(0, list, [text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (QAction *action = menuAction(*menu, text)) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    QWidget *viewport = list->viewport();
    if (spot.isNull())
        spot = QPoint(10, viewport->height() - 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, spot, viewport->mapToGlobal(spot));
    QApplication::sendEvent(viewport, &event);
}

// The centre of the file list's row named name.
QPoint rowCentre(const QTreeView *list, const QString &name)
{
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
        const QModelIndex index = list->model()->index(row, 0, root);
        if (index.data().toString() == name)
            return list->visualRect(index).center();
    }
    return QPoint();
}

// Types text into the path bar and presses Return.
void enterPath(QLineEdit *pathBar, const QString &text)
{
    pathBar->clear();
    QTest::keyClicks(pathBar, text);
    QTest::keyClick(pathBar, Qt::Key_Return);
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
    QTRY_COMPARE(f.window.fileView()->currentPath(), f.env.home());

    QVERIFY(pressItem(childByText(desktopSection(f.panel()), QStringLiteral("Alpha"))));

    QTRY_COMPARE(f.window.fileView()->currentPath(), f.alphaPath());
    QCOMPARE(f.pathBar()->text(), expectedBarText(QStringLiteral("~/Desktop/Alpha"), f.alphaPath()));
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
    QVERIFY(pressItem(childByText(desktopSection(f.panel()), QStringLiteral("Alpha"))));
    QTRY_COMPARE(f.window.fileView()->currentPath(), f.alphaPath());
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
        chooseFromContextMenu(f.fileList(), action->text());
        break;
    }

    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toString(), f.alphaPath());
    // The panel saves at the end of the event loop's turn.
    QCoreApplication::processEvents();
    const QSettings stored(f.env.favoritesFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Number")).toInt(), 1);
    QCOMPARE(stored.value(QStringLiteral("Favorites1")).toString(), f.alphaPath());
    QCOMPARE(childPaths(favoritesSection(f.panel())), QStringList{f.alphaPath()});
}

void tst_DemoInteraction::pathBarOpensWhatIsTyped_data()
{
    // {sandbox} is the test's home as typed (from "~" on Unix), {home} the test's home, {root}
    // the folder that holds it, {user} Qt's home.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedPath"); // null: the drives overview
    QTest::addColumn<QString>("shown"); // the path bar's text on Unix

    QTest::newRow("path from home") << "{sandbox}/Desktop/Beta" << "{home}/Desktop/Beta" << "~/Desktop/Beta";
#ifdef Q_OS_WIN
    QTest::newRow("home itself, spaces around") << "  {sandbox}  " << "{home}" << "~";
    QTest::newRow("~ is no home folder") << "~" << "{home}" << "~";
#else
    QTest::newRow("home itself, spaces around") << "  ~  " << "{user}" << "~";
#endif
    QTest::newRow("missing folder keeps the view") << "{sandbox}/Desktop/Gamma" << "{home}" << "~";
    QTest::newRow("file keeps the view") << "{sandbox}/Desktop/readme.txt" << "{home}" << "~";
    QTest::newRow("This Computer") << "This Computer" << QString() << "This Computer";
    // Relative to the folder shown, which is the test's home here.
    QTest::newRow("relative path") << "Desktop/Beta" << "{home}/Desktop/Beta" << "~/Desktop/Beta";
    QTest::newRow("dot segments and a trailing slash") << "./Desktop/Alpha/../Beta/" << "{home}/Desktop/Beta"
                                                       << "~/Desktop/Beta";
    QTest::newRow("parent folder") << ".." << "{root}" << "{root}";
}

void tst_DemoInteraction::pathBarOpensWhatIsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, expectedPath);
    QFETCH(QString, shown);
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(makeFile(f.env.desktopPath() + QStringLiteral("/readme.txt")));
    // A decoy: the program's working folder holds the same relative paths.
    QVERIFY(makeFolders(f.env.root(), {"decoy/cwd/Desktop/Beta", "decoy/cwd/Desktop/Alpha"}));
    const ScopedCurrentDir cwd(f.env.root() + QStringLiteral("/decoy/cwd"));
    QVERIFY(cwd.isValid());
    QVERIFY(showWindow(f.window));
    typed.replace(QLatin1String("{sandbox}"), typedFromHome(f.env.home()));
    if (!expectedPath.isNull()) {
        expectedPath = f.env.expanded(expectedPath).replace(QLatin1String("{user}"), QDir::homePath());
        shown = expectedBarText(f.env.expanded(shown), expectedPath);
    }

    enterPath(f.pathBar(), typed);

    QTRY_COMPARE(f.window.fileView()->currentPath(), expectedPath);
    QTRY_COMPARE(f.pathBar()->text(), shown);
    QVERIFY(!QApplication::activeModalWidget());

    // What it adds to Favorites is the clean path of what it shows.
    if (expectedPath.isEmpty())
        return;
    QSignalSpy added(f.window.fileView(), &FileView::sglAddFavoritesItem);
    f.window.fileView()->addFavoritesAction()->trigger();
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toString(), expectedPath);
}

void tst_DemoInteraction::contextMenuAddsTheFolderUnderThePointer_data()
{
    QTest::addColumn<QString>("row"); // the row the menu is opened on
    QTest::addColumn<QString>("added"); // relative to the Desktop

    QTest::newRow("folder row") << "inner" << "Alpha/inner";
    QTest::newRow("file row: the folder shown") << "notes.txt" << "Alpha";
    QTest::newRow("no row: the folder shown") << QString() << "Alpha";
}

void tst_DemoInteraction::contextMenuAddsTheFolderUnderThePointer()
{
    QFETCH(QString, row);
    QFETCH(QString, added);
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(makeFile(f.alphaPath() + QStringLiteral("/notes.txt")));
    QVERIFY(showWindow(f.window));
    QVERIFY(pressItem(childByText(desktopSection(f.panel()), QStringLiteral("Alpha"))));
    QTRY_COMPARE(shownNames(f.fileList()), QStringList({"inner", "notes.txt"}));
    const QPoint spot = row.isEmpty() ? QPoint() : rowCentre(f.fileList(), row);
    QVERIFY(row.isEmpty() || !spot.isNull());
    QSignalSpy emitted(f.window.fileView(), &FileView::sglAddFavoritesItem);

    chooseFromContextMenu(f.fileList(), f.window.fileView()->addFavoritesAction()->text(), spot);

    const QString path = f.env.desktopPath() + QLatin1Char('/') + added;
    QCOMPARE(emitted.count(), 1);
    QCOMPARE(emitted.first().first().toString(), path);
    QCOMPARE(childPaths(favoritesSection(f.panel())), QStringList{path});
    QTRY_COMPARE(f.window.fileView()->currentPath(), f.alphaPath());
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

    QVERIFY(pressItem(treeOf(f.panel())->topLevelItem(section)));

    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!f.window.statusBar()->currentMessage().isEmpty());
    QCOMPARE(f.window.fileView()->addFavoritesAction()->isEnabled(), !showsDrives);
    if (!showsDrives) {
        QTRY_COMPARE(f.window.fileView()->currentPath(), f.env.home());
        QCOMPARE(f.pathBar()->text(), startText);
        return;
    }
    QTRY_COMPARE(f.window.fileView()->currentPath(), QString());
    QCOMPARE(f.pathBar()->text(), QStringLiteral("This Computer"));
    // By path: a drive's name in the list is its volume label, as " (C:)" on Windows.
    QStringList drives;
    for (const QFileInfo &drive : QDir::drives())
        drives << drive.absoluteFilePath();
    QTRY_COMPARE(shownRows(f.fileList(), true), drives);
}

void tst_DemoInteraction::favoritesHintSaysHowToAddOne()
{
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(showWindow(f.window));
    QTreeWidgetItem *favorites = favoritesSection(f.panel());
    QCOMPARE(favorites->childCount(), 0);
    QVERIFY(pressItem(favorites));
    const QString emptyHint = f.window.statusBar()->currentMessage();
    QVERIFY2(emptyHint.contains(f.window.fileView()->addFavoritesAction()->text()), qPrintable(emptyHint));
    QVERIFY(!emptyHint.contains(QStringLiteral("listed below")));

    f.window.fileView()->addFavoritesAction()->trigger();
    QCOMPARE(favorites->childCount(), 1);
    QVERIFY(pressItem(favorites));
    QCOMPARE(f.window.statusBar()->currentMessage(),
             QStringLiteral("Favorites: press one of the folders listed below it."));
}

void tst_DemoInteraction::reopenedFolderIsReadAnew()
{
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(showWindow(f.window));
    QVERIFY(makeFile(f.alphaPath() + QStringLiteral("/old.txt")));
    enterPath(f.pathBar(), f.alphaPath());
    QTRY_COMPARE(shownNames(f.fileList()), QStringList({"inner", "old.txt"}));

    QVERIFY(QDir(f.alphaPath()).removeRecursively());
    QVERIFY(makeFolders(f.alphaPath(), {"fresh"}));
    enterPath(f.pathBar(), f.alphaPath());
    QTRY_COMPARE(shownNames(f.fileList()), QStringList({"fresh"}));

    // Made after the folder was made again; opening it once more shows it.
    QVERIFY(makeFile(f.alphaPath() + QStringLiteral("/new.txt")));
    QVERIFY(pressItem(childByText(desktopSection(f.panel()), QStringLiteral("Alpha"))));
    QTRY_COMPARE(f.window.fileView()->currentPath(), f.alphaPath());
    QTRY_COMPARE(shownNames(f.fileList()), QStringList({"fresh", "new.txt"}));
    QTRY_COMPARE(f.window.statusBar()->currentMessage(), QStringLiteral("1 folder, 1 file"));
}

void tst_DemoInteraction::unreadableFolderIsSaidSo()
{
#ifdef Q_OS_WIN
    QSKIP("A folder is made unreadable through POSIX permission bits, which Windows does not have.");
#endif
    FSV_RUN_WITH_FILE_PERMISSIONS();
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    QVERIFY(showWindow(f.window));
    const QString closed = f.env.desktopPath() + QStringLiteral("/Beta");
    QVERIFY(QFile::setPermissions(closed, QFileDevice::Permissions()));
    const auto restore = qScopeGuard([&] { QFile::setPermissions(closed, QFileDevice::ReadOwner
                                                                 | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });

    QVERIFY(pressItem(childByText(desktopSection(f.panel()), QStringLiteral("Beta"))));

    QTRY_COMPARE(f.window.fileView()->currentPath(), closed);
    QTRY_COMPARE(f.window.statusBar()->currentMessage(),
             QStringLiteral("\"%1\" cannot be read.").arg(QDir::toNativeSeparators(closed)));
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

void tst_DemoInteraction::nameColumnKeepsRoomForNames_data()
{
    QTest::addColumn<QSize>("size");
    // Fonts larger than the window's size expects, as at 200 % where nothing scales the window.
    QTest::addColumn<qreal>("fontScale");

    QTest::newRow("default window") << QSize(960, 600) << 1.0;
    QTest::newRow("narrow window") << QSize(420, 400) << 1.0;
    QTest::newRow("fonts twice as large") << QSize(960, 600) << 2.0;
    QTest::newRow("narrow window, fonts twice as large") << QSize(420, 400) << 2.0;
}

// The other columns never squeeze the names down to "…": the Name column stays first and wide
// enough for a long name, and the list scrolls sideways when the window is too narrow for all.
void tst_DemoInteraction::nameColumnKeepsRoomForNames()
{
    QFETCH(QSize, size);
    QFETCH(qreal, fontScale);
    const QFont font = QApplication::font();
    QVERIFY(font.pointSizeF() > 0);
    const auto restoreFont = qScopeGuard([font] { QApplication::setFont(font); });
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * fontScale);
    QApplication::setFont(scaled);
    Fixture f;
    QVERIFY(f.env.isValid() && f.folders);
    const QString name = QStringLiteral("Quarterly report");
    QVERIFY(makeFolders(f.env.desktopPath(), {name}));
    f.window.resize(size);
    QVERIFY(showWindow(f.window));

    enterPath(f.pathBar(), f.env.desktopPath());

    QTreeView *list = f.fileList();
    QTRY_VERIFY(shownNames(list).contains(name));
    const int needed = list->fontMetrics().horizontalAdvance(name) + list->iconSize().width();
    QVERIFY2(list->columnWidth(0) >= needed,
             qPrintable(QStringLiteral("the Name column is %1 px wide, the name needs %2 px")
                        .arg(list->columnWidth(0)).arg(needed)));
    QCOMPARE(list->header()->sectionViewportPosition(0), 0);
    // A wide window gives it back to the stretch of the column.
    f.window.resize(2000, 600);
    QTRY_COMPARE(list->header()->sectionResizeMode(0), QHeaderView::Stretch);
}

QTEST_MAIN(tst_DemoInteraction)
#include "tst_demo_interaction.moc"
