#ifndef STOREDFAVORITES_H
#define STOREDFAVORITES_H

// What a favorites file holds as the panel's QSettings reads it. Header-only, so that the
// fuzzer, which is built without the test support library, shares it.

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QStringList>

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every value of the file, whatever its key.
inline QSet<QString> storedValues(const QString &path)
{
    const QSettings settings(path, QSettings::IniFormat);
    QSet<QString> values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        if (!key.isEmpty())
            values.insert(settings.value(key).toString());
    }
    return values;
}

inline int storedNumber(const QString &path)
{
    return QSettings(path, QSettings::IniFormat).value(QStringLiteral("Number")).toInt();
}

// The values of Favorites1 ... Favorites<count>.
inline QStringList storedFavorites(const QString &path, int count)
{
    const QSettings settings(path, QSettings::IniFormat);
    QStringList favorites;
    for (int n = 1; n <= count; ++n)
        favorites.append(settings.value(QStringLiteral("Favorites") + QString::number(n)).toString());
    return favorites;
}

#endif // STOREDFAVORITES_H
