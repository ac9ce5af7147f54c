// SPDX-License-Identifier: BSD-3-Clause
#include "SandboxedHome.h"

#include <QDir>
#include <QFile>

namespace {

void restoreEnv(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

// Qt refuses a runtime folder that others may enter.
bool makeRuntimeDir(const QDir &root)
{
    const QString runtime = QStringLiteral("runtime");
    return root.mkpath(runtime)
        && QFile::setPermissions(root.filePath(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

SandboxedHome::SandboxedHome(const QString &rootPath)
    : root(rootPath)
    , savedHome(qgetenv("HOME"))
    , savedConfigHome(qgetenv("XDG_CONFIG_HOME"))
    , savedRuntimeDir(qgetenv("XDG_RUNTIME_DIR"))
{
    const QDir dir(root);
    valid = dir.mkpath(QStringLiteral("home/Desktop")) && dir.mkpath(QStringLiteral("config"))
        && makeRuntimeDir(dir);
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("runtime"))));
}

SandboxedHome::~SandboxedHome()
{
    restoreEnv("HOME", savedHome);
    restoreEnv("XDG_CONFIG_HOME", savedConfigHome);
    restoreEnv("XDG_RUNTIME_DIR", savedRuntimeDir);
}

QString SandboxedHome::home() const { return QDir(root).filePath(QStringLiteral("home")); }
QString SandboxedHome::desktopPath() const { return QDir(root).filePath(QStringLiteral("home/Desktop")); }
QString SandboxedHome::configHome() const { return QDir(root).filePath(QStringLiteral("config")); }

void SandboxedHome::moveConfigHome(const QString &folder)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}
