// SPDX-License-Identifier: BSD-3-Clause
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Marks the child, which must not start a child of its own.
const char childMarker[] = "FSV_BOUND_BY_FILE_PERMISSIONS";
// Four minutes, spent on waitForFinished() alone; the start of the child is waited for separately.
constexpr int childTimeoutMs = 240 * 1000;

bool readsFileWithoutPermissions()
{
    const QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(QStringLiteral("closed")));
    // When the probe file cannot be made, the answer is false, and the test then runs in this
    // process as usual.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    // The file must be closed first, because permission bits are checked when a file is opened,
    // not while it is in use. With every bit cleared, the open below succeeds only for a process
    // exempt from that check.
    file.setPermissions({});
    return file.open(QIODevice::ReadOnly);
}

// A skipped or missing function also exits with 0: only a PASS line says that it ran.
bool passedIn(const QString &output, const QString &function)
{
    // For the function pathBarOpensWhatIsTyped this matches "PASS   :
    // tst_DemoInteraction::pathBarOpensWhatIsTyped(". The bracket keeps a longer name with the
    // same beginning from matching, and MultilineOption lets ^ match at the start of each output
    // line.
    const QRegularExpression line(QStringLiteral("^PASS   : \\S+::%1\\(")
                                          .arg(QRegularExpression::escape(function)),
                                  QRegularExpression::MultilineOption);
    return line.match(output).hasMatch();
}

} // namespace

bool bypassesFilePermissions()
{
    // Probed once per process; later calls return the stored answer.
    static const bool bypasses = readsFileWithoutPermissions();
    return bypasses;
}

QString currentTestName()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    // The tag is null outside data-driven tests; with one the result reads like
    // "addShownFolderToFavorites:context menu".
    if (const char *tag = QTest::currentDataTag())
        name += QLatin1Char(':') + QString::fromLocal8Bit(tag);
    return name;
}

QString runWithFilePermissions(const QString &testFunction)
{
    // Reached in the child only if it still bypasses permission bits. Reporting that as a failure
    // ends what would otherwise be an endless chain of children.
    if (qEnvironmentVariableIsSet(childMarker))
        return QStringLiteral("setpriv left the child process able to read any file");

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The user stays root, but with an empty bounding set the executed program gets no
    // capabilities back. The arguments go over as a list without a shell, so a data tag containing
    // spaces remains one argument.
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--no-new-privs"), QStringLiteral("--inh-caps=-all"),
                 QStringLiteral("--bounding-set=-all"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), testFunction});
    if (!child.waitForStarted())
        return QStringLiteral("cannot start setpriv: ") + child.errorString();
    if (!child.waitForFinished(childTimeoutMs)) {
        // The second wait lets the killed child end before its remaining output is read and the
        // QProcess is destroyed.
        child.kill();
        child.waitForFinished();
        return QStringLiteral("the child process did not finish:\n") + QString::fromLocal8Bit(child.readAll());
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // section() cuts "name:dataTag" down to "name", since the PASS line puts the tag inside the
    // brackets after the name.
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
            && passedIn(output, testFunction.section(QLatin1Char(':'), 0, 0));
    return passed ? QString() : QStringLiteral("in the child process:\n") + output;
}
