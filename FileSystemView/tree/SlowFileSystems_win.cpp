// SPDX-License-Identifier: BSD-3-Clause
#include "SlowFileSystems_p.h"
#include "FolderListing_p.h"

#include <qt_windows.h>

namespace {

// The type is the volume manager's, told without a look at the medium or the share.
bool isSlowDrive(QChar letter)
{
    const QString root = QString(letter) + QLatin1String(":\\");
    switch (GetDriveTypeW(reinterpret_cast<const wchar_t *>(root.utf16()))) {
    case DRIVE_FIXED:
    case DRIVE_RAMDISK:
        return false;
    default:
        return true;
    }
}

} // namespace

void SlowFileSystems::update()
{
    slowDrives.clear();
}

bool SlowFileSystems::isRemounted(const QString &) const
{
    return false;
}

QString SlowFileSystems::slowFileSystemOf(const QString &folder) const
{
    // A shortcut may lead anywhere; reading it to know where would touch its file.
    if (folder.endsWith(QLatin1Char('.') + FolderListing::shortcutSuffix))
        return folder;
    if (folder.startsWith(QLatin1String("//")) || folder.startsWith(QLatin1String("\\\\"))) {
        const int share = folder.indexOf(QLatin1Char('/'), folder.indexOf(QLatin1Char('/'), 2) + 1);
        return share < 0 ? folder : folder.left(share);
    }
    if (folder.size() < 2 || folder.at(1) != QLatin1Char(':'))
        return QString();
    const QChar letter = folder.at(0).toUpper();
    auto known = slowDrives.constFind(letter);
    if (known == slowDrives.cend())
        known = slowDrives.insert(letter, isSlowDrive(letter));
    return *known ? folder.left(2) : QString();
}
