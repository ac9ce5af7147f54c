// SPDX-License-Identifier: BSD-3-Clause
#include "FolderModel.h"

#include <QCollator>
#include <QDir>
#include <QLocale>

#include <algorithm>

FolderModel::FolderModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void FolderModel::setEntries(const QVector<FolderEntry> &entries)
{
    beginResetModel();
    rows = entries;
    showsDrives = false;
    sortRows();
    endResetModel();
}

void FolderModel::setDrives(const QFileInfoList &drives)
{
    beginResetModel();
    rows.clear();
    showsDrives = true;
    for (const QFileInfo &drive : drives) {
        const QString path = drive.absoluteFilePath();
        rows.append({QDir::toNativeSeparators(path), path, true, 0, QDateTime()});
    }
    endResetModel();
}

QString FolderModel::filePath(const QModelIndex &index) const
{
    return index.isValid() ? rows.at(index.row()).path : QString();
}

bool FolderModel::isDir(const QModelIndex &index) const
{
    return index.isValid() && rows.at(index.row()).isFolder;
}

int FolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int FolderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FolderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const FolderEntry &entry = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return text(entry, index.column());
    case Qt::DecorationRole:
        if (index.column() != NameColumn)
            return QVariant();
        if (showsDrives)
            return icons.icon(QFileIconProvider::Drive);
        return icons.icon(entry.isFolder ? QFileIconProvider::Folder : QFileIconProvider::File);
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QString FolderModel::text(const FolderEntry &entry, int column) const
{
    switch (column) {
    case NameColumn:
        return entry.name;
    case SizeColumn:
        return entry.isFolder ? QString() : QLocale::system().formattedDataSize(entry.size);
    case TypeColumn: {
        if (showsDrives)
            return tr("Drive");
        if (entry.isFolder)
            return tr("Folder");
        const QString suffix = QFileInfo(entry.name).suffix();
        return suffix.isEmpty() ? tr("File") : tr("%1 File").arg(suffix);
    }
    case DateColumn:
        return QLocale::system().toString(entry.modified, QLocale::ShortFormat);
    default:
        return QString();
    }
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return tr("Name");
    case SizeColumn:
        return tr("Size");
    case TypeColumn:
        return tr("Type");
    case DateColumn:
        return tr("Date Modified");
    default:
        return QVariant();
    }
}

void FolderModel::sort(int column, Qt::SortOrder order)
{
    sortColumn = column;
    sortOrder = order;
    if (showsDrives)
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QVector<QString> paths;
    for (const QModelIndex &index : before)
        paths.append(rows.at(index.row()).path);
    sortRows();
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&](const FolderEntry &entry) { return entry.path == paths.at(i); });
        after.append(index(int(row - rows.cbegin()), before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// Folders first, then by the sort column, ties by name; names compare as people read them,
// case aside and numbers by their value.
void FolderModel::sortRows()
{
    if (showsDrives)
        return;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const auto byColumn = [&](const FolderEntry &a, const FolderEntry &b) {
        switch (sortColumn) {
        case SizeColumn:
            return a.size < b.size;
        case TypeColumn:
            return collator.compare(text(a, TypeColumn), text(b, TypeColumn)) < 0;
        case DateColumn:
            return a.modified < b.modified;
        default:
            return false;
        }
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const FolderEntry &a, const FolderEntry &b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        const FolderEntry &first = sortOrder == Qt::AscendingOrder ? a : b;
        const FolderEntry &second = sortOrder == Qt::AscendingOrder ? b : a;
        if (byColumn(first, second))
            return true;
        if (byColumn(second, first))
            return false;
        return collator.compare(first.name, second.name) < 0;
    });
}
