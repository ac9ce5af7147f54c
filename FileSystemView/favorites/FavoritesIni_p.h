// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESINI_P_H
#define FAVORITESINI_P_H

// The favorites file's text: read as QSettings reads an INI file, and rewritten in its favorites
// lines alone, so that every other line stays byte for byte as it was.
//
// Private behaviours of Qt that this code mirrors (checked with Qt 5.15 and Qt 6.4 against
// QSettings itself, by the fuzzer and the replay test):
// - The lexer (readIniLine): leading blanks and line ends are skipped; an unquoted line end ends a
//   line, a quoted one or one after a backslash does not (so a quote left open runs to the end of
//   the file); an unquoted ';' ends the line, and at its start makes the line a comment; a line
//   without '=' that is no section makes the file a FormatError.
// - Sections (readIniFile): the name between '[' and the first ']' of the line, trimmed, is
//   General when it is "general" in any case, compared with its length; "[%General]" is the group
//   General. Keys before the first section are General's. The first section's text starts at the
//   file's first byte, so that Qt 5 takes a byte order mark into the key of the first line.
// - Keys (iniUnescapedKey): "%XX" and "%UXXXX" are characters, a backslash is '/', and nothing is
//   normalized ("/Favorites1" is no favorite). Qt 5 takes the bytes as Latin-1 and trims blanks
//   before '='; Qt 6 trims all ASCII white space, then decodes UTF-8 dropping a leading byte order
//   mark. On Windows keys are compared without regard to case. The last of equal keys wins.
// - Values (iniUnescapedStringList, stringToVariant): C escapes, "\x" and octal digits of any
//   count kept to 16 bits, quotes, unquoted commas making a list (no favorite), trailing blanks
//   chopped except after an escape and after a lone backslash at the end; "@@" is '@',
//   "@ByteArray(...)" and "@String(...)" their text, "@Rect(", "@Size(", "@Point(" with their
//   exact argument count and "@Invalid()" no text. "@Variant(" and "@DateTime(" are decoded with
//   QDataStream by QSettings; here such a line is no favorite at all. Qt 5 decodes text as Latin-1
//   unless the file starts with a byte order mark, and each piece between escapes on its own; Qt 6
//   decodes a value with one UTF-8 decoder that it never flushes.
// - The writer (iniEscapedString, writeIniFile): QSettings writes "[General]" first, its keys
//   sorted ("Favorites1", "Favorites10", ..., "Number"), each "key=value" ended by the platform's
//   line end, a value starting with '@' with another '@', and escapes every character outside
//   printable ASCII (Qt 6 writes UTF-8 instead; both read the escapes).
// - The library's own choice for Qt 5: a file whose bytes are valid UTF-8 and not all ASCII was
//   written by a Qt 6 build, and is read as UTF-8.

#include <QByteArray>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

namespace FavoritesIni {

// What a file holds for the panel.
struct Reading
{
    // False for a file that holds neither Number nor any Favorites<n> key, or that does not
    // parse cleanly: a file the panel must not rewrite as it stands.
    bool isFavoritesFile = true;
    // Whether the file parses cleanly and says Number=0 in so many words: a list of none.
    bool isExplicitlyEmpty = false;
    // The non-empty values of the keys Favorites<n> that exist for 1 <= n <= Number, by
    // ascending n, each path once (the first time it appears).
    QStringList favorites;
    // Whether Number and Favorites1 ... Favorites<Number> hold favorites exactly.
    bool isExact = true;
};

// A file's text, lexed once.
class Document
{
public:
    explicit Document(const QByteArray &fileBytes);

    const Reading &reading() const { return read; }
    // The file with its Number and Favorites<n> lines of General replaced by favorites, every
    // other byte kept; nothing when the file cannot take them so (it does not parse cleanly, or
    // its last line runs open to its end).
    std::optional<QByteArray> with(const QStringList &favorites) const;
    // A file of the favorites alone, as QSettings writes it.
    static QByteArray fresh(const QStringList &favorites);

private:
    QByteArray bytes;
    Reading read;
    // The spans of General's Number and Favorites<n> lines, each with its line end.
    QVector<std::pair<int, int>> ownLines;
    // Where General's lines go when it has none of them yet, and whether a "[General]" line must
    // come first; -1 when nowhere.
    int insertAt = -1;
    bool needsHeader = false;
    bool needsLineEnd = false;
};

} // namespace FavoritesIni

#endif // FAVORITESINI_P_H
