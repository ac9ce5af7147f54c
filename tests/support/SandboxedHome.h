// SPDX-License-Identifier: BSD-3-Clause
#ifndef SANDBOXEDHOME_H
#define SANDBOXEDHOME_H

#include <QByteArray>
#include <QString>

// A private home below rootPath for the tests, the benchmark and the fuzzer: HOME,
// XDG_CONFIG_HOME and XDG_RUNTIME_DIR point to its folders home, config and runtime
// until the object is destroyed, and the Desktop, home/Desktop, exists from the start.
class SandboxedHome
{
public:
    explicit SandboxedHome(const QString &rootPath);
    ~SandboxedHome();
    SandboxedHome(const SandboxedHome &) = delete;
    SandboxedHome &operator=(const SandboxedHome &) = delete;

    // False when a folder could not be made.
    bool isValid() const { return valid; }
    QString home() const;
    QString desktopPath() const;
    QString configHome() const;

    // From now on, configuration files go to folder.
    static void moveConfigHome(const QString &folder);

private:
    QString root;
    QByteArray savedHome;
    QByteArray savedConfigHome;
    QByteArray savedRuntimeDir;
    bool valid = false;
};

#endif // SANDBOXEDHOME_H
