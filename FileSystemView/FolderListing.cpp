// SPDX-License-Identifier: BSD-3-Clause
#include "FolderListing_p.h"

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

QString folderToRead(const QString &path)
{
#ifdef Q_OS_WIN
    if (path.size() == 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return path + QLatin1Char('/');
    const QFileInfo info(path);
    // Windows takes a shortcut by its suffix in any case; Qt reports one as a link.
    if (info.isSymLink() && info.suffix().compare(shortcutSuffix, Qt::CaseInsensitive) == 0) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
#endif
    return path;
}

QVector<ListedFolder> subfoldersFromQDir(const QString &folder)
{
    QVector<ListedFolder> listed;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::NoFilter, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (isListedFolder(entry))
            listed.append({entry.fileName(), entry.absoluteFilePath()});
    }
    return listed;
}

#ifndef Q_OS_LINUX
// FolderListing_linux.cpp has a reader of its own (Linux has neither shortcuts nor drives);
// elsewhere QDir's listing is the fastest.
QVector<ListedFolder> subfolders(const QString &folder)
{
    return subfoldersFromQDir(folderToRead(folder));
}
#endif

} // namespace FolderListing
