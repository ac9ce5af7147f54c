// SPDX-License-Identifier: BSD-3-Clause
#ifndef STOREDFAVORITES_H
#define STOREDFAVORITES_H

// What a favorites file holds, read with plain QSettings as any reader of the INI format reads
// it: the oracle for hand-made fixtures and for what the panel wrote. None of the library's own
// rules for reading the file take part; a file of arbitrary bytes is read with
// ArbitraryFavoritesFile.h instead.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QSettings over a private copy of the bytes: its in-process cache, which trusts size and
// modification time, could otherwise give back an earlier version of a file of the same size.
class StoredSettings
{
public:
    // asQSettingsReadsIt: under Qt 5 as Latin-1 unless a byte order mark says UTF-8.
    enum class Text { asQSettingsReadsIt, utf8 };

    explicit StoredSettings(const QByteArray &bytes, Text text = Text::asQSettingsReadsIt)
    {
        const QString copy = scratch.filePath(QStringLiteral("copy.ini"));
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            qFatal("cannot write a copy of a favorites file in %s", qPrintable(scratch.path()));
        file.close();
        settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        if (text == Text::utf8)
            settings->setIniCodec("UTF-8");
#else
        Q_UNUSED(text)
#endif
    }

    const QSettings &operator*() const { return *settings; }
    const QSettings *operator->() const { return settings.get(); }

    // Every value, whatever its key.
    QSet<QString> values() const
    {
        QSet<QString> values;
        const QStringList keys = settings->allKeys();
        for (const QString &key : keys) {
            if (!key.isEmpty())
                values.insert(settings->value(key).toString());
        }
        return values;
    }

    int number() const { return settings->value(QStringLiteral("Number")).toInt(); }

    // The values of Favorites1 ... Favorites<count>.
    QStringList favorites(int count) const
    {
        QStringList favorites;
        for (int n = 1; n <= count; ++n)
            favorites.append(settings->value(QStringLiteral("Favorites") + QString::number(n)).toString());
        return favorites;
    }

private:
    QTemporaryDir scratch;
    std::unique_ptr<QSettings> settings;
};

inline StoredSettings storedSettings(const QString &path)
{
    return StoredSettings(fileBytes(path));
}

inline int storedNumber(const QString &path)
{
    return storedSettings(path).number();
}

// The values of Favorites1 ... Favorites<count>.
inline QStringList storedFavorites(const QString &path, int count)
{
    return storedSettings(path).favorites(count);
}

// The list the file holds: Favorites1 ... Favorites<Number>.
inline QStringList storedList(const QString &path)
{
    const StoredSettings settings = storedSettings(path);
    return settings.favorites(settings.number());
}

// A favorites file that lists favorites, as a test writes it by hand.
inline QByteArray favoritesFileText(const QStringList &favorites)
{
    QByteArray text = "[General]\nNumber=" + QByteArray::number(favorites.size()) + '\n';
    for (int i = 0; i < favorites.size(); ++i)
        text += "Favorites" + QByteArray::number(i + 1) + '=' + QFile::encodeName(favorites.at(i)) + '\n';
    return text;
}

// Writes file (and its folder) holding favorites in the plain form; false on failure.
inline bool storeFavoritesFile(const QString &file, const QStringList &favorites)
{
    QFile out(file);
    return QDir().mkpath(QFileInfo(file).path()) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write(favoritesFileText(favorites)) >= 0 && out.flush();
}

// Makes the folders names below root, each with a subfolder "inner", and stores them as the
// favorites in file; their paths, or none on failure.
inline QStringList storeFolderFavorites(const QString &root, const QString &file, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        paths.append(QDir(root).filePath(name));
        if (!QDir().mkpath(paths.last() + QStringLiteral("/inner")))
            return QStringList();
    }
    return storeFavoritesFile(file, paths) ? paths : QStringList();
}

// QSettings ends its lines as the platform does.
#ifdef Q_OS_WIN
inline const QByteArray settingsLineEnd("\r\n");
#else
inline const QByteArray settingsLineEnd("\n");
#endif

// Far above what building a panel with a few favorites takes: only a hang, such as waiting
// for a lock file that cannot be made or taken over, gets there.
constexpr qint64 hangBoundMs = 20000;

// What else lies in the favorites file's folder: lock files and copies left behind.
inline QStringList filesBeside(const QString &file)
{
    const QFileInfo info(file);
    QStringList names = QDir(info.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeOne(info.fileName());
    return names;
}

#endif // STOREDFAVORITES_H
