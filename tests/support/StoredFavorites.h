// SPDX-License-Identifier: BSD-3-Clause
#ifndef STOREDFAVORITES_H
#define STOREDFAVORITES_H

// What a favorites file holds as the panel reads it, for the tests and the fuzzer.

#include "SerializedVariants_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Under Qt 5, bytes that are valid UTF-8 and not all ASCII are read as UTF-8, as a Qt 6 build
// writes them; anything else as QSettings reads it by default.
inline bool readsAsUtf8(const QByteArray &bytes)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
#else
    Q_UNUSED(bytes)
    return false;
#endif
}

// The file's bytes as the panel gives them to QSettings: without the lines that QSettings would
// deserialize with QDataStream.
inline QByteArray readableBytes(const QByteArray &bytes)
{
    return SerializedVariants::without(bytes);
}

// QSettings over a private copy of the file, as the panel reads it: its in-process cache, which
// trusts size and modification time, could otherwise give back an earlier version of the same size.
class StoredSettings
{
public:
    explicit StoredSettings(const QString &path)
    {
        const QByteArray bytes = readableBytes(fileBytes(path));
        const QString copy = scratch.filePath(QStringLiteral("copy.ini"));
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            qFatal("cannot copy %s", qPrintable(path));
        file.close();
        settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        if (readsAsUtf8(bytes))
            settings->setIniCodec("UTF-8");
#endif
    }

    const QSettings &operator*() const { return *settings; }
    const QSettings *operator->() const { return settings.get(); }

private:
    QTemporaryDir scratch;
    std::unique_ptr<QSettings> settings;
};

// Every value of the file, whatever its key.
inline QSet<QString> storedValues(const QString &path)
{
    const StoredSettings settings(path);
    QSet<QString> values;
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys) {
        if (!key.isEmpty())
            values.insert(settings->value(key).toString());
    }
    return values;
}

inline int storedNumber(const QString &path)
{
    return StoredSettings(path)->value(QStringLiteral("Number")).toInt();
}

// The values of Favorites1 ... Favorites<count>.
inline QStringList storedFavorites(const QString &path, int count)
{
    const StoredSettings settings(path);
    QStringList favorites;
    for (int n = 1; n <= count; ++n)
        favorites.append(settings->value(QStringLiteral("Favorites") + QString::number(n)).toString());
    return favorites;
}

// A favorites file that lists favorites, as a test writes it by hand.
inline QByteArray favoritesFileText(const QStringList &favorites)
{
    QByteArray text = "[General]\nNumber=" + QByteArray::number(favorites.size()) + '\n';
    for (int i = 0; i < favorites.size(); ++i)
        text += "Favorites" + QByteArray::number(i + 1) + '=' + QFile::encodeName(favorites.at(i)) + '\n';
    return text;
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
