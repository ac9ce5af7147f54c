// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesIni_p.h"

#include <QSet>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <limits>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#else
#include <QStringDecoder>
#endif

namespace {

const QLatin1String numberKey("Number");
const QLatin1String favoriteKeyPrefix("Favorites");
const QByteArray byteOrderMark("\xef\xbb\xbf");
#ifdef Q_OS_WIN
const QByteArray lineEnd("\r\n");
constexpr Qt::CaseSensitivity keyCase = Qt::CaseInsensitive;
#else
const QByteArray lineEnd("\n");
constexpr Qt::CaseSensitivity keyCase = Qt::CaseSensitive;
#endif

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One line as readIniLine cuts it, within [from, to) of the text.
struct Line
{
    int start = 0;
    int end = 0;
    int equals = -1;
    // Whether the line runs to the end of the text inside a quote or after a backslash.
    bool isOpen = false;
};

bool nextLine(const QByteArray &data, int &position, int to, Line &line)
{
    line = Line();
    line.start = position;
    while (line.start < to && (isBlank(data[line.start]) || isLineEnd(data[line.start])))
        ++line.start;
    bool quoted = false;
    int i = line.start;
    for (; i < to; ++i) {
        const char c = data[i];
        if (c == '=') {
            if (!quoted && line.equals < 0)
                line.equals = i;
        } else if (isLineEnd(c)) {
            if (i == line.start)
                ++line.start;
            else if (!quoted)
                break;
        } else if (c == '\\') {
            if (i + 1 == to) {
                line.isOpen = true;
            } else {
                const char escaped = data[++i];
                if (i + 1 < to && ((escaped == '\n' && data[i + 1] == '\r') || (escaped == '\r' && data[i + 1] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';') {
            if (i == line.start) {
                while (i < to && !isLineEnd(data[i]))
                    ++i;
                while (i < to && (isBlank(data[i]) || isLineEnd(data[i])))
                    ++i;
                line.start = i--;
            } else if (!quoted) {
                break;
            }
        }
    }
    line.isOpen = line.isOpen || (quoted && i == to);
    line.end = i;
    position = i;
    return line.end > line.start;
}

// The text of bytes as QSettings decodes it for one value, piece by piece.
class TextDecoder
{
public:
    explicit TextDecoder(bool decodesUtf8) : utf8(decodesUtf8) {}

    void append(QString &text, const char *from, int size)
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        if (utf8) {
            text += QTextCodec::codecForName("UTF-8")->toUnicode(from, size);
            return;
        }
        text += QLatin1String(from, size);
#else
        Q_UNUSED(utf8)
        text += decoder(QByteArrayView(from, size));
#endif
    }

private:
    bool utf8;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decoder{QStringDecoder::Utf8};
#endif
};

int digitValue(char c, int base)
{
    const int value = c >= '0' && c <= '9' ? c - '0'
        : c >= 'a' && c <= 'f'             ? c - 'a' + 10
        : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                           : 99;
    return value < base ? value : -1;
}

void chopBlanks(QString &text, int limit)
{
    int n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

// The value data[from, to) as iniUnescapedStringList unescapes it: one element, or a list.
QStringList unescapedValue(const QByteArray &data, int from, int to, bool utf8)
{
    static const char escapes[] = "abfnrtv\"?'\\";
    static const char escaped[] = "\a\b\f\n\r\t\v\"?'\\";
    TextDecoder decoder(utf8);
    QStringList elements{QString()};
    bool inQuotes = false;
    bool isQuoted = false;
    int i = from;
    const auto skipBlanks = [&] {
        while (i < to && isBlank(data[i]))
            ++i;
    };
    skipBlanks();
    int chopLimit = 0;
    bool endedInEscape = false;
    while (i < to && !endedInEscape) {
        QString &text = elements.last();
        const char c = data[i];
        if (c == '\\') {
            if (++i == to) {
                endedInEscape = true;
                break;
            }
            const char letter = data[i++];
            const char *known = letter ? std::strchr(escapes, letter) : nullptr;
            const int base = letter == 'x' ? 16 : digitValue(letter, 8) >= 0 ? 8 : 0;
            if (known) {
                text += QLatin1Char(escaped[known - escapes]);
            } else if (base == 16 && i == to) {
                endedInEscape = true;
            } else if (base && (base == 8 || digitValue(data[i], 16) >= 0)) {
                uint value = base == 8 ? uint(letter - '0') : 0;
                for (; i < to && digitValue(data[i], base) >= 0; ++i)
                    value = (value * uint(base) + uint(digitValue(data[i], base))) & 0xffff;
                text += QChar(ushort(value));
                endedInEscape = i == to;
            } else if (isLineEnd(letter) && i < to && isLineEnd(data[i]) && data[i] != letter) {
                ++i;
            }
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            isQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!isQuoted)
                chopBlanks(text, chopLimit);
            elements.append(QString());
            isQuoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            int j = i + 1;
            while (j < to && data[j] != '\\' && data[j] != '"' && data[j] != ',')
                ++j;
            decoder.append(text, data.constData() + i, j - i);
            i = j;
        }
    }
    if (!endedInEscape && !isQuoted)
        chopBlanks(elements.last(), chopLimit);
    return elements;
}

bool isStreamed(const QString &element)
{
    return element.startsWith(QLatin1String("@Variant(")) || element.startsWith(QLatin1String("@DateTime("));
}

// The arguments of "@Name(a b ...)" as splitArgs counts them.
int argumentCount(const QString &element, int open)
{
    int count = 0;
    for (int i = open + 1; i < element.size(); ++i)
        count += element.at(i) == QLatin1Char(' ') || element.at(i) == QLatin1Char(')');
    return count;
}

// A value's element as stringToVariant makes it.
QVariant variantOf(const QString &element)
{
    if (!element.startsWith(QLatin1Char('@')))
        return element;
    if (element.endsWith(QLatin1Char(')'))) {
        if (element.startsWith(QLatin1String("@ByteArray(")))
            return element.mid(11, element.size() - 12).toLatin1();
        if (element.startsWith(QLatin1String("@String(")))
            return element.mid(8, element.size() - 9);
        const struct { const char *name; int arguments; } geometries[] = {{"@Rect(", 4}, {"@Size(", 2}, {"@Point(", 2}};
        for (const auto &geometry : geometries) {
            const int open = int(qstrlen(geometry.name)) - 1;
            if (element.startsWith(QLatin1String(geometry.name)) && argumentCount(element, open) == geometry.arguments)
                return QVariant();
        }
        if (element == QLatin1String("@Invalid()"))
            return QVariant();
    }
    return element.startsWith(QLatin1String("@@")) ? QVariant(element.mid(1)) : QVariant(element);
}

// The value data[from, to) as QSettings makes it; nothing for one it would decode with QDataStream.
std::optional<QVariant> valueAt(const QByteArray &data, int from, int to, bool utf8)
{
    const char *begin = data.constData() + from;
    const char *end = data.constData() + to;
    // Most values hold nothing to unescape: their text with the blanks around it dropped.
    if (std::none_of(begin, end, [](char c) { return c == '\\' || c == '"' || c == ','; })) {
        while (begin != end && isBlank(*begin))
            ++begin;
        QString text;
        TextDecoder(utf8).append(text, begin, int(end - begin));
        chopBlanks(text, 0);
        if (!text.startsWith(QLatin1Char('@')))
            return QVariant(text);
    }
    const QStringList elements = unescapedValue(data, from, to, utf8);
    if (std::any_of(elements.cbegin(), elements.cend(), isStreamed))
        return std::nullopt;
    return elements.size() == 1 ? variantOf(elements.first()) : QVariant();
}

// The key data[from, to) as iniUnescapedKey makes it, after the trimming of each Qt.
QString unescapedKey(const QByteArray &data, int from, int to)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    while (to > from && isBlank(data[to - 1]))
        --to;
    const QString key = QString::fromLatin1(data.constData() + from, to - from);
#else
    const QString key = QString::fromUtf8(QByteArrayView(data.constData() + from, to - from).trimmed());
#endif
    QString result;
    result.reserve(key.size());
    for (int i = 0; i < key.size();) {
        const QChar c = key.at(i);
        if (c == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        const int digitsAt = c == QLatin1Char('%') && i + 1 < key.size() && key.at(i + 1) == QLatin1Char('U') ? i + 2 : i + 1;
        const int digits = digitsAt == i + 2 ? 4 : 2;
        bool ok = false;
        const int code = c == QLatin1Char('%') && i + 1 < key.size() && digitsAt + digits <= key.size()
            ? QStringView(key).mid(digitsAt, digits).toInt(&ok, 16) : 0;
        if (!ok) {
            result += c;
            ++i;
            continue;
        }
        result += QChar(ushort(code));
        i = digitsAt + digits;
    }
    return result;
}

// -1 for the key Number, n for Favorites<n> (n >= 1, as QString::number writes it), 0 for any other.
template <typename Text>
int ownKeyOf(const Text &key)
{
    if (key.compare(numberKey, keyCase) == 0)
        return -1;
    const int digits = int(key.size()) - favoriteKeyPrefix.size();
    if (digits < 1 || digits > 10 || !key.startsWith(favoriteKeyPrefix, keyCase))
        return 0;
    qint64 n = 0;
    for (int i = favoriteKeyPrefix.size(); i < key.size(); ++i) {
        const int digit = int(key.at(i).unicode()) - '0';
        if (digit < 0 || digit > 9 || (n == 0 && digit == 0))
            return 0;
        n = n * 10 + digit;
    }
    return n <= std::numeric_limits<int>::max() ? int(n) : 0;
}

// The same for the key data[from, to): without a copy where no byte needs unescaping or decoding.
int ownKeyAt(const QByteArray &data, int from, int to)
{
    int end = to;
    while (end > from && isBlank(data[end - 1]))
        --end;
    const bool plain = std::all_of(data.constData() + from, data.constData() + end, [](char c) {
        return c > 0x20 && c < 0x7f && c != '%' && c != '\\';
    });
    return plain ? ownKeyOf(QLatin1String(data.constData() + from, end - from)) : ownKeyOf(unescapedKey(data, from, to));
}

bool readsAsUtf8(const QByteArray &bytes)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (bytes.startsWith(byteOrderMark))
        return true;
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
#else
    Q_UNUSED(bytes)
    return true;
#endif
}

// Whether a Qt 6 build writes text as UTF-8 into bytes, as QSettings does: only where Qt 5 reads
// the file as UTF-8 too, since it holds nothing else.
bool writesUtf8Into(const QByteArray &bytes)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    Q_UNUSED(bytes)
    return false;
#else
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
#endif
}

// The text of favorite as QSettings writes a string value: printable ASCII, or UTF-8 beyond it,
// quoted where a separator or an end blank would read otherwise.
QByteArray escapedValue(const QString &favorite, bool utf8)
{
    const auto isVerbatim = [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\')
            && c != QLatin1Char(';') && c != QLatin1Char(',') && c != QLatin1Char('=');
    };
    if (!favorite.startsWith(QLatin1Char('@')) && std::all_of(favorite.cbegin(), favorite.cend(), isVerbatim))
        return favorite.toLatin1();
    const QString text = favorite.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + favorite : favorite;
    QByteArray result;
    result.reserve(text.size() + 8);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        // A surrogate pair is one character of UTF-8; a lone surrogate has none.
        const int pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const bool raw = utf8 && c >= 0x7f && (pair == 2 || !QChar::isSurrogate(c));
        needsQuotes = needsQuotes || c == ';' || c == ',' || c == '=';
        if (escapeNextIfDigit && c < 0x80 && digitValue(char(c), 16) >= 0) {
            result += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        static const char controls[] = "\a\b\f\n\r\t\v";
        const char *known = c && c < 0x80 ? std::strchr(controls, char(c)) : nullptr;
        if (c == 0) {
            result += "\\0";
            escapeNextIfDigit = true;
        } else if (known) {
            result += '\\';
            result += "abfnrtv"[known - controls];
        } else if (c == '"' || c == '\\') {
            result += '\\';
            result += char(c);
        } else if (raw) {
            result += text.mid(i, pair).toUtf8();
            i += pair - 1;
        } else if (c <= 0x1f || c >= 0x7f) {
            result += "\\x" + QByteArray::number(c, 16);
            escapeNextIfDigit = true;
        } else {
            result += char(c);
        }
    }
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' '))
        return '"' + result + '"';
    return result;
}

// Appends Favorites<n> for n and the numbers that start with its digits up to last, in QSettings'
// order of keys (that of their decimal text: 1, 10, 100, 11, ..., 2).
void appendFavoritesLines(QByteArray &lines, const QStringList &favorites, int n, bool utf8)
{
    lines += favoriteKeyPrefix.latin1();
    lines += QByteArray::number(n);
    lines += '=';
    lines += escapedValue(favorites.at(n - 1), utf8);
    lines += lineEnd;
    for (qint64 next = qint64(n) * 10; next <= favorites.size() && next < qint64(n) * 10 + 10; ++next)
        appendFavoritesLines(lines, favorites, int(next), utf8);
}

QByteArray favoritesLines(const QStringList &favorites, bool utf8)
{
    QByteArray lines;
    lines.reserve(favorites.size() * 64);
    for (int n = 1; n <= 9 && n <= favorites.size(); ++n)
        appendFavoritesLines(lines, favorites, n, utf8);
    return lines + "Number=" + QByteArray::number(favorites.size()) + lineEnd;
}

// The span of line with the line end that follows it.
std::pair<int, int> spanOf(const QByteArray &data, const Line &line)
{
    int end = line.end;
    if (end < data.size() && isLineEnd(data[end])) {
        const char first = data[end++];
        if (end < data.size() && isLineEnd(data[end]) && data[end] != first)
            ++end;
    }
    return {line.start, end};
}

// The values of Favorites<n> as (n, value) in the file's order, the last of equal n standing.
using NumberedValues = QVector<std::pair<int, QString>>;

// What the values of Favorites<n> and the value of Number, if any, hold as a list.
FavoritesIni::Reading readingOf(NumberedValues values, const std::optional<QVariant> &number, bool clean)
{
    FavoritesIni::Reading reading;
    bool isNumberText = false;
    const int count = number ? number->toInt(&isNumberText) : 0;
    reading.isExplicitlyEmpty = clean && isNumberText && count == 0;
    std::stable_sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QSet<QString> listed;
    listed.reserve(values.size());
    reading.favorites.reserve(values.size());
    int present = 0;
    for (int i = 0; i < values.size() && values.at(i).first <= count; ++i) {
        if (i + 1 < values.size() && values.at(i + 1).first == values.at(i).first)
            continue;
        ++present;
        const QString &favorite = values.at(i).second;
        if (!favorite.isEmpty() && !listed.contains(favorite)) {
            listed.insert(favorite);
            reading.favorites.append(favorite);
        }
    }
    reading.isExact = present == count && reading.favorites.size() == count;
    return reading;
}

} // namespace

namespace FavoritesIni {

Document::Document(const QByteArray &fileBytes)
    : bytes(fileBytes)
{
    const bool utf8 = readsAsUtf8(bytes);
    const int textStart = bytes.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    // Qt reads the first section from the file's first byte, a byte order mark included: its
    // lines are lexed again from there.
    int firstHeader = bytes.size();
    Line line;
    for (int position = textStart; textStart && nextLine(bytes, position, bytes.size(), line);) {
        if (bytes[line.start] == '[') {
            firstHeader = line.start;
            break;
        }
    }
    bool clean = true;
    bool inGeneral = true;
    bool ownKeys = false;
    bool implicitKeys = false;
    bool lastOpen = false;
    int generalHeaderEnd = -1;
    NumberedValues values;
    values.reserve(bytes.size() / 64);
    ownLines.reserve(bytes.size() / 64);
    std::optional<QVariant> number;
    for (int position = 0;;) {
        const int to = position < firstHeader ? firstHeader : bytes.size();
        if (!nextLine(bytes, position, to, line)) {
            if (to == bytes.size())
                break;
            continue;
        }
        lastOpen = line.isOpen;
        if (bytes[line.start] == '[') {
            const int close = bytes.indexOf(']', line.start);
            const bool closed = close >= 0 && close < line.end;
            clean = clean && closed;
            const QByteArray name = bytes.mid(line.start + 1, (closed ? close : line.end) - line.start - 1).trimmed();
            inGeneral = name.compare("general", Qt::CaseInsensitive) == 0;
            if (inGeneral && generalHeaderEnd < 0) {
                int end = line.end;
                while (end < bytes.size() && !isLineEnd(bytes[end]))
                    ++end;
                generalHeaderEnd = spanOf(bytes, Line{line.start, end, -1, false}).second;
            }
            firstHeader = std::min(firstHeader, line.start);
            continue;
        }
        if (line.equals < 0) {
            clean = false;
            continue;
        }
        implicitKeys = implicitKeys || line.start < firstHeader;
        if (!inGeneral)
            continue;
        const int key = ownKeyAt(bytes, line.start, line.equals);
        if (!key)
            continue;
        ownLines.append(spanOf(bytes, line));
        const std::optional<QVariant> value = valueAt(bytes, line.equals + 1, line.end, utf8);
        if (!value)
            continue;
        ownKeys = true;
        if (key < 0)
            number = value;
        else
            values.append({key, value->toString()});
    }
    if (!ownLines.isEmpty()) {
        insertAt = ownLines.first().first;
    } else if (generalHeaderEnd >= 0) {
        insertAt = generalHeaderEnd;
    } else if (implicitKeys) {
        insertAt = firstHeader;
    } else {
        insertAt = textStart;
        needsHeader = true;
    }
    needsLineEnd = insertAt == bytes.size() && insertAt > 0 && !isLineEnd(bytes[insertAt - 1]);
    // A line open to the end would take in what follows it; a byte order mark must stay first,
    // and Qt 5 takes it into the key of a line that follows it directly.
    const bool canTake = clean && !(insertAt == bytes.size() && lastOpen) && !(textStart && insertAt <= textStart);
    insertAt = canTake ? insertAt : -1;

    read = readingOf(values, number, clean);
    read.isFavoritesFile = clean && (bytes.isEmpty() || ownKeys);
}

std::optional<QByteArray> Document::with(const QStringList &favorites) const
{
    if (insertAt < 0)
        return std::nullopt;
    QByteArray result;
    result.reserve(bytes.size() + favorites.size() * 64 + 16);
    int from = 0;
    const auto keepUpTo = [&](int to) {
        result.append(bytes.constData() + from, to - from);
    };
    keepUpTo(insertAt);
    if (needsLineEnd)
        result += lineEnd;
    if (needsHeader)
        result += "[General]" + lineEnd;
    result += favoritesLines(favorites, writesUtf8Into(bytes));
    from = insertAt;
    for (const auto &span : ownLines) {
        keepUpTo(std::max(from, span.first));
        from = std::max(from, span.second);
    }
    keepUpTo(bytes.size());
    return result;
}

QByteArray Document::fresh(const QStringList &favorites)
{
    return "[General]" + lineEnd + favoritesLines(favorites, writesUtf8Into(QByteArray()));
}

} // namespace FavoritesIni
