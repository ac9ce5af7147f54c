// SPDX-License-Identifier: BSD-3-Clause
#include "TestSupport.h"

#include "FileSystemView.h"
#include "GlobalClass.h"
#include "ListingRule.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// Reads a private data member through its member pointer: an explicit instantiation may
// name private members, and the friend function carries the pointer out of it.
template <typename Tag, typename Tag::Type member>
struct MemberReader
{
    friend typename Tag::Type memberPointer(Tag) { return member; }
};

struct UiTag { using Type = FileSystemViewForm *FileSystemView::*; friend Type memberPointer(UiTag); };
struct FavoritesTag { using Type = QTreeWidgetItem *FileSystemView::*; friend Type memberPointer(FavoritesTag); };
struct ComputerTag { using Type = QTreeWidgetItem *FileSystemView::*; friend Type memberPointer(ComputerTag); };
struct PathTag { using Type = QString FileSystemView::*; friend Type memberPointer(PathTag); };
struct TimerTag { using Type = QTimer FileSystemView::*; friend Type memberPointer(TimerTag); };

template struct MemberReader<UiTag, &FileSystemView::ui>;
template struct MemberReader<FavoritesTag, &FileSystemView::favoritesItem>;
template struct MemberReader<ComputerTag, &FileSystemView::computerItem>;
template struct MemberReader<PathTag, &FileSystemView::configurePath>;
template struct MemberReader<TimerTag, &FileSystemView::folderCheckTimer>;

#ifdef Q_OS_WIN
// The per-user shell folders, which Qt's standard locations on Windows come from.
const wchar_t userShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const QString desktopFolderName = QStringLiteral("Desktop");
const QString configFolderName = QStringLiteral("Local AppData");

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

bool readShellFolder(const QString &name, DWORD *type, QByteArray *data)
{
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, userShellFolders, wide(name), RRF_RT_ANY | RRF_NOEXPAND,
                       type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    data->resize(int(size));
    return ::RegGetValueW(HKEY_CURRENT_USER, userShellFolders, wide(name), RRF_RT_ANY | RRF_NOEXPAND,
                          type, data->data(), &size) == ERROR_SUCCESS;
}

void writeShellFolder(const QString &name, DWORD type, const QByteArray &data)
{
    ::RegSetKeyValueW(HKEY_CURRENT_USER, userShellFolders, wide(name), type, data.constData(),
                      DWORD(data.size()));
}

void pointShellFolder(const QString &name, const QString &folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    const QByteArray data(reinterpret_cast<const char *>(native.utf16()), (native.size() + 1) * 2);
    writeShellFolder(name, REG_EXPAND_SZ, data);
}

void restoreShellFolder(const QString &name, bool existed, DWORD type, const QByteArray &data)
{
    if (existed)
        writeShellFolder(name, type, data);
    else
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, userShellFolders, wide(name));
}
#endif

template <typename Member>
qptrdiff offsetIn(const FileSystemView &panel, const Member &member)
{
    return reinterpret_cast<const char *>(&member) - reinterpret_cast<const char *>(&panel);
}

} // namespace

TestEnvironment::TestEnvironment()
    : sandbox(dir.path())
{
#ifdef Q_OS_WIN
    for (const QString &name : {desktopFolderName, configFolderName}) {
        ShellFolder saved;
        saved.name = name;
        DWORD type = 0;
        saved.existed = readShellFolder(name, &type, &saved.data);
        saved.type = type;
        savedShellFolders.append(saved);
    }
    pointShellFolder(desktopFolderName, desktopPath());
    pointShellFolder(configFolderName, configHome());
#endif
}

TestEnvironment::~TestEnvironment()
{
#ifdef Q_OS_WIN
    for (const ShellFolder &saved : qAsConst(savedShellFolders))
        restoreShellFolder(saved.name, saved.existed, saved.type, saved.data);
#endif
}

void TestEnvironment::moveConfigHome(const QString &folder)
{
#ifdef Q_OS_WIN
    pointShellFolder(configFolderName, folder);
#else
    SandboxedHome::moveConfigHome(folder);
#endif
}

bool TestEnvironment::isValid() const { return dir.isValid() && sandbox.isValid(); }
QString TestEnvironment::root() const { return dir.path(); }
QString TestEnvironment::home() const { return sandbox.home(); }
QString TestEnvironment::desktopPath() const { return sandbox.desktopPath(); }
QString TestEnvironment::configHome() const { return sandbox.configHome(); }

QString TestEnvironment::favoritesFile() const
{
    return GlobalClass::GetConfigurePath(QStringLiteral("Favorites"));
}

QString TestEnvironment::expanded(QString text) const
{
    return text.replace(QLatin1String("{root}"), root())
        .replace(QLatin1String("{home}"), home())
        .replace(QLatin1String("{desktop}"), desktopPath());
}

bool makeFolders(const QString &base, const QStringList &relativePaths)
{
    const QDir dir(base);
    for (const QString &path : relativePaths) {
        if (!dir.mkpath(path))
            return false;
    }
    return true;
}

bool makeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

bool makeLink(const QString &path, const QString &target)
{
    return QFile::link(target, path);
}

bool makeLinks(const QString &base, const QStringList &links)
{
    const QDir dir(base);
    for (const QString &link : links) {
        if (!makeLink(dir.filePath(link.section(QLatin1Char('='), 0, 0)), link.section(QLatin1Char('='), 1)))
            return false;
    }
    return true;
}

QTreeWidget *treeOf(const FileSystemView &panel)
{
    return panel.findChild<QTreeWidget *>(QStringLiteral("FileSystemTreeWidget"));
}

QTreeWidgetItem *favoritesSection(const FileSystemView &panel) { return treeOf(panel)->topLevelItem(0); }
QTreeWidgetItem *desktopSection(const FileSystemView &panel) { return treeOf(panel)->topLevelItem(1); }
QTreeWidgetItem *computerSection(const FileSystemView &panel) { return treeOf(panel)->topLevelItem(2); }

QPushButton *closeButtonOf(const FileSystemView &panel)
{
    return panel.findChild<QPushButton *>(QStringLiteral("pushButtonCloseDirTree"));
}

QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.append(item->child(i)->text(0));
    return texts;
}

QStringList childPaths(const QTreeWidgetItem *item)
{
    QStringList paths;
    for (int i = 0; i < item->childCount(); ++i)
        paths.append(item->child(i)->toolTip(0));
    return paths;
}

QStringList sectionTexts(const FileSystemView &panel) { return childTexts(treeOf(panel)->invisibleRootItem()); }
QStringList sectionPaths(const FileSystemView &panel) { return childPaths(treeOf(panel)->invisibleRootItem()); }

QStringList spiedTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts.append(arguments.value(0).toString());
    return texts;
}

QTreeWidgetItem *childByText(const QTreeWidgetItem *item, const QString &text)
{
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text)
            return item->child(i);
    }
    return nullptr;
}

bool pressItem(QTreeWidgetItem *item, Qt::MouseButton button)
{
    QTreeWidget *tree = item ? item->treeWidget() : nullptr;
    if (!tree)
        return false;
    tree->scrollToItem(item);
    const QPoint centre = tree->visualItemRect(item).center();
    if (!tree->visualItemRect(item).isValid() || !tree->viewport()->rect().contains(centre))
        return false;
    QTest::mousePress(tree->viewport(), button, Qt::NoModifier, centre);
    QTest::mouseRelease(tree->viewport(), button, Qt::NoModifier, centre);
    return true;
}

QTreeWidgetItem *itemByTexts(const FileSystemView &panel, const QStringList &texts)
{
    QTreeWidget *tree = treeOf(panel);
    if (!tree || texts.isEmpty())
        return nullptr;
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !item; ++i) {
        if (tree->topLevelItem(i)->text(0) == texts.first())
            item = tree->topLevelItem(i);
    }
    for (int i = 1; i < texts.size() && item; ++i)
        item = childByText(item, texts.at(i));
    return item;
}

bool writeUserDirs(const QString &configHome, const QByteArray &contents)
{
    return makeFile(QDir(configHome).filePath(QStringLiteral("user-dirs.dirs")), contents);
}

FileSystemViewForm *formOf(const FileSystemView &panel) { return panel.*memberPointer(UiTag()); }
QTreeWidgetItem *favoritesItemOf(const FileSystemView &panel) { return panel.*memberPointer(FavoritesTag()); }
QTreeWidgetItem *computerItemOf(const FileSystemView &panel) { return panel.*memberPointer(ComputerTag()); }
QString configurePathOf(const FileSystemView &panel) { return panel.*memberPointer(PathTag()); }
const QTimer &pollTimerOf(const FileSystemView &panel) { return panel.*memberPointer(TimerTag()); }

QVector<qptrdiff> memberOffsetsOf(const FileSystemView &panel)
{
    return {offsetIn(panel, panel.*memberPointer(UiTag())),
            offsetIn(panel, panel.*memberPointer(FavoritesTag())),
            offsetIn(panel, panel.*memberPointer(ComputerTag())),
            offsetIn(panel, panel.*memberPointer(PathTag())),
            offsetIn(panel, panel.*memberPointer(TimerTag()))};
}

QStringList listedFolderNames(const QString &path)
{
    QStringList names;
    const QFileInfoList entries = ListingRule::listedEntries(path);
    for (const QFileInfo &entry : entries)
        names.append(entry.fileName());
    return names;
}

QString qmFile(const QString &language)
{
    return QDir(QStringLiteral(FILESYSTEMVIEW_TRANSLATIONS_DIR))
        .filePath(QStringLiteral("FileSystemView_%1.qm").arg(language));
}

ScopedTranslator::ScopedTranslator(const QString &language)
    : loaded(translator.load(qmFile(language)) && QCoreApplication::installTranslator(&translator))
{
}

ScopedTranslator::~ScopedTranslator()
{
    QCoreApplication::removeTranslator(&translator);
}
