// SPDX-License-Identifier: BSD-3-Clause
#ifndef FIXTURE_H
#define FIXTURE_H

#include "SandboxedHome.h"

#include <QStringList>
#include <QTemporaryDir>

// The folders and configurations the benchmark reads, made in a temporary folder that is
// removed with the object. A sandboxed home lies in it from construction on, and each case
// selects its XDG_CONFIG_HOME with use(), so the real home is never read.
class Fixture
{
public:
    enum Config {
        DesktopIsWide,   // the Desktop is W, no favorites
        StoredFavorites, // an empty Desktop, the favorites file lists the 200 favorites
        NoFavorites,     // an empty Desktop, no favorites file
        DesktopIsHuge,   // the Desktop is H
        DesktopIsVast,   // the Desktop is V
        DesktopIsDeep,   // the Desktop is T
        DesktopIsBroad,  // the Desktop is B
    };

    Fixture();

    bool isValid() const { return valid; }
    QString wide() const { return path(QStringLiteral("W")); }
    QString huge() const { return path(QStringLiteral("H")); }
    QString vast() const { return path(QStringLiteral("V")); }
    QString deep() const { return path(QStringLiteral("T")); }
    QString broad() const { return path(QStringLiteral("B")); }
    QString emptyDesktop() const { return path(QStringLiteral("E")); }
    // The favorites file of a config, which a case may wait on.
    QString favoritesFile(Config config) const;
    QStringList favorites() const { return favoriteFolders; }

    void use(Config config) const;
    // Removes the favorites file of NoFavorites, which the previous run wrote.
    void forgetFavorites() const;

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    QString configHome(Config config) const;
    bool makeConfig(Config config, const QString &desktop);
    bool makeFavorites();
    bool makeDeep();

    QTemporaryDir dir;
    SandboxedHome sandbox;
    QStringList favoriteFolders;
    bool valid = false;
};

#endif // FIXTURE_H
