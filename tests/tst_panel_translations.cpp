// SPDX-License-Identifier: BSD-3-Clause
// The panel's translations: the real .qm files, tr() in the context "FileSystemView", and the
// texts a translator installed first gives. The untranslated labels that presses emit whatever
// the language are rows of the presses' table.

#include "FavoritesMenu.h"
#include "FileSystemView.h"
#include "ShownPanel.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

namespace {

// The texts of the favorites' context menu, which the panel makes once, with its tree.
// The texts of the tree's context menus: a favorite's, then any other folder's.
QStringList menuTexts(const FileSystemView &panel)
{
    QStringList texts;
    const QList<QMenu *> menus = treeOf(panel)->findChildren<QMenu *>();
    for (const QMenu *menu : menus)
        texts += actionTexts(menu);
    return texts;
}

} // namespace

class tst_PanelTranslations : public QObject
{
    Q_OBJECT

private slots:
    void realQmFilesInContextFileSystemView_data();
    void realQmFilesInContextFileSystemView();
    void trAndTrUtf8TranslateInContext();
    void translatedTexts_data();
    void translatedTexts();
    void translatorInstalledLaterChangesNothing();
};

void tst_PanelTranslations::realQmFilesInContextFileSystemView_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("desktop");
    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Schreibtisch");
    QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("Bureau");
}

void tst_PanelTranslations::realQmFilesInContextFileSystemView()
{
    QFETCH(QString, language);
    QFETCH(QString, desktop);
    const QFileInfo file(qmFile(language));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY(file.size() > 0);
    QTranslator translator;
    QVERIFY(translator.load(file.filePath()));
    QVERIFY(!translator.isEmpty());
    QCOMPARE(translator.language(), language);
    QCOMPARE(translator.translate("FileSystemView", "Desktop"), desktop);
    QCOMPARE(translator.translate("SomeOtherContext", "Desktop"), QString());
}

void tst_PanelTranslations::trAndTrUtf8TranslateInContext()
{
    QCOMPARE(FileSystemView::tr("Desktop"), SectionLabel::desktop);
    ScopedTranslator translator(QStringLiteral("de"));
    QVERIFY(translator.isLoaded());
    QCOMPARE(FileSystemView::tr("Desktop"), QStringLiteral("Schreibtisch"));
    QCOMPARE(FileSystemView::tr("This Computer", nullptr, -1), QStringLiteral("Dieser Computer"));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6's Q_OBJECT declares no trUtf8.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QCOMPARE(FileSystemView::trUtf8("Desktop"), QStringLiteral("Schreibtisch"));
    QCOMPARE(FileSystemView::trUtf8("Favorites", nullptr, -1), QStringLiteral("Favoriten"));
    QT_WARNING_POP
#endif
}

void tst_PanelTranslations::translatedTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("menu");
    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Formular") << QStringLiteral("\u00d7")
                        << QStringList{QStringLiteral("Favoriten"), QStringLiteral("Schreibtisch"),
                                       QStringLiteral("Dieser Computer")}
                        << QStringList{QStringLiteral("Aus Favoriten entfernen"), QStringLiteral("Nach oben"),
                                       QStringLiteral("Nach unten"), QStringLiteral("Zu Favoriten hinzuf\u00fcgen")};
    QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("Formulaire") << QStringLiteral("\u00d7")
                        << QStringList{QStringLiteral("Favoris"), QStringLiteral("Bureau"),
                                       QStringLiteral("Ce PC")}
                        << QStringList{QStringLiteral("Retirer des favoris"), QStringLiteral("Monter"),
                                       QStringLiteral("Descendre"), QStringLiteral("Ajouter aux favoris")};
}

void tst_PanelTranslations::translatedTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, menu);
    TestEnvironment env;
    ScopedTranslator translator(language);
    QVERIFY(translator.isLoaded());

    FileSystemView panel;
    TestFileView fileView;
    panel.BindingConnectionsWithWidget(&fileView);
    QCOMPARE(panel.windowTitle(), title);
    QCOMPARE(closeButtonOf(panel)->text(), button);
    QCOMPARE(sectionTexts(panel), sections);
    QCOMPARE(sectionPaths(panel), QStringList({SectionLabel::favorites, env.desktopPath(), SectionLabel::computer}));
    QCOMPARE(menuTexts(panel), menu);
}

void tst_PanelTranslations::translatorInstalledLaterChangesNothing()
{
    TestEnvironment env;
    TestFileView fileView;
    ShownPanel panel(fileView);
    QVERIFY(panel.isReady());

    ScopedTranslator translator(QStringLiteral("de"));
    QVERIFY(translator.isLoaded());
    QCoreApplication::processEvents(); // delivers the LanguageChange events
    QCOMPARE(FileSystemView::tr("Desktop"), QStringLiteral("Schreibtisch"));

    QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(closeButtonOf(panel)->text(), QStringLiteral("X"));
    QCOMPARE(sectionTexts(panel), QStringList({SectionLabel::favorites, SectionLabel::desktop, SectionLabel::computer}));
    QCOMPARE(sectionPaths(panel), QStringList({SectionLabel::favorites, env.desktopPath(), SectionLabel::computer}));
    QCOMPARE(menuTexts(panel),
             QStringList({MenuText::remove, MenuText::moveUp, MenuText::moveDown, MenuText::add}));
    QVERIFY(pressItem(favoritesSection(panel)));
    QVERIFY(pressItem(computerSection(panel)));
    QCOMPARE(fileView.opened, QStringList({SectionLabel::favorites, SectionLabel::computer}));
}

QTEST_MAIN(tst_PanelTranslations)
#include "tst_panel_translations.moc"
