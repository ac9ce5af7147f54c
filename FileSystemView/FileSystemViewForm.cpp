// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemViewForm_p.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

void FileSystemViewForm::setupForm(QWidget *panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("FileSystemView"));
    panel->resize(400, 716);

    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(1, 0, 0, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(-1, 0, -1, -1);

    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);

    pushButtonCloseDirTree = new QPushButton(panel);
    pushButtonCloseDirTree->setObjectName(QStringLiteral("pushButtonCloseDirTree"));
    horizontalLayout->addWidget(pushButtonCloseDirTree);

    verticalLayout->addLayout(horizontalLayout);

    treeWidget = new QTreeWidget(panel);
    auto *headerItem = new QTreeWidgetItem();
    headerItem->setText(0, QStringLiteral("1"));
    treeWidget->setHeaderItem(headerItem);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    verticalLayout->addWidget(treeWidget);

    retranslateForm(panel);

    QMetaObject::connectSlotsByName(panel);
}

void FileSystemViewForm::retranslateForm(QWidget *panel)
{
    panel->setWindowTitle(QCoreApplication::translate("FileSystemView", "Form", nullptr));
    pushButtonCloseDirTree->setText(QCoreApplication::translate("FileSystemView", "X", nullptr));
}
