// SPDX-License-Identifier: BSD-3-Clause
#ifndef INIREADERS_H
#define INIREADERS_H

// The library's own INI codec against QSettings, for the fuzzer and the replay test, which compile
// the library's internal FavoritesIni in: whatever the bytes, the codec reads the favorites that
// QSettings reads, and a file it rewrote reads in QSettings with every other key as before and
// exactly the favorites written.

#include "ArbitraryFavoritesFile.h"
#include "FavoritesIni_p.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace IniOracle {

inline bool isFavoritesKey(const QString &key)
{
    const QLatin1String prefix("Favorites");
    bool isNumber = false;
    const int n = key.mid(prefix.size()).toInt(&isNumber);
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity keyCase = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity keyCase = Qt::CaseSensitive;
#endif
    return key.compare(QLatin1String("Number"), keyCase) == 0
        || (isNumber && n >= 1 && key.compare(prefix + QString::number(n), keyCase) == 0);
}

// The favorites QSettings reads: Favorites<n> for 1 <= n <= Number by ascending n, the
// non-empty ones, each once.
inline QStringList favoritesOf(const StoredSettings &settings)
{
    const int number = settings.number();
    QMap<int, QString> byNumber;
    const QStringList keys = settings->childKeys();
    for (const QString &key : keys) {
        const int n = key.mid(9).toInt();
        if (isFavoritesKey(key) && n >= 1 && n <= number)
            byNumber.insert(n, settings->value(key).toString());
    }
    QStringList favorites;
    for (const QString &favorite : qAsConst(byNumber)) {
        if (!favorite.isEmpty() && !favorites.contains(favorite))
            favorites.append(favorite);
    }
    return favorites;
}

// Every key but the favorites' own, with its value. QSettings looks a key up without its
// outer and doubled slashes: "/Favorites3" gives the value of Favorites3.
inline QStringList otherValues(const StoredSettings &settings)
{
    QStringList values;
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys) {
        const QString lookedUp = key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
        if (!isFavoritesKey(lookedUp))
            values.append(key + QLatin1Char('=') + settings->value(key).toString());
    }
    return values;
}

// What differs between the codec's reading of contents and QSettings'; empty when nothing does.
inline QString readingsDiffer(const QByteArray &contents)
{
    const FavoritesIni::Reading reading = FavoritesIni::Document(contents).reading();
    const StoredSettings settings = ArbitraryFavoritesFile::settingsOf(contents);
    if (reading.favorites != favoritesOf(settings))
        return QStringLiteral("they read other favorites: \"%1\" and \"%2\"")
            .arg(reading.favorites.join(QLatin1Char('|')), favoritesOf(settings).join(QLatin1Char('|')));
    const QStringList keys = settings->childKeys();
    const bool isFavoritesFile = settings->status() == QSettings::NoError
        && (contents.isEmpty() || std::any_of(keys.cbegin(), keys.cend(), isFavoritesKey));
    if (reading.isFavoritesFile != isFavoritesFile)
        return QStringLiteral("they judge the file differently");
    return QString();
}

// What is wrong with after, the file before rewritten to hold favorites: QSettings must read
// exactly them from it, and every other key as before unless the file was replaced whole (or
// Qt 5 takes its text for another encoding now).
inline QString rewriteDiffers(const QByteArray &before, const QByteArray &after, const QStringList &favorites,
                              bool replaced)
{
    const StoredSettings written = ArbitraryFavoritesFile::settingsOf(after);
    if (written.number() != favorites.size() || written.favorites(favorites.size()) != favorites)
        return QStringLiteral("QSettings reads other favorites from the written file");
    if (replaced || ArbitraryFavoritesFile::readsAsUtf8(before) != ArbitraryFavoritesFile::readsAsUtf8(after))
        return QString();
    if (otherValues(ArbitraryFavoritesFile::settingsOf(before)) != otherValues(written))
        return QStringLiteral("QSettings reads other keys from the written file");
    return QString();
}

} // namespace IniOracle

#endif // INIREADERS_H
