// SPDX-License-Identifier: BSD-3-Clause
#ifndef INIREADERS_H
#define INIREADERS_H

// The library's two ways through a favorites file, side by side, for the fuzzer and the replay
// test, which compile the library's internal FavoritesIni in: wherever the plain scanner takes a
// file, QSettings must read the same favorites from it and write the same bytes.

#include "FavoritesIni_p.h"

#include <QDir>
#include <QString>
#include <QStringList>

// What differs between the two for contents and the list favorites; empty when nothing does,
// or when the plain scanner leaves the file (or the list) to QSettings.
inline QString plainAndSettingsDiffer(const QByteArray &contents, const QStringList &favorites)
{
    const std::optional<FavoritesIni::PlainFile> plain = FavoritesIni::PlainFile::parse(contents);
    if (!plain)
        return QString();
    FavoritesIni::SettingsCopy settings(contents, {QDir::tempPath()});
    if (!settings.isValid())
        return QStringLiteral("no scratch folder for QSettings");
    const FavoritesIni::Reading byPlain = plain->reading();
    const FavoritesIni::Reading bySettings = settings.reading();
    if (byPlain.favorites != bySettings.favorites)
        return QStringLiteral("they read other favorites");
    if (byPlain.isExact != bySettings.isExact || byPlain.isFavoritesFile != bySettings.isFavoritesFile)
        return QStringLiteral("they judge the file differently");
    if (!FavoritesIni::PlainFile::canHold(favorites))
        return QString();
    const std::optional<QByteArray> written = settings.with(favorites);
    if (!written)
        return QStringLiteral("QSettings could not write its copy");
    if (*written != plain->with(favorites))
        return QStringLiteral("they write other bytes: \"%1\" and \"%2\"")
            .arg(QString::fromLatin1(written->toPercentEncoding(" =[]/\n")),
                 QString::fromLatin1(plain->with(favorites).toPercentEncoding(" =[]/\n")));
    return QString();
}

#endif // INIREADERS_H
