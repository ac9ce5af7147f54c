// SPDX-License-Identifier: BSD-3-Clause
#ifndef ITEMICONS_H
#define ITEMICONS_H

#include <QFileIconProvider>
#include <QIcon>
#include <QString>

// The icon of an item kind ("favorites", "desktop", "computer", "disk",
// "folder") from the resources that the panel reads too.
QIcon itemIcon(const QString &kind);

// Gives the file list the panel's folder and drive icons, made once, up front.
class ItemIconProvider : public QFileIconProvider
{
public:
    ItemIconProvider();

    QIcon icon(IconType type) const override;

private:
    const QIcon folderIcon;
    const QIcon diskIcon;
    const QIcon computerIcon;
};

#endif // ITEMICONS_H
