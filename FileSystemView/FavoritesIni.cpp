// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesIni_p.h"
#include "SerializedVariants_p.h"

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QStringView>

#include <algorithm>
#include <climits>
#include <cstring>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

namespace {

const QLatin1String numberKey("Number");
const QLatin1String favoriteKeyPrefix("Favorites");
const QByteArray generalSection = QByteArrayLiteral("[General]");
#ifdef Q_OS_WIN
const QByteArray lineEnd = QByteArrayLiteral("\r\n");
#else
const QByteArray lineEnd = QByteArrayLiteral("\n");
#endif
// Both parse as a number within int, as QVariant::toInt() reads it.
constexpr int maxNumberDigits = 9;
const QLatin1String copyName("copy.ini");
const QLatin1String writeCopyName("write.ini");
const QLatin1String checkCopyName("check.ini");

QString favoriteKey(int n)
{
    return favoriteKeyPrefix + QString::number(n);
}

// --- The plain form ---

uint codeOf(char c)
{
    return uchar(c);
}

uint codeOf(QChar c)
{
    return c.unicode();
}

bool isVerbatimCharacter(uint c)
{
    return c >= 0x20 && c < 0x7f && !std::strchr(";,=\"\\#", int(c));
}

template <typename Text>
bool isVerbatim(const Text &value)
{
    if (value.isEmpty())
        return true;
    if (codeOf(value.front()) == ' ' || codeOf(value.back()) == ' ' || codeOf(value.front()) == '@')
        return false;
    return std::all_of(value.cbegin(), value.cend(), [](auto c) { return isVerbatimCharacter(codeOf(c)); });
}

bool isDigits(const QByteArray &text, int maxDigits)
{
    return !text.isEmpty() && text.size() <= maxDigits
        && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Number", or "Favorites<n>" with n in decimal without leading zeros, within int.
bool isPlainKey(const QByteArray &key)
{
    if (key == "Number")
        return true;
    const QByteArray n = key.mid(favoriteKeyPrefix.size());
    return key.startsWith("Favorites") && isDigits(n, maxNumberDigits) && n.at(0) != '0';
}

// The keys Favorites<n> for 1 <= n <= count, by ascending n.
template <typename Keys>
QVector<int> favoriteNumbers(const Keys &keys, int count)
{
    QVector<int> numbers;
    for (const auto &key : keys) {
        const QString name(key);
        if (!name.startsWith(favoriteKeyPrefix))
            continue;
        bool isNumber = false;
        const int n = QStringView(name).mid(favoriteKeyPrefix.size()).toInt(&isNumber);
        if (isNumber && n >= 1 && n <= count && name == favoriteKey(n))
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The reading of a file whose count is count and whose value of Favorites<n> valueOf(n) gives.
template <typename ValueOf, typename Keys>
FavoritesIni::Reading readingOf(const Keys &keys, int count, const ValueOf &valueOf)
{
    FavoritesIni::Reading reading;
    QSet<QString> listed;
    const QVector<int> numbers = favoriteNumbers(keys, count);
    for (const int n : numbers) {
        const QString favorite = valueOf(n);
        if (!favorite.isEmpty() && !listed.contains(favorite)) {
            listed.insert(favorite);
            reading.favorites.append(favorite);
        }
    }
    reading.isExact = count == reading.favorites.size() && numbers.size() == count;
    for (int i = 0; reading.isExact && i < numbers.size(); ++i)
        reading.isExact = numbers.at(i) == i + 1 && valueOf(i + 1) == reading.favorites.at(i);
    return reading;
}

// --- QSettings ---

bool writeWhole(QFileDevice &file, const QByteArray &bytes)
{
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.error() == QFileDevice::NoError;
}

bool writeCopy(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return writeWhole(file, bytes);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
bool readsAsUtf8(const QByteArray &bytes)
{
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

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

FavoritesIni::Reading readingOf(const QSettings &settings)
{
    const QStringList keys = settings.childKeys();
    FavoritesIni::Reading reading = readingOf(keys, settings.value(numberKey).toInt(), [&settings](int n) {
        return settings.value(favoriteKey(n)).toString();
    });
    const bool holdsFavoriteKeys = std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) {
        return key == numberKey || !favoriteNumbers(QStringList(key), INT_MAX).isEmpty();
    });
    reading.isFavoritesFile = settings.status() == QSettings::NoError && holdsFavoriteKeys;
    return reading;
}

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

} // namespace

namespace FavoritesIni {

std::optional<PlainFile> PlainFile::parse(const QByteArray &bytes)
{
    PlainFile file;
    if (bytes.isEmpty())
        return file;
    const QByteArray start = generalSection + lineEnd;
    if (!bytes.startsWith(start))
        return std::nullopt;
    for (int i = start.size(); i < bytes.size();) {
        const int end = bytes.indexOf(lineEnd, i);
        const int equals = bytes.indexOf('=', i);
        if (end < 0 || equals <= i || equals > end)
            return std::nullopt;
        const QByteArray key = bytes.mid(i, equals - i);
        const QByteArray value = bytes.mid(equals + 1, end - equals - 1);
        if (!isPlainKey(key) || !isVerbatim(value) || file.keys.contains(key)
            || (key == "Number" && !isDigits(value, maxNumberDigits)))
            return std::nullopt;
        file.keys.insert(key, value);
        i = end + lineEnd.size();
    }
    if (file.keys.isEmpty())
        return std::nullopt;
    return file;
}

bool PlainFile::canHold(const QStringList &favorites)
{
    return std::all_of(favorites.cbegin(), favorites.cend(), [](const QString &favorite) {
        return isVerbatim(QStringView(favorite));
    });
}

Reading PlainFile::reading() const
{
    const QList<QByteArray> names = keys.keys();
    return readingOf(names, keys.value("Number").toInt(), [this](int n) {
        return QString::fromLatin1(keys.value(favoriteKey(n).toLatin1()));
    });
}

QByteArray PlainFile::with(const QStringList &favorites) const
{
    QMap<QByteArray, QByteArray> written = keys;
    written.insert("Number", QByteArray::number(favorites.size()));
    for (int i = 0; i < favorites.size(); ++i)
        written.insert(favoriteKey(i + 1).toLatin1(), favorites.at(i).toLatin1());
    QByteArray contents = generalSection + lineEnd;
    for (auto key = written.cbegin(); key != written.cend(); ++key)
        contents += key.key() + '=' + key.value() + lineEnd;
    return contents;
}

SettingsCopy::SettingsCopy(const QByteArray &bytes, const QStringList &scratchParents)
    : readable(SerializedVariants::without(bytes))
{
    for (const QString &parent : scratchParents) {
        if (open(parent))
            return;
    }
}

SettingsCopy::~SettingsCopy() = default;

bool SettingsCopy::open(const QString &parent)
{
    auto folder = std::make_unique<FavoritesFileSystem::ScratchFolder>(parent);
    if (!folder->isValid() || !writeCopy(folder->filePath(copyName), readable))
        return false;
    scratch = std::move(folder);
    settings = openCopy(scratch->filePath(copyName), readable);
    return true;
}

Reading SettingsCopy::reading() const
{
    return readingOf(*settings);
}

std::optional<QByteArray> SettingsCopy::with(const QStringList &favorites)
{
    QSettings *writer = settings.get();
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    std::unique_ptr<QSettings> escapingWriter;
    if (readsAsUtf8(readable)) {
        const QString path = scratch->filePath(writeCopyName);
        if (!writeCopy(path, readable))
            return std::nullopt;
        escapingWriter = std::make_unique<QSettings>(path, QSettings::IniFormat);
        takeValues(*settings, *escapingWriter);
        writer = escapingWriter.get();
    }
#endif
    writer->setValue(numberKey, favorites.size());
    for (int i = 0; i < favorites.size(); ++i)
        writer->setValue(favoriteKey(i + 1), favorites.at(i));
    writer->sync();
    // QSettings does not notice every failed write either: read back, under a name it has not
    // cached, what it wrote. A FormatError only tells that the original did not parse cleanly.
    const QString checkPath = scratch->filePath(checkCopyName);
    if (writer->status() == QSettings::AccessError || !QFile::rename(writer->fileName(), checkPath))
        return std::nullopt;
    // Read as the next load reads it: QSettings writes raw UTF-8 after reading a byte order mark.
    QFile check(checkPath);
    if (!check.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray contents = check.readAll();
    const std::unique_ptr<QSettings> reader = openCopy(checkPath, contents);
    return reader->status() != QSettings::AccessError && holdsWhole(contents, *reader, favorites)
        ? contents : QByteArray();
}

} // namespace FavoritesIni
