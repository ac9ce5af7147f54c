// SPDX-License-Identifier: BSD-3-Clause
// The panel as built: its form's objects, names, sizes and order, the tree that InitUI
// finishes, the frame and window it is, and the poll timer it holds.

#include "FileSystemView.h"
#include "FileSystemViewForm_p.h"
#include "ShownPanel.h"
#include "TestSupport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

class tst_PanelForm : public QObject
{
    Q_OBJECT

private slots:
    // Form
    void formObjectsAndNames();
    void formRecordPointsAtTheObjects();
    void formSizesMarginsAndPolicies();
    void formOrderOfItems();
    void buttonRowStaysAboveTreeAndAtTheRight();
    void treeFinishedByInitUI();

    // Frame and window
    void panelNameAndWindow();
    void panelWithParentIsNoWindow();
    void frameKeepsItsDefaults();
    void pollTimerNotRunning();
};

void tst_PanelForm::formObjectsAndNames()
{
    TestEnvironment env;
    FileSystemView panel;

    auto *verticalLayout = qobject_cast<QVBoxLayout *>(panel.layout());
    QVERIFY(verticalLayout);
    QCOMPARE(verticalLayout->objectName(), QStringLiteral("verticalLayout"));

    auto *horizontalLayout = panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    QVERIFY(horizontalLayout);
    QCOMPARE(horizontalLayout->parent(), verticalLayout);

    QPushButton *button = closeButtonOf(panel);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), &panel);
    QCOMPARE(button->text(), QStringLiteral("X"));

    QTreeWidget *tree = treeOf(panel);
    QVERIFY(tree);
    QCOMPARE(tree->parentWidget(), &panel);
    // InitUI renamed the tree: nothing is left under the form's name.
    QVERIFY(!panel.findChild<QObject *>(QStringLiteral("treeWidget")));

    // The panel's only widgets are the button and the tree.
    QCOMPARE(panel.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    QCOMPARE(panel.findChildren<QPushButton *>().size(), 1);
    QCOMPARE(panel.findChildren<QTreeWidget *>().size(), 1);
    QCOMPARE(panel.findChildren<QLayout *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    QCOMPARE(panel.layout()->findChildren<QLayout *>().size(), 1);
}

void tst_PanelForm::formRecordPointsAtTheObjects()
{
    TestEnvironment env;
    FileSystemView panel;
    const FileSystemViewForm *ui = formOf(panel);
    QVERIFY(ui);
    QCOMPARE(ui->verticalLayout, panel.layout());
    QCOMPARE(ui->horizontalLayout, panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout")));
    QVERIFY(ui->horizontalSpacer);
    QCOMPARE(ui->horizontalLayout->itemAt(0)->spacerItem(), ui->horizontalSpacer);
    QCOMPARE(ui->pushButtonCloseDirTree, closeButtonOf(panel));
    QCOMPARE(ui->treeWidget, treeOf(panel));
    // The record is five pointers and nothing else.
    QCOMPARE(sizeof(FileSystemViewForm), 5 * sizeof(void *));
}

void tst_PanelForm::formSizesMarginsAndPolicies()
{
    TestEnvironment env;
    FileSystemView panel;
    QCOMPARE(panel.size(), QSize(400, 716));

    QLayout *verticalLayout = panel.layout();
    QCOMPARE(verticalLayout->spacing(), 0);
    QCOMPARE(verticalLayout->contentsMargins(), QMargins(1, 0, 0, 0));

    auto *horizontalLayout = panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    // (-1, 0, -1, -1): the -1 sides are left at Qt's default, which is 0 for a nested layout.
    QCOMPARE(horizontalLayout->contentsMargins(), QMargins(0, 0, 0, 0));

    QSpacerItem *spacer = horizontalLayout->itemAt(0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

    // No size policy of the button or the tree is set.
    QCOMPARE(closeButtonOf(panel)->sizePolicy(), QPushButton().sizePolicy());
    QCOMPARE(treeOf(panel)->sizePolicy(), QTreeWidget().sizePolicy());
}

void tst_PanelForm::formOrderOfItems()
{
    TestEnvironment env;
    FileSystemView panel;
    auto *verticalLayout = qobject_cast<QVBoxLayout *>(panel.layout());
    auto *horizontalLayout = panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));

    QCOMPARE(verticalLayout->count(), 2);
    QCOMPARE(verticalLayout->itemAt(0)->layout(), horizontalLayout);
    QCOMPARE(verticalLayout->itemAt(1)->widget(), treeOf(panel));
    QCOMPARE(verticalLayout->stretch(0), 0);
    QCOMPARE(verticalLayout->stretch(1), 0);
    QCOMPARE(verticalLayout->itemAt(1)->alignment(), Qt::Alignment());

    QCOMPARE(horizontalLayout->count(), 2);
    QVERIFY(horizontalLayout->itemAt(0)->spacerItem());
    QCOMPARE(horizontalLayout->itemAt(1)->widget(), closeButtonOf(panel));
    QCOMPARE(horizontalLayout->stretch(1), 0);
    QCOMPARE(horizontalLayout->itemAt(1)->alignment(), Qt::Alignment());
}

void tst_PanelForm::buttonRowStaysAboveTreeAndAtTheRight()
{
    TestEnvironment env;
    ShownPanel panel;
    QVERIFY(panel.isReady());
    QPushButton *button = closeButtonOf(panel);
    QSpacerItem *spacer = formOf(panel)->horizontalSpacer;

    QVERIFY(button->geometry().bottom() < treeOf(panel)->geometry().top());
    QCOMPARE(button->geometry().right(), panel.width() - 1);
    const int buttonWidth = button->width();
    const int spacerWidth = spacer->geometry().width();

    panel.resize(800, 716);
    QTRY_COMPARE(button->geometry().right(), panel.width() - 1);
    QCOMPARE(button->width(), buttonWidth);
    QCOMPARE(spacer->geometry().width(), spacerWidth + 400);
}

void tst_PanelForm::treeFinishedByInitUI()
{
    TestEnvironment env;
    FileSystemView panel;
    QTreeWidget *tree = treeOf(panel);
    QVERIFY(tree);
    QCOMPARE(tree->objectName(), QStringLiteral("FileSystemTreeWidget"));
    QCOMPARE(tree->columnCount(), 1);
    QVERIFY(tree->headerItem());
    QCOMPARE(tree->headerItem()->text(0), QString());
    QVERIFY(tree->header()->isHidden());

    QCOMPARE(sectionTexts(panel), QStringList({SectionLabel::favorites, SectionLabel::desktop, SectionLabel::computer}));
    QCOMPARE(sectionPaths(panel), QStringList({SectionLabel::favorites, env.desktopPath(), SectionLabel::computer}));
    QCOMPARE(favoritesItemOf(panel), tree->topLevelItem(0));
    QCOMPARE(computerItemOf(panel), tree->topLevelItem(2));
    QVERIFY(desktopSection(panel)->isExpanded());
    // Items keep Qt's defaults: no item subclass, no change of the indicator policy.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QCOMPARE(tree->topLevelItem(i)->type(), int(QTreeWidgetItem::Type));
        QCOMPARE(tree->topLevelItem(i)->childIndicatorPolicy(),
                 QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    // Selection mode, indentation and sorting stay Qt's.
    QTreeWidget plain;
    QCOMPARE(tree->selectionMode(), plain.selectionMode());
    QCOMPARE(tree->indentation(), plain.indentation());
    QCOMPARE(tree->isSortingEnabled(), plain.isSortingEnabled());
}

void tst_PanelForm::panelNameAndWindow()
{
    TestEnvironment env;
    FileSystemView panel;
    QCOMPARE(panel.objectName(), QStringLiteral("FileSystemView"));
    QVERIFY(panel.isWindow());
    QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(panel.windowFlags(), QFrame().windowFlags());

    panel.setObjectName(QStringLiteral("HostsName"));
    QCOMPARE(panel.objectName(), QStringLiteral("HostsName"));
}

void tst_PanelForm::panelWithParentIsNoWindow()
{
    TestEnvironment env;
    QWidget host;
    auto *panel = new FileSystemView(&host);
    QCOMPARE(panel->parentWidget(), &host);
    QVERIFY(!panel->isWindow());
    QCOMPARE(panel->objectName(), QStringLiteral("FileSystemView"));
    QPointer<QTreeWidget> tree = treeOf(*panel);
    delete panel;
    QVERIFY(tree.isNull());
}

void tst_PanelForm::frameKeepsItsDefaults()
{
    TestEnvironment env;
    FileSystemView panel;
    QFrame plain;
    QCOMPARE(panel.frameShape(), plain.frameShape());
    QCOMPARE(panel.frameShadow(), plain.frameShadow());
    QCOMPARE(panel.lineWidth(), plain.lineWidth());
    QCOMPARE(panel.midLineWidth(), plain.midLineWidth());
}

void tst_PanelForm::pollTimerNotRunning()
{
    TestEnvironment env;
    FileSystemView panel;
    const QTimer &timer = pollTimerOf(panel);
    QVERIFY(!timer.isActive());
    QVERIFY(!timer.parent());
    QCOMPARE(timer.thread(), panel.thread());
    QVERIFY(!panel.findChild<QTimer *>());
}

// ---------------------------------------------------------------- meta-object

QTEST_MAIN(tst_PanelForm)
#include "tst_panel_form.moc"
