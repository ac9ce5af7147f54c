// SPDX-License-Identifier: BSD-3-Clause
#ifndef FOLDERITEM_P_H
#define FOLDERITEM_P_H

#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>

// A tree item that holds its column 0 text, tool tip and shared icon in fields of its own rather
// than in QTreeWidgetItem's vectors of roles (a text that is the last name of the tool tip's path
// is derived); to every caller a QTreeWidgetItem whose setters, data() and streaming behave as Qt's.
class FolderItem : public QTreeWidgetItem
{
public:
    FolderItem(const QString &folderPath, const QString &text, const QIcon &kindIcon);
    // An item whose text is the last name of its path, as a listed folder's is.
    FolderItem(const QString &folderPath, const QIcon &kindIcon);

    // The path of record of any item, its column 0 tool tip; a folder item's is taken from its
    // field, without a QVariant on the way.
    static QString pathOf(const QTreeWidgetItem *item);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    QTreeWidgetItem *clone() const override;
    void read(QDataStream &in) override;
    void write(QDataStream &out) const override;

private:
    enum Held : quint8 { Text = 1, DerivedText = 2, ToolTip = 4, Icon = 8 };

    static quint8 heldBits(int role);
    void setText(const QString &text);
    bool setHeld(int role, const QVariant &value);
    void release(quint8 bits);
    QString derivedText() const;

    QString path;
    QString label;
    QIcon icon;
    quint8 held = 0;
};

#endif // FOLDERITEM_P_H
