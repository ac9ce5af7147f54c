#include "FolderListing.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

const QLatin1String shortcutSuffix("lnk");

bool isListedFolder(const QFileInfo &entry)
{
    if (!entry.isDir())
        return false;
    const QString name = entry.fileName();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return entry.suffix() != shortcutSuffix;
}

#ifdef Q_OS_LINUX

// Reads the folder with readdir and the entry types it reports, as QDir does on Linux, but
// builds no QFileInfo and sorts only the folders. Other Unix systems hide entries by file
// flags as well or report no entry types, so they keep Qt's reading.

struct SortedFolder
{
    QString key; // what QDir compares under QDir::IgnoreCase
    QString name;
};

// QDir's entries are "<folder>/<name>", and their absoluteFilePath() is that path unchanged
// when it is absolute and clean. The prefix is built the way QDir builds it: one trailing
// slash dropped, and the native form decoded again. Empty when QDir would change the path.
QString cleanAbsolutePrefix(const QString &folder, QByteArray *nativeFolder)
{
    QString path = folder;
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    *nativeFolder = QFile::encodeName(path);
    path = QFile::decodeName(*nativeFolder);
    if (path == QLatin1String("/"))
        return path;
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    // Only segments with a character other than '.' are surely left alone by Qt's cleaning.
    bool segmentIsDots = true;
    for (int i = 1; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('/')) {
            if (segmentIsDots)
                return QString();
            segmentIsDots = true;
        } else if (c != QLatin1Char('.')) {
            segmentIsDots = false;
        }
    }
    return segmentIsDots ? QString() : path + QLatin1Char('/');
}

// Follows a link for its type, as QFileInfo::isDir() does; DT_DIR needs no call.
bool isDirectory(int folderFd, const dirent &entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return ::fstatat(folderFd, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// The folders of the listing unsorted; false if the folder cannot be read.
bool readFolders(const QByteArray &nativeFolder, QVector<SortedFolder> *folders)
{
    DIR *dir = ::opendir(nativeFolder.constData());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        // Hidden entries, "." and ".." included, start with a dot.
        if (entry->d_name[0] == '.' || !isDirectory(fd, *entry))
            continue;
        QString name = QFile::decodeName(entry->d_name);
        if (name.endsWith(QLatin1Char('.') + shortcutSuffix))
            continue;
        QString key = name.toLower();
        folders->append({std::move(key), std::move(name)});
    }
    ::closedir(dir);
    return true;
}

bool sortLikeQDir(QVector<SortedFolder> *folders)
{
    std::sort(folders->begin(), folders->end(), [](const SortedFolder &a, const SortedFolder &b) {
        return a.key < b.key;
    });
    // QDir orders names equal but for case by where its sort left them: only it can tell.
    const auto tie = std::adjacent_find(folders->cbegin(), folders->cend(),
                                        [](const SortedFolder &a, const SortedFolder &b) {
                                            return a.key == b.key;
                                        });
    return tie == folders->cend();
}

#endif // Q_OS_LINUX

} // namespace

namespace FolderListing {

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

QVector<ListedFolder> subfolders(const QString &folder)
{
#ifdef Q_OS_LINUX
    QByteArray nativeFolder;
    const QString prefix = cleanAbsolutePrefix(folder, &nativeFolder);
    if (prefix.isEmpty())
        return subfoldersFromQDir(folder);
    QVector<SortedFolder> folders;
    if (!readFolders(nativeFolder, &folders))
        return {};
    if (!sortLikeQDir(&folders))
        return subfoldersFromQDir(folder);

    QVector<ListedFolder> listed;
    listed.reserve(folders.size());
    for (SortedFolder &found : folders)
        listed.append({found.name, prefix + found.name});
    return listed;
#else
    return subfoldersFromQDir(folder);
#endif
}

} // namespace FolderListing
