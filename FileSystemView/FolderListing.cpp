// SPDX-License-Identifier: BSD-3-Clause
#include "FolderListing_p.h"
#include "ListingProgress_p.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isListedFolder(const QFileInfo &entry)
{
    if (!entry.isDir())
        return false;
    const QString name = entry.fileName();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return entry.suffix() != FolderListing::shortcutSuffix;
}

} // namespace

namespace FolderListing {

QVector<ListedFolder> subfoldersFromQDir(const QString &folder)
{
    QVector<ListedFolder> listed;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::NoFilter, QDir::NoSort);
    ListingProgress::step();
    for (const QFileInfo &entry : entries) {
        ListingProgress::step();
        if (isListedFolder(entry))
            listed.append({entry.fileName(), entry.absoluteFilePath()});
    }
    return listed;
}

#ifndef Q_OS_LINUX
// FolderListing_linux.cpp has a reader of its own; elsewhere QDir's listing is the fastest.
QVector<ListedFolder> subfolders(const QString &folder)
{
    return subfoldersFromQDir(folder);
}
#endif

} // namespace FolderListing
