// SPDX-License-Identifier: BSD-3-Clause
// One favorites file for the Qt 5 and the Qt 6 build: a list written by either build loads
// unchanged in the other, and so does the file once the other build has loaded it, written it
// back and added a favorite. Each build's panel runs in its own helper process.

#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

constexpr int helperTimeoutMs = 60000;

struct Build
{
    int qtMajor;
    QString exchange;
};

const Build thisBuild{QT_VERSION_MAJOR, QStringLiteral(FAVORITES_EXCHANGE)};
const Build otherBuild{OTHER_QT_MAJOR, QStringLiteral(OTHER_FAVORITES_EXCHANGE)};

// Runs a build's helper over the environment's favorites file: it adds the favorites and
// returns the ones its panel shows.
QStringList exchange(const Build &build, const TestEnvironment &env, const QStringList &added)
{
    QProcess helper;
    helper.start(build.exchange, {env.configHome()});
    if (!helper.waitForStarted(helperTimeoutMs))
        return {QStringLiteral("cannot start ") + build.exchange};
    for (const QString &path : added)
        helper.write(path.toUtf8() + '\n');
    helper.closeWriteChannel();
    if (!helper.waitForFinished(helperTimeoutMs) || helper.exitStatus() != QProcess::NormalExit
        || helper.exitCode() != 0)
        return {QStringLiteral("the helper failed: ") + QString::fromLocal8Bit(helper.readAllStandardError())};
    return QString::fromUtf8(helper.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList underFolder(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(QDir(folder).filePath(name));
    return paths;
}

} // namespace

Q_DECLARE_METATYPE(Build)

class tst_FavoritesAcrossBuilds : public QObject
{
    Q_OBJECT

private slots:
    void loadsUnchangedInTheOtherBuild_data();
    void loadsUnchangedInTheOtherBuild();
};

void tst_FavoritesAcrossBuilds::loadsUnchangedInTheOtherBuild_data()
{
    QTest::addColumn<Build>("writer");
    QTest::addColumn<Build>("reader");
    QTest::addColumn<QStringList>("names"); // of folders on the Desktop, added in this order

    const QList<QPair<const char *, QStringList>> lists = {
        {"ASCII, with the INI format's special characters",
         {"plain", "with space", "semi;colon", "equals=sign", "comma,list", "#hash", "quote\"d",
          "back\\slash", "percent%41"}},
        {"Latin-1 letters", {"Ärger", "café", "naïve", "Øre"}},
        {"beyond Latin-1", {"中文", "Ελληνικά", "€uro", "emoji😀"}},
        {"ASCII and non-ASCII mixed", {"Alpha", "Ärger", "Zulu", "中文"}},
    };
    for (const auto &list : lists) {
        for (const auto &[writer, reader] : {std::pair(thisBuild, otherBuild), std::pair(otherBuild, thisBuild)}) {
            QTest::addRow("%s, Qt %d to Qt %d", list.first, writer.qtMajor, reader.qtMajor)
                << writer << reader << list.second;
        }
    }
}

void tst_FavoritesAcrossBuilds::loadsUnchangedInTheOtherBuild()
{
    QFETCH(Build, writer);
    QFETCH(Build, reader);
    QFETCH(QStringList, names);

    TestEnvironment env;
    const QString added = QStringLiteral("Zusätzlich");
    QVERIFY(makeFolders(env.desktopPath(), names + QStringList{added}));
    const QStringList favorites = underFolder(env.desktopPath(), names);
    const QStringList extended = favorites + underFolder(env.desktopPath(), {added});

    QCOMPARE(exchange(writer, env, favorites), favorites);
    QCOMPARE(exchange(reader, env, {}), favorites);
    QCOMPARE(exchange(writer, env, {}), favorites);
    QCOMPARE(exchange(reader, env, {extended.last()}), extended);
    QCOMPARE(exchange(writer, env, {}), extended);
}

QTEST_GUILESS_MAIN(tst_FavoritesAcrossBuilds)

#include "tst_favorites_across_builds.moc"
