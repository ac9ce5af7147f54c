// SPDX-License-Identifier: BSD-3-Clause
#ifndef FOLDERLISTING_P_H
#define FOLDERLISTING_P_H

#include <QString>
#include <QVector>

namespace FolderListing {

// A subfolder as a folder item shows it: its QFileInfo::absoluteFilePath(), whose last name is its
// fileName(). One string per folder: a listing holds as many as the folder has subfolders.
struct ListedFolder
{
    QString name() const { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

    QString path;
};

// The suffix of shortcut files: a shortcut to a folder is never listed as one.
const QLatin1String shortcutSuffix("lnk");

// The folder that listing path reads. On Windows, a shortcut reads the folder it leads to (a
// folder named like one, "X.lnk", reads itself), and a bare drive such as "C:" (which Windows
// takes for the current folder on that drive) the drive's root; any other path, and every path
// elsewhere, reads itself.
QString folderToRead(const QString &path);

// The entries of QDir(folderToRead(folder)).entryInfoList() under the directory's defaults that
// are directories other than "." and ".." and whose suffix is not "lnk", in the listing's
// order. Empty when the folder is missing or unreadable. isFolder, when given, tells whether the
// folder is a folder at all (an unreadable one still is); only an empty listing costs a look more.
// links, when given, gets the symbolic links that the rule's name tests leave, in the listing's
// order, unfollowed: a link to a share that stopped answering then holds no listing but its own.
QVector<ListedFolder> subfolders(const QString &folder, bool *isFolder = nullptr,
                                 QVector<ListedFolder> *links = nullptr);

// The same, always read through QDir: the reference that subfolders() must equal.
QVector<ListedFolder> subfoldersFromQDir(const QString &folder, bool *isFolder = nullptr,
                                         QVector<ListedFolder> *links = nullptr);

} // namespace FolderListing

#endif // FOLDERLISTING_P_H
