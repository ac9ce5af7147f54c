// SPDX-License-Identifier: BSD-3-Clause
#ifndef HELPERCONFIGFOLDER_H
#define HELPERCONFIGFOLDER_H

// The configuration folder of a test's helper process, given on its command line: an existing
// absolute folder made for a test (a TestEnvironment's configHome()), which stands for
// XDG_CONFIG_HOME. A helper refuses to run anywhere else, so that it never writes the favorites
// file of whoever starts it. On Windows, where Qt reads that folder from the registry, only a
// test's TestEnvironment points it there.

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

// Makes folder the configuration folder; false when it is none or Qt would not use it. Call it
// before the application object exists.
inline bool useHelperConfigFolder(const QString &folder)
{
    const QFileInfo given(folder);
    if (!given.isAbsolute() || !given.isDir())
        return false;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(given.filePath()));
    const QFileInfo used(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity pathCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
#endif
    return used.isDir() && used.canonicalFilePath().compare(given.canonicalFilePath(), pathCase) == 0;
}

#endif // HELPERCONFIGFOLDER_H
