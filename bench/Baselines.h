// SPDX-License-Identifier: BSD-3-Clause
#ifndef BASELINES_H
#define BASELINES_H

#include "Measurement.h"

#include <QStringList>

// The listings one panel operation makes: each folder of `expanded` and then each subfolder
// found in it, as an expansion lists them, and each folder of `folders`.
struct Listings
{
    QStringList expanded;
    QStringList folders;
};

// The limit: opendir/readdir, the entry type from d_type (stat only for links and unknown
// types), and a case-insensitive sort of the names found.
Run listWithPosix(const Listings &listings);
// QDir::entryInfoList with the directory's defaults and the panel's rule, without items.
Run listWithQDir(const Listings &listings);
// A QFileSystemModel (folders only) behind a QTreeView, from its construction until every
// listed folder's rows are loaded and sorted.
Run listWithModel(const Listings &listings);

#endif // BASELINES_H
