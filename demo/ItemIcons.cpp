// SPDX-License-Identifier: BSD-3-Clause
#include "ItemIcons.h"

namespace {

// Where resources/fileSystem.qrc puts the icons that the panel asks its host for.
const QLatin1String iconFolder(":/iconEx/fileSystem/");
const QLatin1String iconSuffix(".png");

} // namespace

QIcon itemIcon(const QString &kind)
{
    // The kind goes into the path unchecked: "disk" becomes ":/iconEx/fileSystem/disk.png", so a
    // new kind needs a resource of exactly that name.
    return QIcon(iconFolder + kind + iconSuffix);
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
    // Types without a panel icon, such as File or Trashcan, keep the base provider's icon.
    default:
        return QFileIconProvider::icon(type);
    }
}
