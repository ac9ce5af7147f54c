// SPDX-License-Identifier: BSD-3-Clause
#include "FolderListing_p.h"
#include "ListingProgress_p.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// The rule's tests on the name alone. They come first: they need no look at the disk, and spare
// following a shortcut, whose suffix drops it whatever it leads to.
bool hasListedName(const QFileInfo &entry)
{
    const QString name = entry.fileName();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return entry.suffix() != FolderListing::shortcutSuffix;
}

#ifdef Q_OS_WIN
// A shortcut is a file: the path's own attributes tell a folder whose name ends in ".lnk" from
// one, without following anything.
bool isFolderItself(const QString &path)
{
    const DWORD attributes =
        GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
#endif

} // namespace

namespace FolderListing {

QString folderToRead(const QString &path)
{
#ifdef Q_OS_WIN
    if (path.size() == 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return path + QLatin1Char('/');
    // Windows takes a shortcut by its suffix in any case, and Qt reports one as a link. The suffix
    // is tested first: it needs no look-up on disk, and the listing rule leaves few folders with it.
    const QFileInfo info(path);
    if (info.suffix().compare(shortcutSuffix, Qt::CaseInsensitive) == 0) {
        // Qt 5's folder iterator takes any path that ends in ".lnk" for a shortcut, and reads a
        // folder named so as one with an empty target: the current drive's root. A path that
        // ends in a separator, which QDir keeps when it is doubled, names the folder itself.
        if (isFolderItself(path))
            return path + QLatin1String("//");
        if (info.isSymLink()) {
            const QString target = info.symLinkTarget();
            if (!target.isEmpty())
                return target;
        }
    }
#endif
    return path;
}

QVector<ListedFolder> subfoldersFromQDir(const QString &folder, bool *isFolder, QVector<ListedFolder> *links)
{
    QVector<ListedFolder> listed;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::NoFilter, QDir::NoSort);
    ListingProgress::step();
    for (const QFileInfo &entry : entries) {
        ListingProgress::step();
        if (!hasListedName(entry))
            continue;
        if (links && entry.isSymLink())
            links->append({entry.absoluteFilePath()});
        else if (entry.isDir())
            listed.append({entry.absoluteFilePath()});
    }
    if (isFolder)
        *isFolder = !listed.isEmpty() || QFileInfo(folder).isDir();
    return listed;
}

} // namespace FolderListing
