// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFile_p.h"
#include "FavoritesFileAccess_p.h"
#include "SerializedVariants_p.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QStringView>

#include <algorithm>
#include <memory>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

namespace {

// A real favorites file holds a few kilobytes; anything beyond this is not one.
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
const QLatin1String numberKey("Number");
const QLatin1String favoriteKeyPrefix("Favorites");
const QLatin1String readCopyName("read.ini");
const QLatin1String writeCopyName("write.ini");
const QLatin1String checkCopyName("check.ini");

// QSettings syncs every file it writes to the disk, which costs more than all the rest of a save:
// its private copies had better lie in memory, as the per-user runtime folder usually does.
QString scratchTemplate()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    const bool usable = QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir();
    return (usable ? runtime : QDir::tempPath()) + QLatin1String("/fsv-favorites-XXXXXX");
}

QString favoriteKey(int n)
{
    return favoriteKeyPrefix + QString::number(n);
}

bool writeWhole(QFileDevice &file, const QByteArray &bytes)
{
    // flush() is checked on its own: QSaveFile::commit() overlooks a failed write of its buffer.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.error() == QFileDevice::NoError;
}

bool writeCopy(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return writeWhole(file, bytes);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// A Qt 6 build writes non-ASCII text as raw UTF-8, which Qt 5 would read as Latin-1. Bytes that
// are valid UTF-8 and not plain ASCII are taken for UTF-8; anything else is read as before.
bool readsAsUtf8(const QByteArray &bytes)
{
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}
#endif

std::unique_ptr<QSettings> openCopy(const QString &path, const QByteArray &bytes)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (readsAsUtf8(bytes))
        settings->setIniCodec("UTF-8");
#else
    Q_UNUSED(bytes)
#endif
    return settings;
}

// The n of every key "Favorites<n>" with 1 <= n <= count, ascending. Walking the keys that
// exist keeps the cost bounded by the file, whatever "Number" claims.
QVector<int> storedFavoriteNumbers(const QSettings &settings, int count)
{
    QVector<int> numbers;
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys) {
        if (!key.startsWith(favoriteKeyPrefix))
            continue;
        bool isNumber = false;
        const int n = QStringView(key).mid(favoriteKeyPrefix.size()).toInt(&isNumber);
        if (isNumber && n >= 1 && n <= count && key == favoriteKey(n))
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QStringList storedFavorites(const QSettings &settings)
{
    QStringList favorites;
    QSet<QString> listed;
    const int count = settings.value(numberKey).toInt();
    for (const int n : storedFavoriteNumbers(settings, count)) {
        const QString favorite = settings.value(favoriteKey(n)).toString();
        if (!favorite.isEmpty() && !listed.contains(favorite)) {
            listed.insert(favorite);
            favorites.append(favorite);
        }
    }
    return favorites;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Where a non-ASCII file was read as UTF-8, the writer, which writes ASCII escapes as ever, read
// the same bytes as Latin-1: give every key the text that was meant.
void takeValues(const QSettings &from, QSettings &to)
{
    const QStringList keys = from.allKeys();
    const QStringList misread = to.allKeys();
    for (const QString &key : misread) {
        if (!keys.contains(key))
            to.remove(key);
    }
    for (const QString &key : keys)
        to.setValue(key, from.value(key));
}
#endif

// Whether contents, as read, hold the favorites whole. A write cut short by a full disk ends
// within a line, or lacks the favorites' keys when the cut fell between lines. (Other keys are
// not compared: QSettings does not read back every odd key that it writes as it was.)
bool holdsWhole(const QByteArray &contents, const QSettings &read, const QStringList &favorites)
{
    if (!contents.endsWith('\n') || read.value(numberKey).toInt() != favorites.size())
        return false;
    for (int i = 0; i < favorites.size(); ++i) {
        if (read.value(favoriteKey(i + 1)).toString() != favorites.at(i))
            return false;
    }
    return true;
}

// Only a regular file, or a name that leads to nothing yet, is replaced; a link is written through.
bool mayReplace(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && info.size() <= maxFileBytes);
}

} // namespace

FavoritesFile::FavoritesFile(const QString &path)
    : path(path)
    , bytes(FavoritesFileAccess::readRegularFile(path, maxFileBytes))
    , readable(SerializedVariants::without(bytes))
    , scratch(scratchTemplate())
{
    const QString copy = scratch.filePath(readCopyName);
    if (scratch.isValid() && writeCopy(copy, readable))
        stored = storedFavorites(*openCopy(copy, readable));
}

void FavoritesFile::save(const QStringList &favorites) const
{
    const QByteArray contents = contentsWith(favorites);
    if (contents.isEmpty() || contents == bytes || !mayReplace(path))
        return;
    QSaveFile file(path);
    if (writeWhole(file, contents))
        file.commit();
}

// The file's new contents as QSettings writes them, or nothing when they could not be made whole.
QByteArray FavoritesFile::contentsWith(const QStringList &favorites) const
{
    const QString writeCopyPath = scratch.filePath(writeCopyName);
    if (!scratch.isValid() || !writeCopy(writeCopyPath, readable))
        return QByteArray();
    QSettings writer(writeCopyPath, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (readsAsUtf8(readable))
        takeValues(*openCopy(scratch.filePath(readCopyName), readable), writer);
#endif
    writer.setValue(numberKey, favorites.size());
    for (int i = 0; i < favorites.size(); ++i)
        writer.setValue(favoriteKey(i + 1), favorites.at(i));
    writer.sync();
    // QSettings does not notice every failed write either: read back, under a name it has not
    // cached, what it wrote.
    const QString checkCopyPath = scratch.filePath(checkCopyName);
    // A FormatError only tells that the original did not parse cleanly; QSettings writes all the same.
    if (writer.status() == QSettings::AccessError || !QFile::rename(writeCopyPath, checkCopyPath))
        return QByteArray();
    // Read as the next load reads it: QSettings writes raw UTF-8 after reading a byte order mark.
    const QByteArray contents = FavoritesFileAccess::readRegularFile(checkCopyPath, maxFileBytes);
    const std::unique_ptr<QSettings> check = openCopy(checkCopyPath, contents);
    return check->status() != QSettings::AccessError && holdsWhole(contents, *check, favorites) ? contents : QByteArray();
}
