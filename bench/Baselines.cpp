// SPDX-License-Identifier: BSD-3-Clause
#include "Baselines.h"

#include "ListingRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QSet>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Bounds the event loop in listWithModel. When it expires, the run still returns its time and the
// rows loaded so far, with a warning, so such a figure is not comparable.
constexpr int modelTimeoutMs = 120000;

bool isPosixFolder(const std::string &folder, const dirent &entry)
{
    // Drops "." and ".." together with hidden entries; without this, every folder would count
    // itself and its parent as subfolders.
    if (entry.d_name[0] == '.')
        return false;
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // stat follows links, so a link to a folder counts as a folder, while a dangling link fails
    // the call and is left out.
    struct stat status;
    return ::stat((folder + '/' + entry.d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::vector<std::string> posixFolders(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    // A folder that cannot be opened lists as empty and adds nothing to the count.
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (isPosixFolder(folder, *entry))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // Names that differ only in case compare equal here, so their order among themselves is
    // unspecified.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

std::string childPath(const std::string &folder, const std::string &name)
{
    // The root already ends in a slash: "/" and "usr" give "/usr", while "/home" and "a" give
    // "/home/a". The folder must not be empty, since back() needs a character.
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// The (name, path) pairs an item would take, so that the work is the panel's.
QVector<QPair<QString, QString>> qdirFolders(const QString &folder)
{
    QVector<QPair<QString, QString>> found;
    const QFileInfoList entries = ListingRule::listedEntries(folder);
    for (const QFileInfo &entry : entries)
        found.append({entry.fileName(), entry.absoluteFilePath()});
    return found;
}

} // namespace

Run listWithPosix(const Listings &listings)
{
    const RunTimer timer;
    Run run;
    for (const QString &folder : listings.expanded) {
        const std::string path = QFile::encodeName(folder).toStdString();
        const std::vector<std::string> names = posixFolders(path);
        run.folders += qint64(names.size());
        for (const std::string &name : names)
            run.folders += qint64(posixFolders(childPath(path, name)).size());
    }
    for (const QString &folder : listings.folders)
        run.folders += qint64(posixFolders(QFile::encodeName(folder).toStdString()).size());
    timer.finish(&run);
    return run;
}

Run listWithQDir(const Listings &listings)
{
    const RunTimer timer;
    Run run;
    for (const QString &folder : listings.expanded) {
        const auto children = qdirFolders(folder);
        run.folders += children.size();
        for (const auto &child : children)
            run.folders += qdirFolders(child.second).size();
    }
    for (const QString &folder : listings.folders)
        run.folders += qdirFolders(folder).size();
    timer.finish(&run);
    return run;
}

Run listWithModel(const Listings &listings)
{
    const RunTimer timer;
    Run run;
    {
        QFileSystemModel model;
        model.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        QTreeView view;
        view.setModel(&model);

        const QStringList all = listings.expanded + listings.folders;
        const QSet<QString> expanded(listings.expanded.cbegin(), listings.expanded.cend());
        QSet<QString> pending(all.cbegin(), all.cend());
        QStringList loaded;
        QEventLoop loop;
        QObject::connect(&model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString &path) {
            if (!pending.remove(path))
                return;
            loaded.append(path);
            if (expanded.contains(path)) {
                const QModelIndex parent = model.index(path);
                for (int row = 0; row < model.rowCount(parent); ++row) {
                    const QModelIndex child = model.index(row, 0, parent);
                    pending.insert(model.filePath(child));
                    model.fetchMore(child);
                }
            }
            if (pending.isEmpty())
                loop.quit();
        });
        QTimer::singleShot(modelTimeoutMs, &loop, &QEventLoop::quit);

        view.setRootIndex(model.setRootPath(all.first()));
        for (const QString &folder : all)
            model.fetchMore(model.index(folder));
        loop.exec();
        // Lets the model's delayed sort run, so that the rows stand as a view shows them.
        QCoreApplication::processEvents();
        timer.finish(&run);

        if (!pending.isEmpty())
            qWarning("QFileSystemModel: %d folders not loaded in time", int(pending.size()));
        for (const QString &path : qAsConst(loaded)) {
            if (!expanded.contains(path))
                run.folders += model.rowCount(model.index(path));
        }
        for (const QString &path : listings.expanded)
            run.folders += model.rowCount(model.index(path));
    }
    return run;
}
