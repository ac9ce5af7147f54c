// SPDX-License-Identifier: BSD-3-Clause
#ifndef ARBITRARYFAVORITESFILE_H
#define ARBITRARYFAVORITESFILE_H

// A favorites file of arbitrary bytes as the panel is to read it, for the replay test and the
// fuzzer, whose files may hold anything: through QSettings, but without the key lines whose value
// QSettings would decode with QDataStream (corrupt bytes there abort a Qt 5 process), and under
// Qt 5 as UTF-8 when the bytes are valid UTF-8 and not all ASCII, as a Qt 6 build writes them.
// Both rules are stated here from QSettings' own INI reader (readIniLine, iniUnescapedStringList
// and stringToVariant of qsettings.cpp) rather than taken from the library, so that a wrong rule
// cannot agree with itself. Hand-made fixtures and what the panel writes need neither: read them
// with StoredFavorites.h.

#include "StoredFavorites.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace ArbitraryFavoritesFile {

namespace Rule {

const QByteArray byteOrderMark("\xef\xbb\xbf");

inline bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The value of c as a digit of base 8 or 16; -1 when it is none.
inline int digitValue(char c, int base)
{
    const char lower = c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c;
    const int value = QByteArray("0123456789abcdef").indexOf(lower);
    return value < base ? value : -1;
}

// A line as readIniLine cuts it: leading blanks and line ends skipped, a line end inside quotes
// or after a backslash (with the other line end that may pair with it) kept, and an unquoted ';'
// ending it, or, as its first character, making the rest of the line a comment.
struct Line
{
    int start = 0;
    int end = 0;
    int equals = -1; // the first unquoted '='
};

inline Line lineAt(const QByteArray &data, int position)
{
    Line line;
    line.start = position;
    while (line.start < data.size() && (isBlank(data[line.start]) || isLineEnd(data[line.start])))
        ++line.start;
    bool quoted = false;
    int i = line.start;
    for (; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '=' && !quoted && line.equals < 0) {
            line.equals = i;
        } else if (isLineEnd(c) && !quoted) {
            break;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < data.size()) {
            const char escaped = data[++i];
            if (i + 1 < data.size() && isLineEnd(escaped) && isLineEnd(data[i + 1]) && data[i + 1] != escaped)
                ++i;
        } else if (c == ';' && i == line.start) {
            while (i < data.size() && !isLineEnd(data[i]))
                ++i;
            while (i < data.size() && (isBlank(data[i]) || isLineEnd(data[i])))
                ++i;
            line.start = i--;
        } else if (c == ';' && !quoted) {
            break;
        }
    }
    line.end = i;
    return line;
}

// The elements of the value data[from, to) (one for a value that is no list) as
// iniUnescapedStringList unescapes them, text taken byte for byte: only their ASCII start
// matters here, and no other byte decodes to ASCII. A byte order mark at the start of a piece of
// text (the value's, or one after an escape, a quote or a comma) stands for nothing, since a UTF-8
// decoder drops it there; within a piece it is a character like any other.
inline QStringList elementsOf(const QByteArray &data, int from, int to)
{
    QStringList elements{QString()};
    bool quoted = false;
    bool pieceStart = true;
    int i = from;
    const auto skipBlanks = [&] {
        while (i < to && isBlank(data[i]))
            ++i;
    };
    // Digits of any number, kept to the 16 bits of a QChar.
    const auto readNumber = [&](int base) {
        int value = 0;
        for (; i < to && digitValue(data[i], base) >= 0; ++i)
            value = (value * base + digitValue(data[i], base)) & 0xffff;
        elements.last().append(QChar(value));
    };
    skipBlanks();
    while (i < to) {
        const char c = data[i];
        const bool atPieceStart = std::exchange(pieceStart, c == '\\' || c == '"' || c == ',');
        if (c == '\\') {
            if (++i == to)
                break;
            const char escaped = data[i++];
            const int letter = QByteArray("abfnrtv\"?'\\").indexOf(escaped);
            if (letter >= 0) {
                elements.last().append(QLatin1Char("\a\b\f\n\r\t\v\"?'\\"[letter]));
            } else if (escaped == 'x' && i < to && digitValue(data[i], 16) >= 0) {
                readNumber(16);
            } else if (digitValue(escaped, 8) >= 0) {
                --i;
                readNumber(8);
            } else if (isLineEnd(escaped) && i < to && isLineEnd(data[i]) && data[i] != escaped) {
                ++i;
            }
        } else if (c == '"') {
            quoted = !quoted;
            ++i;
            if (!quoted)
                skipBlanks();
        } else if (c == ',' && !quoted) {
            elements.append(QString());
            ++i;
            skipBlanks();
        } else if (atPieceStart && data.mid(i, byteOrderMark.size()) == byteOrderMark) {
            pieceStart = true;
            i += byteOrderMark.size();
        } else {
            elements.last().append(QLatin1Char(c));
            ++i;
        }
    }
    return elements;
}

// stringToVariant decodes these with QDataStream once they also end in ')'; the rule leaves
// that out and takes every element that starts so.
inline bool isStreamed(const QString &element)
{
    return element.startsWith(QLatin1String("@Variant(")) || element.startsWith(QLatin1String("@DateTime("));
}

} // namespace Rule

// bytes without each key line (not a section line) that holds an element QSettings would decode
// with QDataStream. QSettings starts reading after a byte order mark at the start of the file.
inline QByteArray withoutStreamedValues(const QByteArray &bytes)
{
    QByteArray kept;
    int keptFrom = 0;
    for (int i = bytes.startsWith(Rule::byteOrderMark) ? Rule::byteOrderMark.size() : 0; i < bytes.size(); ) {
        const Rule::Line line = Rule::lineAt(bytes, i);
        if (line.equals >= 0 && line.start < line.end && bytes[line.start] != '[') {
            const QStringList elements = Rule::elementsOf(bytes, line.equals + 1, line.end);
            if (std::any_of(elements.cbegin(), elements.cend(), Rule::isStreamed)) {
                kept += bytes.mid(keptFrom, line.start - keptFrom);
                keptFrom = line.end;
            }
        }
        i = line.end;
    }
    return kept + bytes.mid(keptFrom);
}

// Qt 5 reads bytes that its UTF-8 decoder takes whole, and that are not all ASCII, as UTF-8
// (the leading 'x' keeps the decoder from dropping a byte order mark, and the length from
// stopping at a NUL byte); Qt 6 reads every file so.
inline bool readsAsUtf8(const QByteArray &bytes)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const QByteArray probe = 'x' + bytes;
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) >= 0x80; })
        && QString::fromUtf8(probe.constData(), probe.size()).toUtf8() == probe;
#else
    Q_UNUSED(bytes)
    return false;
#endif
}

// The file's bytes as QSettings gets them from the panel.
inline QByteArray readable(const QByteArray &bytes)
{
    return withoutStreamedValues(bytes);
}

// QSettings over bytes as the panel has it read them.
inline StoredSettings settingsOf(const QByteArray &bytes)
{
    return StoredSettings(readable(bytes), readsAsUtf8(bytes) ? StoredSettings::Text::utf8 : StoredSettings::Text::asQSettingsReadsIt);
}

// Every value of the file at path, whatever its key.
inline QSet<QString> storedValues(const QString &path)
{
    return settingsOf(fileBytes(path)).values();
}

} // namespace ArbitraryFavoritesFile

#endif // ARBITRARYFAVORITESFILE_H
