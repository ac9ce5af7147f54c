// SPDX-License-Identifier: BSD-3-Clause
// Linux's folder reader: getdents64 and the entry types it reports, as QDir does on Linux, but
// builds no QFileInfo, leaves files undecoded and sorts only the folders. Other Unix systems
// hide entries by file flags as well or report no entry types, so they keep Qt's reading.

#include "FolderListing_p.h"
#include "ListingProgress_p.h"

#include <QFileInfo>
#include <QFile>
#include <QScopeGuard>
#include <QStringBuilder>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#else
#include <QStringDecoder>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FolderListing::ListedFolder;
using FolderListing::shortcutSuffix;

// QDir's entries are "<folder>/<name>", and their absoluteFilePath() is that path unchanged
// when it is absolute and clean. The prefix is built the way QDir builds it: one trailing
// slash dropped, and the native form decoded again. Empty when QDir would change the path,
// or when a NUL character cuts the native path short, which Qt's file-information calls refuse.
QString cleanAbsolutePrefix(const QString &folder, QByteArray *nativeFolder)
{
    if (folder.contains(QChar::Null))
        return QString();
    QString path = folder;
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    *nativeFolder = QFile::encodeName(path);
    path = QFile::decodeName(*nativeFolder);
    if (path == QLatin1String("/"))
        return path;
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    // Only segments with a character other than '.' are surely left alone by Qt's cleaning.
    bool segmentIsDots = true;
    for (int i = 1; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('/')) {
            if (segmentIsDots)
                return QString();
            segmentIsDots = true;
        } else if (c != QLatin1Char('.')) {
            segmentIsDots = false;
        }
    }
    return segmentIsDots ? QString() : path + QLatin1Char('/');
}

// The entry's whole path, as Qt reaches it.
QByteArray entryPath(const QByteArray &nativeFolder, const dirent64 &entry)
{
    return nativeFolder.endsWith('/') ? nativeFolder + entry.d_name : nativeFolder + '/' + entry.d_name;
}

// Follows a link for its type, as QFileInfo::isDir() does; DT_DIR needs no call. The link is
// reached by its whole path, as Qt reaches it, which fails where that path is too long.
bool isDirectory(const QByteArray &nativeFolder, const dirent64 &entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return ::stat(entryPath(nativeFolder, entry).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool hasShortcutSuffix(QLatin1String name)
{
    const int suffixAt = name.size() - shortcutSuffix.size();
    return suffixAt > 1 && name.at(suffixAt - 1) == QLatin1Char('.') && name.endsWith(shortcutSuffix);
}

bool isLink(const QByteArray &nativeFolder, const dirent64 &entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_LNK;
    struct stat status;
    return ::lstat(entryPath(nativeFolder, entry).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The subfolders' names as the file system holds them, unsorted: hidden ones ("." and ".."
// among them) and shortcut suffixes left out. With links given, the symbolic links go there
// unfollowed instead. False if the folder cannot be read. The entries come straight from
// getdents64, as readdir() would give them, without the directory stream that opendir()
// allocates and checks with a stat() of its own each time.
bool readFolderNames(const QByteArray &nativeFolder, std::vector<std::string> *names,
                     std::vector<std::string> *links)
{
    const int dir = ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dir < 0)
        return false;
    // Looked up once: each look-up of a thread's own variable from a shared library is a call.
    std::atomic<quint64> *const steps = ListingProgress::steps;
    ListingProgress::step(steps);
    alignas(dirent64) char buffer[16384];
    for (;;) {
        const ssize_t filled = ::getdents64(dir, buffer, sizeof buffer);
        if (filled <= 0)
            break;
        for (ssize_t at = 0; at < filled;) {
            const dirent64 &entry = *reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry.d_reclen;
            ListingProgress::step(steps);
            if (entry.d_name[0] == '.')
                continue;
            // The entry's type first: most entries are files, which it drops without their names.
            const bool isLinkApart = links && isLink(nativeFolder, entry);
            if (!isLinkApart && !isDirectory(nativeFolder, entry))
                continue;
            // Only a view of the bytes, whatever their encoding.
            const QLatin1String name(entry.d_name);
            if (!hasShortcutSuffix(name))
                (isLinkApart ? links : names)->emplace_back(name.data(), name.size());
        }
    }
    ::close(dir);
    return true;
}

// The names that a thread's listings collect, kept from one listing to the next, so that a small
// folder's listing allocates nothing for them; a huge folder's are handed back once it is done.
struct NameBuffers
{
    static NameBuffers &ofThisThread()
    {
        thread_local NameBuffers buffers;
        return buffers;
    }

    void clear()
    {
        for (std::vector<std::string> *kept : {&names, &links}) {
            if (kept->capacity() > keptCapacity)
                std::vector<std::string>().swap(*kept);
            kept->clear();
        }
    }

    static constexpr std::size_t keptCapacity = 1024;
    std::vector<std::string> names;
    std::vector<std::string> links;
};

bool isAscii(const std::string &name)
{
    return std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; });
}

// False when two names are equal but for case: QDir orders those by where its sort left them,
// which only it can tell.
template<typename Container, typename Less>
bool sortWithoutTies(Container *items, Less less)
{
    // Sorting a huge folder takes a while too: every so many comparisons count as a step.
    std::atomic<quint64> *const steps = ListingProgress::steps;
    quint64 compared = 0;
    std::sort(items->begin(), items->end(), [&](const auto &a, const auto &b) {
        if ((++compared & 1023) == 0)
            ListingProgress::step(steps);
        return less(a, b);
    });
    const auto tie = std::adjacent_find(items->cbegin(), items->cend(),
                                        [&](const auto &a, const auto &b) { return !less(a, b); });
    return tie == items->cend();
}

// QDir::IgnoreCase orders by QString::toLower(), which for ASCII names is what qstricmp
// compares: their bytes are sorted as they are, and no lower-case copies are made.
bool listAsciiFolders(const QString &prefix, std::vector<std::string> *names,
                      QVector<ListedFolder> *folders)
{
    const bool sorted = sortWithoutTies(names, [](const std::string &a, const std::string &b) {
        return qstricmp(a.c_str(), b.c_str()) < 0;
    });
    if (!sorted)
        return false;
    folders->reserve(int(names->size()));
    std::atomic<quint64> *const steps = ListingProgress::steps;
    for (const std::string &nativeName : qAsConst(*names)) {
        ListingProgress::step(steps);
        folders->append({prefix % QLatin1String(nativeName.data(), int(nativeName.size()))});
    }
    return true;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)

using NameCodec = QTextCodec;

constexpr int utf8Mib = 106; // QTextCodec::mibEnum() of UTF-8

// Qt 5 decodes file names by the locale's codec; this reader knows UTF-8 only.
const NameCodec *utf8NameCodec()
{
    const QTextCodec *codec = QTextCodec::codecForLocale();
    return codec && codec->mibEnum() == utf8Mib ? codec : nullptr;
}

// QDir skips names that the locale's codec cannot decode. It decodes a name after its folder's
// path, so a byte order mark at the start of the name is kept, not taken for a header.
bool decodeName(const QTextCodec &codec, const std::string &nativeName, QString *name)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *name = codec.toUnicode(nativeName.data(), int(nativeName.size()), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

#else

// Qt 6 decodes file names as UTF-8 on Unix, whatever the locale.
struct NameCodec
{
};

const NameCodec *utf8NameCodec()
{
    static const NameCodec utf8;
    return &utf8;
}

// QDir skips names that are not valid UTF-8. It decodes a name after its folder's path, so a
// byte order mark at the start of the name is kept, where QString::fromUtf8() would drop it.
bool decodeName(const NameCodec &, const std::string &nativeName, QString *name)
{
    const QByteArrayView bytes(nativeName.data(), qsizetype(nativeName.size()));
    if (!bytes.isValidUtf8())
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    *name = decoder.decode(bytes);
    return true;
}

#endif

// Names that are not all ASCII are decoded first and sorted by their lower-case form.
bool listDecodedFolders(const QString &prefix, const NameCodec &codec,
                        const std::vector<std::string> &names, QVector<ListedFolder> *folders)
{
    struct KeyedName
    {
        QString key;
        QString name;
    };
    std::vector<KeyedName> keyed;
    keyed.reserve(names.size());
    std::atomic<quint64> *const steps = ListingProgress::steps;
    for (const std::string &nativeName : names) {
        ListingProgress::step(steps);
        QString name;
        if (decodeName(codec, nativeName, &name))
            keyed.push_back({name.toLower(), name});
    }
    const bool sorted = sortWithoutTies(&keyed, [](const KeyedName &a, const KeyedName &b) {
        return a.key < b.key;
    });
    if (!sorted)
        return false;
    folders->reserve(int(keyed.size()));
    for (const KeyedName &found : keyed)
        folders->append({prefix % QStringView(found.name)});
    return true;
}

// The names sorted and decoded as QDir gives them; false when only QDir can tell their order.
bool listNames(const QString &prefix, const NameCodec &codec, std::vector<std::string> *names,
               QVector<ListedFolder> *folders)
{
    return std::all_of(names->cbegin(), names->cend(), isAscii) ? listAsciiFolders(prefix, names, folders)
                                                                : listDecodedFolders(prefix, codec, *names, folders);
}

} // namespace

namespace FolderListing {

QVector<ListedFolder> subfolders(const QString &folder, bool *isFolder, QVector<ListedFolder> *links)
{
    const NameCodec *codec = utf8NameCodec();
    QByteArray nativeFolder;
    const QString prefix = cleanAbsolutePrefix(folder, &nativeFolder);
    if (!codec || prefix.isEmpty())
        return subfoldersFromQDir(folder, isFolder, links);

    NameBuffers &buffers = NameBuffers::ofThisThread();
    const auto cleared = qScopeGuard([&buffers] { buffers.clear(); });
    std::vector<std::string> &names = buffers.names;
    std::vector<std::string> &linkNames = buffers.links;
    const bool read = readFolderNames(nativeFolder, &names, links ? &linkNames : nullptr);
    if (isFolder)
        *isFolder = read || QFileInfo(folder).isDir();
    if (!read)
        return {};
    QVector<ListedFolder> folders;
    if (listNames(prefix, *codec, &names, &folders) && (!links || listNames(prefix, *codec, &linkNames, links)))
        return folders;
    if (links)
        links->clear();
    return subfoldersFromQDir(folder, isFolder, links);
}

} // namespace FolderListing
