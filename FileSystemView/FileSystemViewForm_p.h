// SPDX-License-Identifier: BSD-3-Clause
#ifndef FILESYSTEMVIEWFORM_P_H
#define FILESYSTEMVIEWFORM_P_H

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;
class QWidget;
QT_END_NAMESPACE

// The panel's form: a top row with the close button at its right end, and the
// folder tree below it. The record points at the objects; Qt's parent-child
// ownership keeps them.
class FileSystemViewForm
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButtonCloseDirTree = nullptr;
    QTreeWidget *treeWidget = nullptr;

    void setupForm(QWidget *panel);
    void retranslateForm(QWidget *panel);
};

#endif // FILESYSTEMVIEWFORM_P_H
