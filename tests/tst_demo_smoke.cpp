// SPDX-License-Identifier: BSD-3-Clause
#include "TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

// Runs the built demo executable as a user would, in a private home.
class tst_DemoSmoke : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it made, so the two names must stay in step.
    void screenshot_data();
    void screenshot();
    void screenshotToUnwritablePath();
    void commandLineWithoutDisplay_data();
    void commandLineWithoutDisplay();
};

namespace {

struct Run
{
    // Stays -1 with empty out and err when the demo did not end normally. No test expects -1, so
    // such a run cannot pass for a clean exit 0 or a reported failure 1.
    int exitCode = -1;
    QString out;
    QString err;
};

Run runDemo(const QStringList &arguments, bool headless = true)
{
    // TestEnvironment has already pointed this process's HOME and XDG folders into its sandbox.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform renders without a window system, so screenshots can be taken on a
    // machine with no display.
    if (headless) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        // The platform choice goes too, otherwise an inherited "offscreen" would let the GUI start
        // and hide that it was started.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
    }
    QProcess demo;
    demo.setProcessEnvironment(environment);
    demo.start(QStringLiteral(DEMO_BINARY), arguments);
    Run run;
    // The wait also fails if the program could not be started or runs longer than 60 seconds. The
    // second wait lets a killed process end before its QProcess is destroyed.
    if (!demo.waitForFinished(60000) || demo.exitStatus() != QProcess::NormalExit) {
        demo.kill();
        demo.waitForFinished();
        return run;
    }
    run.exitCode = demo.exitCode();
    run.out = QString::fromLocal8Bit(demo.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(demo.readAllStandardError());
    return run;
}

// Compares every 7th pixel of every 7th row with the top left one: 138 by 86 samples for 960x600.
// Detail that falls between the samples goes unnoticed. The image must not be empty, since pixel
// (0, 0) is read unconditionally.
bool hasMoreThanOneColour(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

void tst_DemoSmoke::screenshot_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("expectedSize");

    // Without --size the demo must fall back to 960x600. The other two rows give --size and --lang
    // in opposite orders.
    QTest::newRow("default size") << QStringList() << QSize(960, 600);
    QTest::newRow("given size, German") << QStringList{"--size", "800x500", "--lang", "de"} << QSize(800, 500);
    QTest::newRow("given size, French") << QStringList{"--lang", "fr", "--size", "1280x800"} << QSize(1280, 800);
}

void tst_DemoSmoke::screenshot()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, expectedSize);
    TestEnvironment env;
    QVERIFY(env.isValid());
    QVERIFY(makeFolders(env.desktopPath(), {"Projects/site", "Photos"}));
    const QString file = env.root() + QStringLiteral("/shot.png");

    // The options come first and the folder last, for example --size 800x500 --lang de
    // --screenshot <root>/shot.png <desktop>.
    const Run run = runDemo(options << QStringLiteral("--screenshot") << file << env.desktopPath());

    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QFileInfo(file).size() > 0);
    QImage image;
    QVERIFY(image.load(file, "PNG"));
    QCOMPARE(image.size(), expectedSize);
    QVERIFY2(hasMoreThanOneColour(image), "the screenshot is blank");
}

void tst_DemoSmoke::screenshotToUnwritablePath()
{
    TestEnvironment env;
    QVERIFY(env.isValid());
    // The parent folder is never made, so the file cannot be created whatever rights the user
    // running the test has.
    const QString file = env.root() + QStringLiteral("/no such folder/shot.png");

    const Run run = runDemo({QStringLiteral("--screenshot"), file});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("cannot write the screenshot")), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(file));
}

void tst_DemoSmoke::commandLineWithoutDisplay_data()
{
    // Each row fills in only the stream it is about. The other gets a null QString, which
    // contains() finds in any output, so that stream is not checked.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expectedOut");
    QTest::addColumn<QString>("expectedErr");

    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QStringLiteral("fsv-demo " DEMO_VERSION) << QString();
    QTest::newRow("--help lists the options") << QStringList{"--help"} << 0
                                              << QStringLiteral("--screenshot <FILE>") << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("--lang <LANGUAGE>") << QString();
    QTest::newRow("unknown option") << QStringList{"--no-such-option"} << 1
                                    << QString() << QStringLiteral("Unknown option 'no-such-option'");
    QTest::newRow("bad size") << QStringList{"--size", "large"} << 1
                              << QString() << QStringLiteral("invalid size \"large\"");
    QTest::newRow("two folders") << QStringList{"/", "/"} << 1
                                 << QString() << QStringLiteral("at most one folder");
}

// These need no display: the command line is read before the GUI starts.
void tst_DemoSmoke::commandLineWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expectedOut);
    QFETCH(QString, expectedErr);
    TestEnvironment env;
    QVERIFY(env.isValid());

    const Run run = runDemo(arguments, false);

    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2(run.out.contains(expectedOut), qPrintable(run.out));
    QVERIFY2(run.err.contains(expectedErr), qPrintable(run.err));
}

// The test process itself needs no display: a QCoreApplication is enough for QProcess, and QImage
// loads a PNG without a GUI application.
QTEST_GUILESS_MAIN(tst_DemoSmoke)
#include "tst_demo_smoke.moc"
