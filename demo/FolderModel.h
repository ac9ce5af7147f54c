// SPDX-License-Identifier: BSD-3-Clause
#ifndef FOLDERMODEL_H
#define FOLDERMODEL_H

#include "FolderReading.h"
#include "ItemIcons.h"

#include <QAbstractTableModel>
#include <QFileInfoList>

/*!
    The rows of the file list: the entries of one folder, or the drives, as
    given. It reads nothing from the disk itself, so that no view of it ever
    waits for a share; FolderReading reads the folders it is given.

    Folders come before files, each sorted by the column asked for.
*/
class FolderModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

    explicit FolderModel(QObject *parent = nullptr);

    void setEntries(const QVector<FolderEntry> &entries);
    void setDrives(const QFileInfoList &drives);
    QString filePath(const QModelIndex &index) const;
    bool isDir(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString text(const FolderEntry &entry, int column) const;
    void sortRows();

    QVector<FolderEntry> rows;
    bool showsDrives = false;
    int sortColumn = NameColumn;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    ItemIconProvider icons;
};

#endif // FOLDERMODEL_H
