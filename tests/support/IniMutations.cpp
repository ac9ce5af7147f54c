// SPDX-License-Identifier: BSD-3-Clause
#include "IniMutations.h"

#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace {

// INI syntax, QSettings' own markers and escapes, and bytes that are no text.
const QByteArray tokens[] = {
    "=", "\n", "\r\n", "\r", "[", "]", "[General]", "\\", "\\x", "\\0", "\"", ",", ";", "#",
    "%", "%U", "@Variant(", "@ByteArray(", "@", ")", "Favorites", "Number=", "/", " ",
    QByteArray("\0", 1), "\xff", "\xef\xbb\xbf",
};
const char *const numberValues[] = {
    "0", "1", "2", "3", "-1", "2147483647", "2147483648", "-2147483648", "99999999999",
    "two", "0x3", " 2 ", "1e2", "", "\"2\"", "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x2)",
};
const char *const keyNumbers[] = {
    "0", "1", "2", "3", "01", "+1", "-1", "2147483647", "2147483648", "4294967297",
};

// Control bytes, non-ASCII and '%' percent-encoded; INI punctuation as it is.
QString printable(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toPercentEncoding(" =/@()[]\\\",;#+-"));
}

} // namespace

IniMutator::IniMutator(QVector<SeedFile> seedFiles, quint32 seed)
    : seeds(std::move(seedFiles))
    , random(seed)
{
}

Mutation IniMutator::next()
{
    const SeedFile &seed = seeds.at(upTo(seeds.size() - 1));
    Mutation mutation{seed.contents, QString()};
    QStringList steps;
    for (int count = 1 + upTo(2); count > 0; --count)
        steps.append(mutate(mutation.contents));
    mutation.description = steps.join(QLatin1String(", ")) + QLatin1String(" of ") + seed.name;
    return mutation;
}

QString IniMutator::mutate(QByteArray &data)
{
    switch (upTo(6)) {
    case 0:
        return flipBit(data);
    case 1:
        return insertToken(data);
    case 2:
        return deleteRun(data);
    case 3:
        return splice(data);
    case 4:
        return rewriteNumber(data);
    case 5:
        return renumberKey(data);
    default:
        return repeatEntry(data);
    }
}

QString IniMutator::flipBit(QByteArray &data)
{
    if (data.isEmpty())
        return insertToken(data);
    const int at = upTo(data.size() - 1);
    const int bit = upTo(7);
    data[at] = char(data.at(at) ^ (1 << bit));
    return QStringLiteral("flip bit %1 at %2").arg(bit).arg(at);
}

QString IniMutator::insertToken(QByteArray &data)
{
    const QByteArray &token = pick(tokens);
    const int at = upTo(data.size());
    data.insert(at, token);
    return QStringLiteral("insert %1 at %2").arg(printable(token), QString::number(at));
}

QString IniMutator::deleteRun(QByteArray &data)
{
    if (data.isEmpty())
        return insertToken(data);
    const int at = upTo(data.size() - 1);
    const int length = 1 + upTo(15);
    data.remove(at, length);
    return QStringLiteral("delete %1 at %2").arg(length).arg(at);
}

QString IniMutator::splice(QByteArray &data)
{
    const SeedFile &other = seeds.at(upTo(seeds.size() - 1));
    const int cut = upTo(data.size());
    const int from = upTo(other.contents.size());
    data = data.left(cut) + other.contents.mid(from);
    return QStringLiteral("splice %1 from %2 at %3")
        .arg(other.name, QString::number(from), QString::number(cut));
}

// Latin-1 carries every byte through QString unchanged, so the regular expressions see the file.
QString IniMutator::rewriteNumber(QByteArray &data)
{
    static const QRegularExpression numberLine(QStringLiteral("Number[ \\t]*=[^\\r\\n]*"));
    const QString line = QLatin1String("Number=") + QLatin1String(pick(numberValues));
    QString text = QString::fromLatin1(data);
    const QRegularExpressionMatch match = numberLine.match(text);
    if (match.hasMatch())
        text.replace(match.capturedStart(), match.capturedLength(), line);
    else
        text += QLatin1Char('\n') + line + QLatin1Char('\n');
    data = text.toLatin1();
    return QStringLiteral("set %1").arg(printable(line.toLatin1()));
}

QString IniMutator::renumberKey(QByteArray &data)
{
    static const QRegularExpression favoriteKey(QStringLiteral("Favorites(\\d+)"));
    const QString number = QLatin1String(pick(keyNumbers));
    QString text = QString::fromLatin1(data);
    QVector<QRegularExpressionMatch> keys;
    for (auto it = favoriteKey.globalMatch(text); it.hasNext();)
        keys.append(it.next());
    if (keys.isEmpty()) {
        text += QLatin1String("\nFavorites") + number + QLatin1String("=A\n");
    } else {
        const QRegularExpressionMatch &key = keys.at(upTo(keys.size() - 1));
        text.replace(key.capturedStart(1), key.capturedLength(1), number);
    }
    data = text.toLatin1();
    return QStringLiteral("renumber a key to Favorites%1").arg(number);
}

// Stores the value of a random "Favorites" entry again under another small key number.
QString IniMutator::repeatEntry(QByteArray &data)
{
    static const QRegularExpression favoriteEntry(
        QStringLiteral("Favorites\\d+[ \\t]*=([^\\r\\n]*)"));
    QString text = QString::fromLatin1(data);
    QVector<QRegularExpressionMatch> entries;
    for (auto it = favoriteEntry.globalMatch(text); it.hasNext();)
        entries.append(it.next());
    if (entries.isEmpty())
        return renumberKey(data);
    const QString value = entries.at(upTo(entries.size() - 1)).captured(1);
    const QString key = QLatin1String("Favorites") + QString::number(1 + upTo(entries.size() + 1));
    text += QLatin1Char('\n') + key + QLatin1Char('=') + value + QLatin1Char('\n');
    data = text.toLatin1();
    return QStringLiteral("repeat %1 as %2").arg(printable(value.toLatin1()), key);
}
