// SPDX-License-Identifier: BSD-3-Clause
// Favorites by drag and drop: folders dropped onto the Favorites section or between favorites
// are added there, anything else is refused; a favorite dragged within the section moves. Drag
// events are sent to the tree as the drag manager sends them; tst_real_window drags for real.

#include "FileSystemView.h"
#include "ShownPanel.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

namespace {

// Where a drop at item goes: "upper" or "lower" half of its row.
QPoint pointIn(QTreeWidgetItem *item, const QString &half)
{
    const QRect row = item->treeWidget()->visualItemRect(item);
    return QPoint(row.center().x(), half == QLatin1String("upper") ? row.top() + 2 : row.bottom() - 2);
}

// Enters, moves to at and drops, as the drag manager does; whether the move was accepted.
bool dragAndDrop(QTreeWidget *tree, const QPoint &at, const QMimeData &data)
{
    QWidget *viewport = tree->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// Local paths become file URLs as a file manager makes them; "https:" ones are taken as they are.
std::unique_ptr<QMimeData> urlsOf(const TestEnvironment &env, const QStringList &dropped)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &entry : dropped)
        urls.append(entry.startsWith(QLatin1String("https:")) ? QUrl(entry) : QUrl::fromLocalFile(env.expanded(entry)));
    data->setUrls(urls);
    return data;
}

constexpr QSize panelSize(400, 800);

} // namespace

class tst_FavoritesDrops : public QObject
{
    Q_OBJECT

private slots:
    void dropOfFolders_data();
    void dropOfFolders();
    void dragWithinTheSectionMoves_data();
    void dragWithinTheSectionMoves();
};

void tst_FavoritesDrops::dropOfFolders_data()
{
    QTest::addColumn<QStringList>("dropped"); // local paths ({root}, {desktop} replaced), or URLs
    QTest::addColumn<QStringList>("target");  // the item, by texts, and "upper" or "lower"
    QTest::addColumn<QStringList>("shown");   // the favorites' labels afterwards; empty: refused

    const QString favorites = SectionLabel::favorites;
    const QStringList before{"A", "B"};
    const QString x = QStringLiteral("{root}/X");
    const QString y = QStringLiteral("{root}/Y");
    QTest::newRow("on the section") << QStringList{x} << QStringList{favorites, "upper"} << QStringList{"A", "B", "X"};
    QTest::newRow("upper half of the first") << QStringList{x} << QStringList{favorites, "A", "upper"}
                                             << QStringList{"X", "A", "B"};
    QTest::newRow("lower half of the first") << QStringList{x} << QStringList{favorites, "A", "lower"}
                                             << QStringList{"A", "X", "B"};
    QTest::newRow("lower half of the last") << QStringList{x} << QStringList{favorites, "B", "lower"}
                                            << QStringList{"A", "B", "X"};
    QTest::newRow("several at once") << QStringList{x, y} << QStringList{favorites, "B", "upper"}
                                     << QStringList{"A", "X", "Y", "B"};
    QTest::newRow("a favorite already") << QStringList{"{root}/B", x} << QStringList{favorites, "A", "upper"}
                                        << QStringList{"X", "A", "B"};
    QTest::newRow("a Desktop folder") << QStringList{"{desktop}/D"} << QStringList{favorites, "upper"}
                                      << QStringList{"A", "B", "D"};
    QTest::newRow("a file") << QStringList{"{root}/file.txt"} << QStringList{favorites, "upper"} << QStringList();
    QTest::newRow("a folder and a file") << QStringList{x, "{root}/file.txt"} << QStringList{favorites, "upper"}
                                         << QStringList();
    QTest::newRow("missing") << QStringList{"{root}/missing"} << QStringList{favorites, "upper"} << QStringList();
    QTest::newRow("remote") << QStringList{"https://example.com/X"} << QStringList{favorites, "upper"} << QStringList();
    QTest::newRow("onto a Desktop folder") << QStringList{x} << QStringList{"Desktop", "D", "upper"} << QStringList();
    QTest::newRow("onto a folder below a favorite") << QStringList{x} << QStringList{favorites, "A", "inner", "upper"}
                                                    << QStringList();
    QTest::newRow("onto This Computer") << QStringList{x} << QStringList{SectionLabel::computer, "upper"}
                                        << QStringList();
}

void tst_FavoritesDrops::dropOfFolders()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, target);
    QFETCH(QStringList, shown);
    TestEnvironment env;
    const QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B"});
    QVERIFY(!paths.isEmpty());
    QVERIFY(makeFolders(env.root(), {"X/sub", "Y"}));
    QVERIFY(makeFolders(env.desktopPath(), {"D"}));
    QVERIFY(makeFile(QDir(env.root()).filePath(QStringLiteral("file.txt"))));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    favoritesSection(panel)->child(0)->setExpanded(true);
    QTreeWidgetItem *item = itemByTexts(panel, target.mid(0, target.size() - 1));
    QVERIFY(item);
    const bool accepted = dragAndDrop(treeOf(panel), pointIn(item, target.last()), *urlsOf(env, dropped));
    QCOMPARE(accepted, !shown.isEmpty());
    QTreeWidgetItem *section = favoritesSection(panel);
    QCOMPARE(childTexts(section), shown.isEmpty() ? QStringList({"A", "B"}) : shown);
    if (shown.contains(QStringLiteral("X")))
        QCOMPARE(childTexts(childByText(section, QStringLiteral("X"))), QStringList({"sub"}));
    QTRY_COMPARE(storedList(env.favoritesFile()), childPaths(section));
}

void tst_FavoritesDrops::dragWithinTheSectionMoves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("onto"); // a favorite's label, or the section's
    QTest::addColumn<QString>("half");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("last before the first") << 2 << "A" << "upper" << QStringList{"C", "A", "B"};
    QTest::newRow("first after the second") << 0 << "B" << "lower" << QStringList{"B", "A", "C"};
    QTest::newRow("first onto the section") << 0 << SectionLabel::favorites << "upper" << QStringList{"B", "C", "A"};
    QTest::newRow("onto itself") << 1 << "B" << "upper" << QStringList{"A", "B", "C"};
}

// The same move as Move Up and Move Down: the same item, its branch open, current as before.
void tst_FavoritesDrops::dragWithinTheSectionMoves()
{
    QFETCH(int, from);
    QFETCH(QString, onto);
    QFETCH(QString, half);
    QFETCH(QStringList, shown);
    TestEnvironment env;
    const QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B", "C"});
    QVERIFY(!paths.isEmpty());
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    QTreeWidgetItem *section = favoritesSection(panel);
    QTreeWidgetItem *moved = section->child(from);
    moved->setExpanded(true);
    tree->setCurrentItem(moved);
    QTreeWidgetItem *target = onto == SectionLabel::favorites ? section : childByText(section, onto);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(paths.at(from))});
    data.setData(QStringLiteral("application/x-filesystemview-favorite"), paths.at(from).toUtf8());
    QVERIFY(dragAndDrop(tree, pointIn(target, half), data));
    QCOMPARE(childTexts(section), shown);
    QCOMPARE(childByText(section, moved->text(0)), moved);
    QVERIFY(moved->isExpanded());
    QCOMPARE(tree->currentItem(), moved);
    QTRY_COMPARE(storedList(env.favoritesFile()), childPaths(section));
}

QTEST_MAIN(tst_FavoritesDrops)
#include "tst_favorites_drops.moc"
