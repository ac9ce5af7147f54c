// SPDX-License-Identifier: BSD-3-Clause
#include "SerializedVariants_p.h"

#include <array>
#include <cstring>

// Both scans follow QSettings' own INI reader: how it cuts the file into lines, and how it
// unescapes a value into a string or a list of them.
namespace {

// The values that QSettings reads with QDataStream (QDateTime's since Qt 5.6).
const std::array<QByteArray, 2> streamedPrefixes{{QByteArrayLiteral("@Variant("), QByteArrayLiteral("@DateTime(")}};
constexpr int longestPrefix = 10;
// The prefixes are ASCII: any other character before them, whatever it is, rules them out.
constexpr char nonAscii = '\x80';
constexpr int maxCharacter = 0xffff;
const QByteArray utf8Bom = QByteArrayLiteral("\xef\xbb\xbf");
constexpr char escapeLetters[] = "abfnrtv\"?'\\";
constexpr char escapeValues[] = "\a\b\f\n\r\t\v\"?'\\";

// The first characters of one value or list element, as QSettings unescapes it.
class ElementStart
{
public:
    void append(int character)
    {
        if (text.size() < longestPrefix)
            text.append(character < 0x80 ? char(character) : nonAscii);
    }

    bool isStreamed() const
    {
        for (const QByteArray &prefix : streamedPrefixes) {
            if (text.startsWith(prefix))
                return true;
        }
        return false;
    }

    void clear() { text.clear(); }

private:
    QByteArray text;
};

bool isValueSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineSpace(char c)
{
    return isValueSpace(c) || c == '\n' || c == '\r';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octalDigitValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

int skipValueSpaces(const QByteArray &data, int i, int to)
{
    while (i < to && isValueSpace(data.at(i)))
        ++i;
    return i;
}

// Reads the digits from i on, of any length, kept to 16 bits as QChar keeps them; returns the
// index after them.
int readNumber(const QByteArray &data, int i, int to, int base, int (*digitValue)(char), ElementStart &element)
{
    int value = 0;
    for (; i < to && digitValue(data.at(i)) >= 0; ++i)
        value = (value * base + digitValue(data.at(i))) & maxCharacter;
    element.append(value);
    return i;
}

// Reads the escape whose backslash is at i; returns the index after it. An unknown escape, a
// "\x" without digits and an escaped line end stand for nothing.
int readEscape(const QByteArray &data, int i, int to, ElementStart &element)
{
    if (++i >= to)
        return to;
    const char c = data.at(i++);
    const char *letter = c == '\0' ? nullptr : std::strchr(escapeLetters, c);
    if (letter) {
        element.append(escapeValues[letter - escapeLetters]);
    } else if (c == 'x') {
        if (i < to && hexDigitValue(data.at(i)) >= 0)
            return readNumber(data, i, to, 16, hexDigitValue, element);
    } else if (octalDigitValue(c) >= 0) {
        return readNumber(data, i - 1, to, 8, octalDigitValue, element);
    } else if (isLineEnd(c) && i < to && isLineEnd(data.at(i)) && data.at(i) != c) {
        ++i;
    }
    return i;
}

// Reads unescaped text from i up to the next backslash, quote or comma; returns the index after
// it. A UTF-8 byte order mark is taken for nothing, as a UTF-8 decoder may drop it.
int readText(const QByteArray &data, int i, int to, ElementStart &element)
{
    int j = i;
    do {
        if (j + utf8Bom.size() <= to && std::memcmp(data.constData() + j, utf8Bom.constData(), utf8Bom.size()) == 0) {
            j += utf8Bom.size();
        } else {
            element.append(uchar(data.at(j)));
            ++j;
        }
    } while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',');
    return j;
}

// A line as QSettings reads it: within quotes or after a backslash, a line end does not end it;
// an unquoted ';' does, and starts a comment when it starts the line.
struct Line
{
    int start = 0;
    int end = 0;
    int equals = -1;
};

int skipComment(const QByteArray &data, int i)
{
    while (i < data.size() && !isLineEnd(data.at(i)))
        ++i;
    while (i < data.size() && isLineSpace(data.at(i)))
        ++i;
    return i;
}

Line readLine(const QByteArray &data, int from)
{
    Line line;
    line.start = from;
    while (line.start < data.size() && isLineSpace(data.at(line.start)))
        ++line.start;
    bool inQuotes = false;
    int i = line.start;
    while (i < data.size()) {
        const char c = data.at(i++);
        if (c == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = i - 1;
        } else if (isLineEnd(c)) {
            if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < data.size() && isLineEnd(data.at(i++)) && i < data.size() && isLineEnd(data.at(i))
                && data.at(i) != data.at(i - 1))
                ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == line.start + 1) {
                i = skipComment(data, i);
                line.start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    line.end = i;
    return line;
}

bool isStreamedKeyLine(const QByteArray &data, const Line &line)
{
    return line.equals >= 0 && data.at(line.start) != '['
        && SerializedVariants::mayHold(data, line.equals + 1, line.end);
}

} // namespace

bool SerializedVariants::mayHold(const QByteArray &data, int from, int to)
{
    ElementStart element;
    bool inQuotes = false;
    int i = skipValueSpaces(data, from, to);
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            i = readEscape(data, i, to, element);
        } else if (c == '"') {
            inQuotes = !inQuotes;
            i = inQuotes ? i + 1 : skipValueSpaces(data, i + 1, to);
        } else if (c == ',' && !inQuotes) {
            if (element.isStreamed())
                return true;
            element.clear();
            i = skipValueSpaces(data, i + 1, to);
        } else {
            i = readText(data, i, to, element);
        }
    }
    return element.isStreamed();
}

QByteArray SerializedVariants::without(const QByteArray &data)
{
    QByteArray kept;
    int keptUpTo = 0;
    // QSettings reads past a byte order mark at the start of the file.
    int i = data.startsWith(utf8Bom) ? utf8Bom.size() : 0;
    while (i < data.size()) {
        const Line line = readLine(data, i);
        if (line.end > line.start && isStreamedKeyLine(data, line)) {
            kept += data.mid(keptUpTo, line.start - keptUpTo);
            keptUpTo = line.end;
        }
        i = line.end;
    }
    return keptUpTo == 0 ? data : kept + data.mid(keptUpTo);
}
