// SPDX-License-Identifier: BSD-3-Clause
#include "ArbitraryFavoritesFile.h"
#include "FileSystemView.h"
#include "IniMutations.h"
#include "IniReaders.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const int mutationCount = 400;
const quint32 mutationSeed = 20261222;
// Only a hang comes near this: construction reads the file and a few tiny folders.
const qint64 constructionLimitMs = 10000;

QVector<SeedFile> readCorpus(const QString &path)
{
    QVector<SeedFile> corpus;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        if (file.open(QIODevice::ReadOnly))
            corpus.append({entry.fileName(), file.readAll()});
    }
    return corpus;
}

QStringList duplicatesIn(const QStringList &paths)
{
    QSet<QString> seen;
    QStringList duplicates;
    for (const QString &path : paths) {
        if (seen.contains(path))
            duplicates.append(path);
        seen.insert(path);
    }
    return duplicates;
}

QStringList notIn(const QStringList &paths, const QSet<QString> &values)
{
    QStringList missing;
    for (const QString &path : paths) {
        if (!values.contains(path))
            missing.append(path);
    }
    return missing;
}

void writeInPlace(const QString &path, const QStringList &favorites)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Number"), favorites.size());
    for (int i = 0; i < favorites.size(); ++i)
        settings.setValue(QStringLiteral("Favorites") + QString::number(i + 1), favorites.at(i));
}

// The bytes that a lone panel has always left: QSettings rewriting the file in place, as the
// panel has it read the file, for the loaded list when there was one, then for the list with
// the addition.
QByteArray writtenInPlace(const QByteArray &contents, const QStringList &loaded, const QStringList &afterAddition)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Favorites.ini"));
    if (!makeFile(path, ArbitraryFavoritesFile::readable(contents)))
        return QByteArray();
    if (!loaded.isEmpty())
        writeInPlace(path, loaded);
    writeInPlace(path, afterAddition);
    return fileBytes(path);
}

bool isFavoriteKey(const QString &key)
{
    const QLatin1String prefix("Favorites");
    bool isNumber = false;
    const int n = key.mid(prefix.size()).toInt(&isNumber);
    return key == QLatin1String("Number") || (isNumber && n >= 1 && key == prefix + QString::number(n));
}

// A file that the panel keeps aside rather than rewrite: one that is not empty and either does
// not parse cleanly or holds neither Number nor a key Favorites<n>.
bool isForeign(const QByteArray &contents)
{
    if (contents.isEmpty())
        return false;
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Favorites.ini"));
    if (!makeFile(path, ArbitraryFavoritesFile::readable(contents)))
        return false;
    const QSettings settings(path, QSettings::IniFormat);
    const QStringList keys = settings.childKeys();
    return settings.status() != QSettings::NoError || std::none_of(keys.cbegin(), keys.cend(), isFavoriteKey);
}

// Whether contents, as QSettings wrote them, hold favorites as Number and Favorites<n>, spelled
// as they are (QSettings on Windows would find "favorites1" for Favorites1).
bool holds(const QByteArray &contents, const QStringList &favorites)
{
    const StoredSettings settings(contents);
    if (!contents.endsWith('\n') || settings.number() != favorites.size() || settings.favorites(favorites.size()) != favorites)
        return false;
    const QStringList keys = settings->childKeys();
    for (int n = 1; n <= favorites.size(); ++n) {
        if (!keys.contains(QStringLiteral("Favorites") + QString::number(n)))
            return false;
    }
    return true;
}

// The files that a panel kept aside beside file, by their bytes.
QList<QByteArray> keptAside(const QString &file)
{
    QList<QByteArray> kept;
    const QFileInfo info(file);
    const QStringList names = QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".damaged-*")});
    for (const QString &name : names)
        kept.append(fileBytes(info.absoluteDir().filePath(name)));
    return kept;
}

} // namespace

// Replays the fuzzer's seed corpus and seeded mutations of it as favorites files: whatever the
// file holds, the panel shows distinct favorites taken from it, writes exactly what it shows,
// byte for byte as a lone panel always has (whichever of its readers and writers took the
// file), keeps aside whole what it must not rewrite, and is built in bounded time.
class tst_FavoritesReplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replay_data();
    void replay();
    void cleanupTestCase();

private:
    QVector<SeedFile> corpus;
    int filesReplayed = 0;
    int mutationsReplayed = 0;
    int plainReplayed = 0;
    qint64 slowestConstructionMs = 0;
};

void tst_FavoritesReplay::initTestCase()
{
    corpus = readCorpus(QStringLiteral(FAVORITES_CORPUS_DIR));
    QVERIFY2(!corpus.isEmpty(), FAVORITES_CORPUS_DIR " holds no file");
}

void tst_FavoritesReplay::replay_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("mutated");

    for (const SeedFile &file : qAsConst(corpus))
        QTest::newRow(qPrintable(file.name)) << file.contents << false;
    IniMutator mutator(corpus, mutationSeed);
    for (int i = 1; i <= mutationCount; ++i) {
        const Mutation mutation = mutator.next();
        QTest::addRow("mutation %d: %s", i, qPrintable(mutation.description)) << mutation.contents << true;
    }
}

void tst_FavoritesReplay::replay()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, mutated);

    TestEnvironment env;
    QVERIFY(env.isValid());
    // Relative favorites name folders below the working folder.
    QVERIFY(makeFolders(env.root(), {"A/a1", "B", "added"}));
    const ScopedCurrentDir inRoot(env.root());
    QVERIFY(inRoot.isValid());
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, contents));
    const QSet<QString> stored = ArbitraryFavoritesFile::storedValues(file);

    plainReplayed += FavoritesIni::PlainFile::parse(contents).has_value();
    const QString loadedBy = plainAndSettingsDiffer(contents, {});
    QVERIFY2(loadedBy.isEmpty(), qPrintable(loadedBy));

    QElapsedTimer clock;
    clock.start();
    FileSystemView panel;
    const qint64 constructionMs = clock.elapsed();
    slowestConstructionMs = qMax(slowestConstructionMs, constructionMs);
    QVERIFY2(constructionMs < constructionLimitMs, qPrintable(QString::number(constructionMs) + " ms"));
    ++(mutated ? mutationsReplayed : filesReplayed);

    const QStringList loaded = childPaths(favoritesSection(panel));
    QCOMPARE(duplicatesIn(loaded), QStringList());
    QCOMPARE(notIn(loaded, stored), QStringList());
    // The file holds the favorites loaded (written at once unless it held them exactly); with
    // none, it is as it was.
    if (loaded.isEmpty()) {
        QCOMPARE(fileBytes(file), contents);
    } else {
        const StoredSettings afterLoading = ArbitraryFavoritesFile::settingsOf(fileBytes(file));
        QCOMPARE(afterLoading.number(), loaded.size());
        QCOMPARE(afterLoading.favorites(loaded.size()), loaded);
    }

    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QStringList afterAddition = loaded + QStringList(env.root() + QStringLiteral("/added"));
    const QByteArray beforeAddition = fileBytes(file);
    addFavorite(host, afterAddition.last());
    QCOMPARE(childPaths(favoritesSection(panel)), afterAddition);
    const QString writtenBy = plainAndSettingsDiffer(contents, afterAddition);
    QVERIFY2(writtenBy.isEmpty(), qPrintable(writtenBy));
    QCOMPARE(storedNumber(file), afterAddition.size());
    QCOMPARE(storedFavorites(file, afterAddition.size()), afterAddition);
    // A file that is no favorites file, or that QSettings cannot rewrite whole, is kept aside
    // whole and replaced by one of the favorites alone.
    const QByteArray inPlace = writtenInPlace(contents, loaded, afterAddition);
    const bool replaced = isForeign(contents) || !holds(inPlace, afterAddition);
    // (as it was before the save that kept it aside: the load may have rewritten it first)
    const QList<QByteArray> aside = keptAside(file);
    QCOMPARE(aside.size(), replaced ? 1 : 0);
    QVERIFY(!replaced || aside.first() == contents || aside.first() == beforeAddition);
    if (replaced)
        QCOMPARE(fileBytes(file), writtenInPlace(QByteArray(), {}, afterAddition));
    // Read as UTF-8 now, such a file was read differently before.
    else if (!ArbitraryFavoritesFile::readsAsUtf8(ArbitraryFavoritesFile::readable(contents)))
        QCOMPARE(fileBytes(file), inPlace);
}

void tst_FavoritesReplay::cleanupTestCase()
{
    qInfo("replayed %d corpus files and %d mutations, %d of them in the plain form; slowest construction %lld ms",
          filesReplayed, mutationsReplayed, plainReplayed, slowestConstructionMs);
}

QTEST_MAIN(tst_FavoritesReplay)
#include "tst_favorites_replay.moc"
