// SPDX-License-Identifier: BSD-3-Clause
// The folder reader of every system but Linux, which has one of its own (FolderListing_linux.cpp):
// there, QDir's listing is the fastest, and it knows shortcuts and drives.
#include "FolderListing_p.h"

namespace FolderListing {

QVector<ListedFolder> subfolders(const QString &folder, bool *isFolder, QVector<ListedFolder> *links)
{
    return subfoldersFromQDir(folderToRead(folder), isFolder, links);
}

} // namespace FolderListing
