// SPDX-License-Identifier: BSD-3-Clause
#ifndef LISTINGRULE_H
#define LISTINGRULE_H

#include <QDir>
#include <QFileInfo>
#include <QFileInfoList>

// The panel's listing rule read plainly through QDir, the oracle that the tests and the
// benchmark hold the library's own reader to. It names the shortcut suffix itself rather than
// taking the library's constant, so that a wrong constant cannot agree with itself.
namespace ListingRule {

// A directory other than "." and "..", whose suffix is not "lnk".
inline bool isListed(const QFileInfo &entry)
{
    const QString name = entry.fileName();
    return entry.isDir() && name != QLatin1String(".") && name != QLatin1String("..")
        && entry.suffix() != QLatin1String("lnk");
}

// The entries of QDir(folder).entryInfoList() under the directory's defaults that the panel
// lists, in that listing's order.
inline QFileInfoList listedEntries(const QString &folder)
{
    QFileInfoList listed;
    const QFileInfoList entries = QDir(folder).entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (isListed(entry))
            listed.append(entry);
    }
    return listed;
}

} // namespace ListingRule

#endif // LISTINGRULE_H
