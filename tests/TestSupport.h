#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

class FileSystemView;
class QTreeWidget;
class QTreeWidgetItem;

// A fresh, private home for one test: HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
// point into a temporary folder that is removed with the object. The Desktop
// is $HOME/Desktop and exists from the start.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    bool isValid() const;
    QString root() const;
    QString home() const;
    QString desktopPath() const;
    QString configHome() const;
    // The favorites file the panel uses in this environment (not created).
    QString favoritesFile() const;

private:
    QTemporaryDir dir;
    QByteArray savedHome;
    QByteArray savedConfigHome;
    QByteArray savedRuntimeDir;
};

// Creates the folders (and their parents) given relative to base; false on failure.
bool makeFolders(const QString &base, const QStringList &relativePaths);
// Creates an empty file (its parent must exist); false on failure.
bool makeFile(const QString &path, const QByteArray &contents = QByteArray());

QTreeWidget *treeOf(const FileSystemView &panel);
QTreeWidgetItem *favoritesSection(const FileSystemView &panel);
QTreeWidgetItem *desktopSection(const FileSystemView &panel);
QTreeWidgetItem *computerSection(const FileSystemView &panel);
QStringList childTexts(const QTreeWidgetItem *item);
QStringList childPaths(const QTreeWidgetItem *item);
// The child whose text is text, or null.
QTreeWidgetItem *childByText(const QTreeWidgetItem *item, const QString &text);

// The host's file view, as the panel's wiring expects it.
class TestFileView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    QStringList opened;

signals:
    void sglAddFavoritesItem(const QString &path);

public slots:
    void slotOpenFileDirectory(const QString &path) { opened.append(path); }
};

// The host's main window, as the panel's wiring expects it.
class TestMainWindow : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    int switches = 0;

public slots:
    void slotSwitchToPreviousView() { ++switches; }
};

#endif // TESTSUPPORT_H
