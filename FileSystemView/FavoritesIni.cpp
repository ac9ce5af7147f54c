// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesIni_p.h"
#include "SerializedVariants_p.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QStringView>

#include <algorithm>
#include <charconv>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

namespace {

const QLatin1String numberKey("Number");
const QLatin1String favoriteKeyPrefix("Favorites");
const QByteArray generalSection = QByteArrayLiteral("[General]");
const QByteArray lineEnd = QByteArrayLiteral("\n");
#ifdef Q_OS_WIN
constexpr bool hasPlainForm = false;
#else
constexpr bool hasPlainForm = true;
#endif
// Both parse as a number within int, as QVariant::toInt() reads it.
constexpr int maxNumberDigits = 9;
const QLatin1String copyName("copy.ini");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
const QLatin1String writeCopyName("write.ini");
#endif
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
    switch (c) {
    case ';': case ',': case '=': case '"': case '\\': case '#':
        return false;
    default:
        return c >= 0x20 && c < 0x7f;
    }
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

// The decimal number of digits [from, to) without a leading zero, within int; -1 for anything else.
int plainNumber(const char *from, const char *to)
{
    if (from == to || to - from > maxNumberDigits || (*from == '0' && to - from > 1))
        return -1;
    int n = 0;
    for (const char *c = from; c != to; ++c) {
        if (*c < '0' || *c > '9')
            return -1;
        n = n * 10 + (*c - '0');
    }
    return n;
}

// The values of Favorites<n> that exist for 1 <= n <= count, as numbered pairs in any order.
using NumberedValues = QVector<std::pair<int, QString>>;

FavoritesIni::Reading readingOf(NumberedValues values, int count)
{
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    FavoritesIni::Reading reading;
    reading.favorites.reserve(values.size());
    QSet<QString> listed;
    listed.reserve(values.size());
    for (const auto &value : qAsConst(values)) {
        if (!value.second.isEmpty() && !listed.contains(value.second)) {
            listed.insert(value.second);
            reading.favorites.append(value.second);
        }
    }
    // Numbers within 1 ... count, each once: as many as count are all of them.
    reading.isExact = values.size() == count && reading.favorites.size() == count;
    return reading;
}

struct Digits
{
    explicit Digits(int n) : end(std::to_chars(text, text + sizeof text, n).ptr) {}
    char text[12];
    const char *end;
};

// Whether Favorites<a> comes before Favorites<b> in QSettings' order of keys.
bool keyLess(int a, int b)
{
    const Digits left(a);
    const Digits right(b);
    return std::lexicographical_compare(left.text + 0, left.end, right.text + 0, right.end);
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

FavoritesIni::Reading readingOf(const QSettings &settings, bool isEmpty)
{
    const QStringList keys = settings.childKeys();
    const int count = settings.value(numberKey).toInt();
    NumberedValues values;
    bool holdsFavoriteKeys = false;
    for (const QString &key : keys) {
        bool isNumber = false;
        const int n = key.startsWith(favoriteKeyPrefix) ? QStringView(key).mid(favoriteKeyPrefix.size()).toInt(&isNumber) : 0;
        const bool isFavoriteKey = isNumber && n >= 1 && key == favoriteKey(n);
        holdsFavoriteKeys = holdsFavoriteKeys || isFavoriteKey || key == numberKey;
        if (isFavoriteKey && n <= count)
            values.append({n, settings.value(key).toString()});
    }
    FavoritesIni::Reading reading = readingOf(values, count);
    reading.isFavoritesFile = settings.status() == QSettings::NoError && (isEmpty || holdsFavoriteKeys);
    return reading;
}

// Whether contents, read as the next load reads them, hold the favorites whole. A write cut
// short by a full disk ends within a line, or lacks the favorites' keys when the cut fell
// between lines; on Windows, where QSettings takes keys without regard to case, it may keep a
// look-alike key ("favorites1") that no load takes for a favorite. (Other keys are not
// compared: QSettings does not read back every odd key that it writes as it was.)
bool holdsWhole(const QByteArray &contents, const QSettings &read, const QStringList &favorites)
{
    const FavoritesIni::Reading reading = readingOf(read, contents.isEmpty());
    return contents.endsWith('\n') && reading.isExact && reading.favorites == favorites;
}

} // namespace

namespace FavoritesIni {

std::optional<PlainFile> PlainFile::parse(const QByteArray &bytes)
{
    PlainFile file;
    if (!hasPlainForm)
        return std::nullopt;
    if (bytes.isEmpty())
        return file;
    const QByteArray start = generalSection + lineEnd;
    if (!bytes.startsWith(start))
        return std::nullopt;
    QSet<int> numbers;
    for (int i = start.size(); i < bytes.size();) {
        const int end = bytes.indexOf(lineEnd, i);
        const int equals = bytes.indexOf('=', i);
        if (end < 0 || equals <= i || equals > end)
            return std::nullopt;
        const QByteArray key = QByteArray::fromRawData(bytes.constData() + i, equals - i);
        const QByteArray value = bytes.mid(equals + 1, end - equals - 1);
        const char *keyEnd = bytes.constData() + equals;
        const int n = key.startsWith("Favorites") ? plainNumber(key.constData() + favoriteKeyPrefix.size(), keyEnd) : -1;
        if (!isVerbatim(value))
            return std::nullopt;
        if (key == "Number") {
            if (file.hasNumber || plainNumber(value.constData(), value.constData() + value.size()) < 0)
                return std::nullopt;
            file.hasNumber = true;
            file.number = value.toInt();
        } else if (n >= 1 && !numbers.contains(n)) {
            numbers.insert(n);
            file.favoriteValues.append({n, value});
        } else {
            return std::nullopt;
        }
        i = end + lineEnd.size();
    }
    if (!file.hasNumber && file.favoriteValues.isEmpty())
        return std::nullopt;
    return file;
}

bool PlainFile::canHold(const QStringList &favorites)
{
    return hasPlainForm && std::all_of(favorites.cbegin(), favorites.cend(), [](const QString &favorite) {
        return isVerbatim(QStringView(favorite));
    });
}

Reading PlainFile::reading() const
{
    NumberedValues values;
    values.reserve(favoriteValues.size());
    for (const auto &value : favoriteValues) {
        if (value.first <= number)
            values.append({value.first, QString::fromLatin1(value.second)});
    }
    return readingOf(values, number);
}

QByteArray PlainFile::with(const QStringList &favorites) const
{
    const int count = favorites.size();
    QVector<int> numbers;
    numbers.reserve(count + favoriteValues.size());
    QHash<int, QByteArray> kept;
    for (int n = 1; n <= count; ++n)
        numbers.append(n);
    for (const auto &value : favoriteValues) {
        if (value.first > count) {
            numbers.append(value.first);
            kept.insert(value.first, value.second);
        }
    }
    std::sort(numbers.begin(), numbers.end(), keyLess);
    QByteArray contents = generalSection + lineEnd;
    contents.reserve(contents.size() + numbers.size() * 64);
    for (const int n : qAsConst(numbers)) {
        const Digits digits(n);
        contents += "Favorites";
        contents.append(digits.text, int(digits.end - digits.text));
        contents += '=';
        contents += n <= count ? favorites.at(n - 1).toLatin1() : kept.value(n);
        contents += lineEnd;
    }
    return contents + "Number=" + QByteArray::number(count) + lineEnd;
}

SettingsCopy::SettingsCopy(const QByteArray &bytes, const QStringList &scratchParents)
    : readable(SerializedVariants::without(bytes))
    , isEmpty(bytes.isEmpty())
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
    return readingOf(*settings, isEmpty);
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
