// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include "FakeHost.h"
#include "SandboxedHome.h"
#include "ScopedCurrentDir.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVector>

class FileSystemView;
class FileSystemViewForm;

QT_BEGIN_NAMESPACE
class QPushButton;
class QSignalSpy;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

// The untranslated labels of the sections, which their presses emit.
namespace SectionLabel {
inline const QString favorites = QStringLiteral("Favorites");
inline const QString desktop = QStringLiteral("Desktop");
inline const QString computer = QStringLiteral("This Computer");
}

// A fresh, private home for one test: HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
// point into a temporary folder that is removed with the object. The Desktop
// is $HOME/Desktop and exists from the start. On Windows, where Qt reads neither HOME nor
// XDG_*, the user's shell folders Desktop and Local AppData point there instead, in the
// registry, until the object is destroyed: run such tests one at a time.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    // From now on, configuration files go to folder (XDG_CONFIG_HOME, or Local AppData).
    void moveConfigHome(const QString &folder);

    bool isValid() const;
    QString root() const;
    QString home() const;
    QString desktopPath() const;
    QString configHome() const;
    // The favorites file the panel uses in this environment (not created).
    QString favoritesFile() const;
    // text with the placeholders of the tests' tables replaced: {root} by root(), {home} by
    // home(), {desktop} by desktopPath().
    QString expanded(QString text) const;

private:
    QTemporaryDir dir;
    SandboxedHome sandbox;
#ifdef Q_OS_WIN
    struct ShellFolder
    {
        QString name;
        bool existed = false;
        quint32 type = 0;
        QByteArray data;
    };
    QVector<ShellFolder> savedShellFolders;
#endif
};

// Creates the folders (and their parents) given relative to base; false on failure.
bool makeFolders(const QString &base, const QStringList &relativePaths);
// Creates an empty file (its parent must exist); false on failure.
bool makeFile(const QString &path, const QByteArray &contents = QByteArray());
// Creates path as a link to target, as QFile::link makes one: a symbolic link on Unix, whose
// relative target stays relative to the link's folder, and a shortcut on Windows (path then
// ends in ".lnk"); false on failure.
bool makeLink(const QString &path, const QString &target);
// Creates the links given as "name=target" below base with makeLink; false on the first failure.
bool makeLinks(const QString &base, const QStringList &links);

QTreeWidget *treeOf(const FileSystemView &panel);
QTreeWidgetItem *favoritesSection(const FileSystemView &panel);
QTreeWidgetItem *desktopSection(const FileSystemView &panel);
QTreeWidgetItem *computerSection(const FileSystemView &panel);
QPushButton *closeButtonOf(const FileSystemView &panel);
QStringList childTexts(const QTreeWidgetItem *item);
QStringList childPaths(const QTreeWidgetItem *item);
// The texts and paths (tool tips) of the three sections.
QStringList sectionTexts(const FileSystemView &panel);
QStringList sectionPaths(const FileSystemView &panel);
// The first argument of each emission the spy saw.
QStringList spiedTexts(const QSignalSpy &spy);
// The child whose text is text, or null.
QTreeWidgetItem *childByText(const QTreeWidgetItem *item, const QString &text);

// Presses item with button on its tree's viewport at the item's visual rectangle, as a user
// would (press, then release). The item is scrolled into view first, and QTreeView::scrollTo
// expands its collapsed ancestors as it does for a user. False if the item is in no tree or
// not on screen (show the panel and wait for it to be exposed first).
bool pressItem(QTreeWidgetItem *item, Qt::MouseButton button = Qt::LeftButton);
// The item reached from the top level by following texts (column 0), or null.
QTreeWidgetItem *itemByTexts(const FileSystemView &panel, const QStringList &texts);

// Writes $XDG_CONFIG_HOME/user-dirs.dirs (configHome is TestEnvironment::configHome()).
bool writeUserDirs(const QString &configHome, const QByteArray &contents);

// The panel's private data members, read through member pointers (the class is unchanged).
FileSystemViewForm *formOf(const FileSystemView &panel);
QTreeWidgetItem *favoritesItemOf(const FileSystemView &panel);
QTreeWidgetItem *computerItemOf(const FileSystemView &panel);
QString configurePathOf(const FileSystemView &panel);
const QTimer &pollTimerOf(const FileSystemView &panel);
// The byte offset of each data member inside the object, in the order ui, favoritesItem,
// computerItem, configurePath, folderCheckTimer.
QVector<qptrdiff> memberOffsetsOf(const FileSystemView &panel);

// The names of the subfolders that the panel lists for path, in its order.
QStringList listedFolderNames(const QString &path);

// The build's .qm file of the panel's texts in language ("de", "fr").
QString qmFile(const QString &language);

// A translator of the panel's texts from the build's .qm file, installed for the object's lifetime.
class ScopedTranslator
{
public:
    explicit ScopedTranslator(const QString &language);
    ~ScopedTranslator();
    ScopedTranslator(const ScopedTranslator &) = delete;
    ScopedTranslator &operator=(const ScopedTranslator &) = delete;
    bool isLoaded() const { return loaded; }

private:
    QTranslator translator;
    bool loaded;
};

#endif // TESTSUPPORT_H
