// SPDX-License-Identifier: BSD-3-Clause
// What each press emits: mouse presses on every kind of item with any button, in the untranslated
// labels whatever the language, keys that open or only move, and the close button.

#include "FileSystemView.h"
#include "ShownPanel.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace {

// The item that ends the tree as shown: the last child of the last expanded item, downwards.
QTreeWidgetItem *lastShownItem(const QTreeWidget &tree)
{
    QTreeWidgetItem *item = tree.topLevelItem(tree.topLevelItemCount() - 1);
    while (item && item->isExpanded() && item->childCount() > 0)
        item = item->child(item->childCount() - 1);
    return item;
}

} // namespace

class tst_PanelPresses : public QObject
{
    Q_OBJECT

private slots:
    // Mouse
    void pressEmitsPathOfRecord_data();
    void pressEmitsPathOfRecord();
    void pressWithAnyButton_data();
    void pressWithAnyButton();
    void pressesAreNeverFiltered();
    void hostMayDeleteThePanelOnAPress();

    // Keys
    void openKeysEmitOncePerPress_data();
    void openKeysEmitOncePerPress();

    // Close button
    void closeButtonEmitsOncePerClick();
};

void tst_PanelPresses::pressEmitsPathOfRecord_data()
{
    QTest::addColumn<QString>("language"); // of the translator installed; none when empty
    QTest::addColumn<QStringList>("texts"); // as shown, down to the pressed item
    QTest::addColumn<QString>("expected");

    const QString drive = QDir::drives().value(0).absolutePath();
    QTest::newRow("Favorites section") << QString() << QStringList{SectionLabel::favorites} << SectionLabel::favorites;
    QTest::newRow("Desktop section") << QString() << QStringList{SectionLabel::desktop} << QStringLiteral("{desktop}");
    QTest::newRow("This Computer section") << QString() << QStringList{SectionLabel::computer} << SectionLabel::computer;
    QTest::newRow("drive") << QString() << QStringList{SectionLabel::computer, drive} << drive;
    QTest::newRow("favorite") << QString() << QStringList{SectionLabel::favorites, QStringLiteral("Chosen")}
                              << QStringLiteral("{root}/elsewhere/Chosen");
    QTest::newRow("folder under a favorite") << QString()
        << QStringList{SectionLabel::favorites, QStringLiteral("Chosen"), QStringLiteral("below")}
        << QStringLiteral("{root}/elsewhere/Chosen/below");
    QTest::newRow("desktop folder") << QString() << QStringList{SectionLabel::desktop, QStringLiteral("Alpha")}
                                    << QStringLiteral("{desktop}/Alpha");
    QTest::newRow("nested folder") << QString()
        << QStringList{SectionLabel::desktop, QStringLiteral("Alpha"), QStringLiteral("inner")}
        << QStringLiteral("{desktop}/Alpha/inner");
    // Translated labels are shown; the untranslated ones are emitted.
    QTest::newRow("de: Favorites") << "de" << QStringList{"Favoriten"} << SectionLabel::favorites;
    QTest::newRow("de: Desktop") << "de" << QStringList{"Schreibtisch"} << "{desktop}";
    QTest::newRow("de: This Computer") << "de" << QStringList{"Dieser Computer"} << SectionLabel::computer;
    QTest::newRow("de: drive") << "de" << QStringList{"Dieser Computer", drive} << drive;
    QTest::newRow("fr: Favorites") << "fr" << QStringList{"Favoris"} << SectionLabel::favorites;
    QTest::newRow("fr: Desktop") << "fr" << QStringList{"Bureau"} << "{desktop}";
    QTest::newRow("fr: This Computer") << "fr" << QStringList{"Ce PC"} << SectionLabel::computer;
}

void tst_PanelPresses::pressEmitsPathOfRecord()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    QFETCH(QString, expected);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Alpha/inner"), QStringLiteral("beta")}));
    QVERIFY(makeFolders(env.root(), {QStringLiteral("elsewhere/Chosen/below")}));
    expected = env.expanded(expected);
    std::optional<ScopedTranslator> translator;
    if (!language.isEmpty()) {
        translator.emplace(language);
        QVERIFY(translator->isLoaded());
    }

    FileSystemView panel;
    TestFileView fileView;
    panel.BindingConnectionsWithWidget(&fileView);
    addFavorite(fileView, QDir(env.root()).filePath(QStringLiteral("elsewhere/Chosen")));
    panel.resize(400, 2000);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QTreeWidgetItem *item = itemByTexts(panel, texts);
    QVERIFY2(item, qPrintable(texts.join(QLatin1Char('>'))));
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    QVERIFY(pressItem(item));
    QCOMPARE(spiedTexts(spy), QStringList({expected}));
    QCOMPARE(fileView.opened, QStringList({expected}));
}

void tst_PanelPresses::pressWithAnyButton_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void tst_PanelPresses::pressWithAnyButton()
{
    QFETCH(int, button);
    TestEnvironment env;
    ShownPanel panel;
    QVERIFY(panel.isReady());
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    QVERIFY(pressItem(computerSection(panel), Qt::MouseButton(button)));
    QCOMPARE(spiedTexts(spy), QStringList({SectionLabel::computer}));
}

void tst_PanelPresses::pressesAreNeverFiltered()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Gone")}));
    ShownPanel panel;
    QVERIFY(panel.isReady());
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    QTreeWidgetItem *gone = childByText(desktopSection(panel), QStringLiteral("Gone"));
    QVERIFY(gone);
    const QString path = QDir(env.desktopPath()).filePath(QStringLiteral("Gone"));

    QVERIFY(pressItem(gone));
    QVERIFY(pressItem(gone));
    QCOMPARE(treeOf(panel)->currentItem(), gone);
    // Already current, and no longer on disk: it still emits.
    QVERIFY(QDir(path).removeRecursively());
    QVERIFY(pressItem(gone));
    QCOMPARE(spiedTexts(spy), QStringList({path, path, path}));
}

void tst_PanelPresses::hostMayDeleteThePanelOnAPress()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Alpha/inner")}));
    auto *panel = new FileSystemView;
    QPointer<FileSystemView> alive(panel);
    // The press lists the pressed folder again after its emission, unless the host's slot
    // deleted the panel. (Qt's own press handling does not survive that: it is called as the
    // tree's signal would call it.)
    connect(panel, &FileSystemView::sglOpenFileDirectory, this, [&alive] { delete alive.data(); });
    QTreeWidgetItem *alpha = childByText(desktopSection(*panel), QStringLiteral("Alpha"));
    QVERIFY(QMetaObject::invokeMethod(panel, "slotItemPressed", Q_ARG(QTreeWidgetItem *, alpha), Q_ARG(int, 0)));
    QVERIFY(alive.isNull());
}

void tst_PanelPresses::openKeysEmitOncePerPress_data()
{
    QTest::addColumn<QString>("input"); // a key, or "double click"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("opened");    // emissions of the current item's path beyond its presses
    QTest::addColumn<QStringList>("current"); // the texts down to the current item after it; none: the last item shown
    QTest::addColumn<bool>("expanded");  // whether Alpha, current before, is expanded after it

    const QStringList alpha{SectionLabel::desktop, QStringLiteral("Alpha")};
    const QStringList beta{SectionLabel::desktop, QStringLiteral("beta")};
    const QStringList lastShown;
    QTest::newRow("Return") << "key" << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << alpha << false;
    QTest::newRow("Enter") << "key" << int(Qt::Key_Enter) << int(Qt::NoModifier) << 1 << alpha << false;
    QTest::newRow("keypad Enter") << "key" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << alpha << false;
    QTest::newRow("Return held down") << "held" << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << alpha << false;
    QTest::newRow("Down moves, opens nothing") << "key" << int(Qt::Key_Down) << int(Qt::NoModifier) << 0 << beta << false;
    QTest::newRow("Right expands, opens nothing") << "key" << int(Qt::Key_Right) << int(Qt::NoModifier) << 0 << alpha << true;
    QTest::newRow("End moves, opens nothing") << "key" << int(Qt::Key_End) << int(Qt::NoModifier) << 0 << lastShown << false;
    QTest::newRow("Home moves, opens nothing") << "key" << int(Qt::Key_Home) << int(Qt::NoModifier) << 0
                                               << QStringList{SectionLabel::favorites} << false;
    QTest::newRow("Space") << "key" << int(Qt::Key_Space) << int(Qt::NoModifier) << 0 << alpha << false;
    QTest::newRow("double click") << "double click" << 0 << 0 << 0 << alpha << false;
}

void tst_PanelPresses::openKeysEmitOncePerPress()
{
    QFETCH(QString, input);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, opened);
    QFETCH(QStringList, current);
    QFETCH(bool, expanded);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Alpha/inner"), QStringLiteral("beta")}));
    TestFileView fileView;
    ShownPanel panel(fileView);
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    QTreeWidgetItem *alpha = childByText(desktopSection(panel), QStringLiteral("Alpha"));
    panel.setCurrent(alpha);
    QVERIFY(QTest::qWaitFor([tree] { return tree->hasFocus(); }));
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    QSignalSpy presses(tree, &QTreeWidget::itemPressed);

    const auto keyModifiers = Qt::KeyboardModifiers(modifiers);
    if (input == QLatin1String("double click")) {
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(alpha).center());
    } else if (input == QLatin1String("held")) {
        QTest::keyPress(tree, Qt::Key(key), keyModifiers);
        QKeyEvent repeated(QEvent::KeyPress, key, keyModifiers, QString(), true);
        QApplication::sendEvent(tree, &repeated);
        QTest::keyRelease(tree, Qt::Key(key), keyModifiers);
    } else {
        QTest::keyClick(tree, Qt::Key(key), keyModifiers);
    }

    // Qt may deliver the second press of a double click as the double click itself.
    if (input == QLatin1String("double click"))
        QVERIFY(presses.count() >= 1);
    else
        QCOMPARE(presses.count(), 0);
    QStringList expected;
    for (int i = 0; i < opened + presses.count(); ++i)
        expected.append(QDir(env.desktopPath()).filePath(QStringLiteral("Alpha")));
    QCOMPARE(spiedTexts(spy), expected);
    QCOMPARE(fileView.opened, spiedTexts(spy));
    QCOMPARE(tree->currentItem(), current.isEmpty() ? lastShownItem(*tree) : itemByTexts(panel, current));
    QCOMPARE(alpha->isExpanded(), expanded);
}

void tst_PanelPresses::closeButtonEmitsOncePerClick()
{
    TestEnvironment env;
    FileSystemView panel;
    TestMainWindow mainWindow;
    panel.ConnectWithMainWindow(&mainWindow);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy spy(&panel, &FileSystemView::sglSwitchToPreviousView);
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);

    QPushButton *button = closeButtonOf(panel);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(mainWindow.switches, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(mainWindow.switches, 3);
    // A press without release is no click.
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(spy.count(), 3);
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(spy.count(), 4);
    QCOMPARE(opened.count(), 0);
}

QTEST_MAIN(tst_PanelPresses)
#include "tst_panel_presses.moc"
