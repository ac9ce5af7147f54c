// SPDX-License-Identifier: BSD-3-Clause
#include "ItemIcons.h"

#include "ItemKinds_p.h"

#include <QFileInfo>

QIcon itemIcon(const QString &kind)
{
    return QIcon(ItemKind::iconPath(kind));
}

ItemIconProvider::ItemIconProvider()
    : folderIcon(itemIcon(QStringLiteral("folder")))
    , diskIcon(itemIcon(QStringLiteral("disk")))
    , computerIcon(itemIcon(QStringLiteral("computer")))
{
}

QIcon ItemIconProvider::icon(IconType type) const
{
    switch (type) {
    case Computer:
        return computerIcon;
    case Drive:
        return diskIcon;
    case Folder:
        return folderIcon;
    default:
        return QFileIconProvider::icon(type);
    }
}

QIcon ItemIconProvider::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return diskIcon;
    if (info.isDir())
        return folderIcon;
    return QFileIconProvider::icon(info);
}
