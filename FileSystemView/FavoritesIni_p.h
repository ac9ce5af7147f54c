// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESINI_P_H
#define FAVORITESINI_P_H

// The favorites file's text: read and written by a plain scanner where the file is in the plain
// form that QSettings itself writes for simple values, and through QSettings otherwise.
//
// Private behaviours of Qt that this code mirrors or works around (checked with Qt 5.15 and
// Qt 6.2 to 6.8):
// - QSettings' INI writer (QConfFileSettingsPrivate::writeIniFile, iniEscapedKey and
//   iniEscapedString): it writes "[General]", then every key of the section sorted by key, one
//   "key=value" line each, ended by "\n"; a value of printable ASCII other than ";,=\"\\" with
//   no space at either end and no leading '@' is written as it stands, an int as its decimal
//   digits. PlainFile writes exactly these bytes (and leaves a '#' to QSettings). On Windows
//   QSettings takes INI keys case-insensitively and writes them in the order they came instead
//   (the file's own first, then new ones as they were set): there every file goes through it.
// - QSettings' INI lexer (readIniLine, iniUnescapedStringList): a value that reads "@Variant("
//   or "@DateTime(" is decoded with QDataStream, which a corrupt one makes abort the process
//   under Qt 5 (see SerializedVariants); a file that does not lex cleanly gives FormatError.
// - QSettings' cache (QConfFile::fromName, QConfFileSettingsPrivate::syncConfFile): a file is
//   parsed again only when its size or modification time changed, so two versions of one size
//   within a second read alike. QSettings only ever opens private copies under fresh names.
// - QSettings' codec: Qt 5 reads and writes the file as Latin-1 with \x escapes unless an INI
//   codec is set, and writes raw UTF-8 after reading a byte order mark; Qt 6 reads and writes
//   UTF-8. Qt 5 takes bytes that are valid UTF-8 (and not all ASCII) for UTF-8, as a Qt 6 build
//   wrote them, and still writes escapes. Every Qt 5 / Qt 6 difference of the file is here.
// - QSaveFile::commit (Qt 5.15, 6): it does not report a failed flush of its buffer, so the
//   writer flushes and checks first; it syncs the file, renames it over the old one, keeps the
//   old one's permissions (not its owner) and writes through a link to its target.
// - QLockFile (tryLock, isApparentlyStale): QSettings writes under "<file>.lock"; a lock file
//   is stale after 30 s or when its process is gone, and is taken over under
//   "<file>.lock.rmlock"; an existing one is opened to be read (see FavoritesLock).

#include "FavoritesFileSystem_p.h"

#include <QByteArray>
#include <QVector>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class QSettings;

namespace FavoritesIni {

// What a file holds for the panel.
struct Reading
{
    // False for a file that holds neither Number nor any Favorites<n> key, or that does not
    // parse cleanly: a file the panel must not replace as it stands.
    bool isFavoritesFile = true;
    // The non-empty values of the keys Favorites<n> that exist for 1 <= n <= Number, by
    // ascending n, each path once (the first time it appears).
    QStringList favorites;
    // Whether Number and Favorites1 ... Favorites<Number> hold favorites exactly.
    bool isExact = true;
};

// A file of "[General]", "Number=<digits>" and "Favorites<n>=<value>" lines only, each key once,
// every value as QSettings writes it unchanged and every line ended as QSettings ends it.
class PlainFile
{
public:
    static std::optional<PlainFile> parse(const QByteArray &bytes);
    // Whether QSettings would write each of favorites as it stands.
    static bool canHold(const QStringList &favorites);

    Reading reading() const;
    // The file with Number and Favorites1 ... set to favorites, every other key kept, byte for
    // byte as QSettings writes it; favorites must pass canHold().
    QByteArray with(const QStringList &favorites) const;

private:
    bool hasNumber = false;
    int number = 0;
    // Favorites<n> by n, in the file's order.
    QVector<std::pair<int, QByteArray>> favoriteValues;
};

// QSettings over a private copy of the file in a scratch folder, without the lines that it
// would decode with QDataStream.
class SettingsCopy
{
public:
    // Tries each of the scratch parents until one holds the copy; isValid() is false when none does.
    SettingsCopy(const QByteArray &bytes, const QStringList &scratchParents);
    ~SettingsCopy();

    bool isValid() const { return settings != nullptr; }
    Reading reading() const;
    // The file with Number and Favorites1 ... set to favorites and every other key kept, as
    // QSettings writes it and read back whole; empty when what QSettings made of the file does
    // not read back whole, nothing when the scratch folder could not take it.
    std::optional<QByteArray> with(const QStringList &favorites);

private:
    bool open(const QString &parent);

    QByteArray readable;
    bool isEmpty;
    std::unique_ptr<FavoritesFileSystem::ScratchFolder> scratch;
    std::unique_ptr<QSettings> settings;
};

} // namespace FavoritesIni

#endif // FAVORITESINI_P_H
