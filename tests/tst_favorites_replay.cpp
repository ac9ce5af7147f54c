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

#ifndef Q_OS_WIN
// QSettings sorts the keys it writes, but on Windows, where it keeps the order they came in.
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
#endif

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
    return settings.status() != QSettings::NoError || std::none_of(keys.cbegin(), keys.cend(), IniOracle::isFavoritesKey);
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
// file holds, the panel reads the favorites QSettings reads, shows distinct favorites taken from
// it, writes exactly what it shows with every other key as it was (a file in QSettings' own form
// byte for byte as QSettings leaves it), keeps aside whole what it must not rewrite, and is
// built in bounded time.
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
    int replacedFiles = 0;
    int settingsForm = 0;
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

    const QString loadedBy = IniOracle::readingsDiffer(contents);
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
    // A file that is no favorites file, or that cannot take the favorites in place, is kept
    // aside whole and replaced by one of the favorites alone; any other keeps every other key.
    const QList<QByteArray> aside = keptAside(file);
    QVERIFY(aside.size() <= 1);
    const bool replaced = aside.size() == 1;
    QVERIFY(!isForeign(contents) || replaced);
    // (as it was before the save that kept it aside: the load may have rewritten it first)
    QVERIFY(!replaced || aside.first() == contents || aside.first() == beforeAddition);
    const QString writtenBy = IniOracle::rewriteDiffers(beforeAddition, fileBytes(file), afterAddition, replaced);
    QVERIFY2(writtenBy.isEmpty(), qPrintable(writtenBy));
    replacedFiles += replaced;
#ifndef Q_OS_WIN
    // A file in QSettings' own form is left as QSettings would have left it.
    const bool ascii = std::all_of(afterAddition.cbegin(), afterAddition.cend(), [](const QString &path) {
        return std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    });
    if (!replaced && ascii && writtenInPlace(beforeAddition, {}, loaded) == beforeAddition) {
        QCOMPARE(fileBytes(file), writtenInPlace(beforeAddition, {}, afterAddition));
        ++settingsForm;
    }
#endif
}

void tst_FavoritesReplay::cleanupTestCase()
{
    qInfo("replayed %d corpus files and %d mutations, %d of them replaced whole, %d in QSettings' own form; "
          "slowest construction %lld ms",
          filesReplayed, mutationsReplayed, replacedFiles, settingsForm, slowestConstructionMs);
}

QTEST_MAIN(tst_FavoritesReplay)
#include "tst_favorites_replay.moc"
