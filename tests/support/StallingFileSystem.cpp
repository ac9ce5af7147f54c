// SPDX-License-Identifier: BSD-3-Clause
#include "StallingFileSystem.h"
#include "TestSupport.h"

#include <QDir>

namespace {
constexpr int answerTimeoutMs = 10000;
}

StallingFileSystem::StallingFileSystem(const QString &folder, const QString &mountPoint)
{
#ifdef FSV_STALLING_FS
    if (!QDir().mkpath(folder) || !QDir().mkpath(mountPoint)) {
        reason = QStringLiteral("cannot make %1 or %2").arg(folder, mountPoint);
        return;
    }
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Unmounted while requests wait, libfuse leaves blocks of its own behind; and its loop
    // threads, which ThreadSanitizer does not see start, end with its ignores still on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    environment.insert(QStringLiteral("TSAN_OPTIONS"),
                       environment.value(QStringLiteral("TSAN_OPTIONS")) + QStringLiteral(":report_ignores=0"));
    server.setProcessEnvironment(environment);
    server.start(QStringLiteral(FSV_STALLING_FS), {folder, mountPoint});
    const QString ready = command(nullptr);
    if (ready != QLatin1String("ready"))
        reason = ready.isEmpty() ? QStringLiteral("the FUSE file system did not start") : ready;
#else
    Q_UNUSED(folder)
    Q_UNUSED(mountPoint)
    reason = QStringLiteral("built without libfuse3 (Linux only)");
#endif
}

StallingFileSystem::~StallingFileSystem()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.closeWriteChannel();
    if (!server.waitForFinished(answerTimeoutMs))
        server.kill();
    server.waitForFinished();
}

bool StallingFileSystem::stall()
{
    return command("stall\n") == QLatin1String("ok");
}

bool StallingFileSystem::stallFor(int ms)
{
    return command(QStringLiteral("stall %1\n").arg(ms).toLatin1().constData()) == QLatin1String("ok");
}

bool StallingFileSystem::answer()
{
    return command("answer\n") == QLatin1String("ok");
}

qint64 StallingFileSystem::foldersOpened()
{
    bool ok = false;
    const qint64 count = command("count\n").toLongLong(&ok);
    return ok ? count : -1;
}

// Sends line (none for null) and reads the answer's line.
QString StallingFileSystem::command(const char *line)
{
    if (line)
        server.write(line);
    while (!server.canReadLine()) {
        if (!server.waitForReadyRead(answerTimeoutMs))
            return QString();
    }
    return QString::fromLocal8Bit(server.readLine()).trimmed();
}

StallingShare::StallingShare(const QString &root)
    : folder(QDir(root).filePath(QStringLiteral("backing")))
    , mountPoint(QDir(root).filePath(QStringLiteral("mnt")))
    , fs((makeFolders(folder, {"share/inner/deep", "loop"}), folder), mountPoint)
{
}

QString StallingShare::path(const QString &relative) const
{
    return QDir(mountPoint).filePath(relative);
}
