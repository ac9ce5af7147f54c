/*
 * Checks that a newly built panel, never shown, already lists the desktop's folders and, one level
 * further down, their subfolders.
 */
#include "FileSystemView.h"
#include "TestSupport.h"

#include <QTest>
#include <QTreeWidget>

class tst_Smoke : public QObject
{
    Q_OBJECT

private slots:
    void desktopListsOneLevelAhead();
};

void tst_Smoke::desktopListsOneLevelAhead()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"beta/inner", "Alpha", "gamma"}));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(desktop->toolTip(0), env.desktopPath());
    QCOMPARE(childTexts(desktop), QStringList({"Alpha", "beta", "gamma"}));
    // Index 1 is beta by sorted position, not creation order; nothing has expanded it.
    QCOMPARE(childTexts(desktop->child(1)), QStringList({"inner"}));
}

QTEST_MAIN(tst_Smoke)
#include "tst_smoke.moc"
