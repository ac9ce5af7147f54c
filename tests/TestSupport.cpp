/*
 * Gives tests a throwaway home and short ways to read the panel's tree. The environment object
 * saves three variables, points them into its temporary folder, and puts them back when it is
 * destroyed. They belong to the whole process, so environments that overlap must be destroyed in
 * reverse order of creation. The section helpers find the tree by object name and pick top-level
 * items by position; the child helpers then work on whichever item they are given.
 */
#include "TestSupport.h"

#include "FileSystemView.h"
#include "GlobalClass.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

namespace {

void setEnv(const char *name, const QByteArray &value)
{
    // qgetenv() returns a null array for a variable that was not set and an empty one for a
    // variable set to nothing, so isEmpty() would lose that difference when restoring.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

TestEnvironment::TestEnvironment()
    : savedHome(qgetenv("HOME"))
    , savedConfigHome(qgetenv("XDG_CONFIG_HOME"))
    , savedRuntimeDir(qgetenv("XDG_RUNTIME_DIR"))
{
    QDir root(dir.path());
    root.mkpath(QStringLiteral("home/Desktop"));
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("runtime"));
    // The XDG base directory specification requires that only the owner can access the runtime
    // folder, mode 0700.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))));
}

// This body runs before the members are destroyed, so the variables no longer point into the
// folder when dir removes it.
TestEnvironment::~TestEnvironment()
{
    setEnv("HOME", savedHome);
    setEnv("XDG_CONFIG_HOME", savedConfigHome);
    setEnv("XDG_RUNTIME_DIR", savedRuntimeDir);
}

bool TestEnvironment::isValid() const { return dir.isValid(); }
QString TestEnvironment::root() const { return dir.path(); }
QString TestEnvironment::home() const { return dir.filePath(QStringLiteral("home")); }
QString TestEnvironment::desktopPath() const { return dir.filePath(QStringLiteral("home/Desktop")); }
QString TestEnvironment::configHome() const { return dir.filePath(QStringLiteral("config")); }

QString TestEnvironment::favoritesFile() const
{
    // Asks the code under test instead of building the path here, so the answer depends on the
    // variables in force at the time of the call.
    return GlobalClass::GetConfigurePath(QStringLiteral("Favorites"));
}

bool makeFolders(const QString &base, const QStringList &relativePaths)
{
    const QDir dir(base);
    for (const QString &path : relativePaths) {
        // A folder that already exists counts as success. After a failure the folders made so far
        // remain.
        if (!dir.mkpath(path))
            return false;
    }
    return true;
}

bool makeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // Opening for writing empties an existing file, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QTreeWidget *treeOf(const FileSystemView &panel)
{
    return panel.findChild<QTreeWidget *>(QStringLiteral("FileSystemTreeWidget"));
}

QTreeWidgetItem *favoritesSection(const FileSystemView &panel) { return treeOf(panel)->topLevelItem(0); }
QTreeWidgetItem *desktopSection(const FileSystemView &panel) { return treeOf(panel)->topLevelItem(1); }
QTreeWidgetItem *computerSection(const FileSystemView &panel) { return treeOf(panel)->topLevelItem(2); }

QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.append(item->child(i)->text(0));
    return texts;
}

// Reads the tooltip of column 0, where the tree items keep the full path; childTexts() reads the
// visible label instead.
QStringList childPaths(const QTreeWidgetItem *item)
{
    QStringList paths;
    for (int i = 0; i < item->childCount(); ++i)
        paths.append(item->child(i)->toolTip(0));
    return paths;
}

QTreeWidgetItem *childByText(const QTreeWidgetItem *item, const QString &text)
{
    // Looks at direct children only and compares exactly, including case; of several with equal
    // text the first is returned.
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text)
            return item->child(i);
    }
    return nullptr;
}
