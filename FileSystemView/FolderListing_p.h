// SPDX-License-Identifier: BSD-3-Clause
#ifndef FOLDERLISTING_P_H
#define FOLDERLISTING_P_H

#include <QString>
#include <QVector>

namespace FolderListing {

// A subfolder as a folder item shows it: its QFileInfo::fileName() and absoluteFilePath().
struct ListedFolder
{
    QString name;
    QString path;
};

// The suffix of shortcut files: a shortcut to a folder is never listed as one.
const QLatin1String shortcutSuffix("lnk");

// The entries of QDir(folder).entryInfoList() under the directory's defaults that are
// directories other than "." and ".." and whose suffix is not "lnk", in the listing's order.
// Empty when the folder is missing or unreadable.
QVector<ListedFolder> subfolders(const QString &folder);

// The same, always read through QDir: the reference that subfolders() must equal.
QVector<ListedFolder> subfoldersFromQDir(const QString &folder);

} // namespace FolderListing

#endif // FOLDERLISTING_P_H
