// SPDX-License-Identifier: BSD-3-Clause
#ifndef SHOWNPANEL_H
#define SHOWNPANEL_H

#include "FakeHost.h"
#include "FileSystemView.h"
#include "TestSupport.h"

#include <QSize>
#include <QTest>
#include <QTreeWidget>

// A panel on screen, as the tests that press, drag or type in its tree need it: shown at size
// (its own when empty), then isReady() once the window system has exposed it. Inline, as it calls
// the panel's own functions: TestSupport links neither form of the library.
class ShownPanel : public FileSystemView
{
public:
    explicit ShownPanel(const QSize &size = QSize()) { showAt(size); }
    // Wired to fileView first, as a host wires the panel before it shows it.
    explicit ShownPanel(TestFileView &fileView, const QSize &size = QSize())
    {
        BindingConnectionsWithWidget(&fileView);
        showAt(size);
    }

    bool isReady() { return QTest::qWaitForWindowExposed(this); }
    QTreeWidget *tree() const { return treeOf(*this); }
    // Makes item the tree's current item with the keyboard focus in the tree, as a click leaves them.
    void setCurrent(QTreeWidgetItem *item)
    {
        tree()->setFocus();
        tree()->setCurrentItem(item);
    }

private:
    void showAt(const QSize &size)
    {
        if (!size.isEmpty())
            resize(size);
        FileSystemView::show();
    }
};

#endif // SHOWNPANEL_H
