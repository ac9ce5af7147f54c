// SPDX-License-Identifier: BSD-3-Clause
#include "FolderItem_p.h"

#include <QStringView>

#include <typeinfo>

namespace {

// The last name of a path as a listing gives it: what follows its last separator.
QStringView lastName(const QString &path)
{
    return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A blank item of one column, whose vectors every folder item shares: it counts one column as
// Qt's items do, and allocates nothing of its own for its roles.
const QTreeWidgetItem &blankItem()
{
    static const QTreeWidgetItem blank = [] {
        QTreeWidgetItem item(QTreeWidgetItem::Type);
        item.setData(0, Qt::DisplayRole, QVariant());
        return item;
    }();
    return blank;
}

bool isText(const QVariant &value)
{
    return value.userType() == QMetaType::QString;
}

} // namespace

FolderItem::FolderItem(const QString &folderPath, const QString &text, const QIcon &kindIcon)
    : QTreeWidgetItem(blankItem())
    , path(folderPath)
    , icon(kindIcon)
    , held(ToolTip | Icon)
{
    setText(text);
}

FolderItem::FolderItem(const QString &folderPath, const QIcon &kindIcon)
    : QTreeWidgetItem(blankItem())
    , path(folderPath)
    , icon(kindIcon)
    , held(ToolTip | Icon | DerivedText)
{
}

void FolderItem::setText(const QString &text)
{
    held &= ~(Text | DerivedText);
    if (held & ToolTip && !text.isEmpty() && lastName(path) == text) {
        held |= DerivedText;
        label.clear();
    } else {
        held |= Text;
        label = text;
    }
}

QString FolderItem::derivedText() const
{
    return lastName(path).toString();
}

QString FolderItem::pathOf(const QTreeWidgetItem *item)
{
    // Cheaper than a dynamic_cast, which compares the names of the classes on its way.
    if (typeid(*item) != typeid(FolderItem))
        return item->toolTip(0);
    const auto *folder = static_cast<const FolderItem *>(item);
    return folder->held & ToolTip ? folder->path : item->toolTip(0);
}

QVariant FolderItem::data(int column, int role) const
{
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (held & Text)
                return label;
            if (held & DerivedText)
                return derivedText();
            break;
        case Qt::ToolTipRole:
            if (held & ToolTip)
                return path;
            break;
        case Qt::DecorationRole:
            if (held & Icon)
                return icon;
            break;
        default:
            break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void FolderItem::setData(int column, int role, const QVariant &value)
{
    if (column != 0 || !setHeld(role, value))
        QTreeWidgetItem::setData(column, role, value);
}

// The item's own fields take a text or an icon; QTreeWidgetItem keeps a value of another type,
// the removal of one, and what it held already. False for what QTreeWidgetItem keeps.
bool FolderItem::setHeld(int role, const QVariant &value)
{
    const quint8 bits = heldBits(role);
    if (!bits)
        return false;
    const QVariant before = data(0, role);
    // A text taken from the path stays what it was when the path changes or goes.
    if (role == Qt::ToolTipRole && (held & DerivedText)) {
        label = derivedText();
        held = quint8((held & ~DerivedText) | Text);
    }
    const bool fits = role == Qt::DecorationRole ? value.userType() == QMetaType::QIcon : isText(value);
    if (!(held & bits) && (!fits || QTreeWidgetItem::data(0, role).isValid()))
        return false;
    if (!fits) {
        release(bits);
        const QVariant keptBefore = QTreeWidgetItem::data(0, role);
        QTreeWidgetItem::setData(0, role, value);
        // QTreeWidgetItem tells the model of what it changed itself.
        if (QTreeWidgetItem::data(0, role) == keptBefore && data(0, role) != before)
            emitDataChanged();
        return true;
    }
    if (bits & Text)
        setText(value.toString());
    else if (bits & ToolTip)
        path = value.toString();
    else
        icon = qvariant_cast<QIcon>(value);
    if (!(bits & Text))
        held |= bits;
    if (data(0, role) != before)
        emitDataChanged();
    return true;
}

quint8 FolderItem::heldBits(int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text | DerivedText;
    case Qt::ToolTipRole:
        return ToolTip;
    case Qt::DecorationRole:
        return Icon;
    default:
        return 0;
    }
}

void FolderItem::release(quint8 bits)
{
    held = quint8(held & ~bits);
    if (bits & Text)
        label.clear();
    if (bits & ToolTip)
        path.clear();
    if (bits & Icon)
        icon = QIcon();
}

// As a QTreeWidgetItem with the same roles writes itself.
void FolderItem::write(QDataStream &out) const
{
    QTreeWidgetItem plain(*this);
    if (held & (Text | DerivedText))
        plain.setData(0, Qt::DisplayRole, data(0, Qt::DisplayRole));
    if (held & ToolTip)
        plain.setData(0, Qt::ToolTipRole, path);
    if (held & Icon)
        plain.setData(0, Qt::DecorationRole, icon);
    plain.QTreeWidgetItem::write(out);
}

// Every role read goes to QTreeWidgetItem, as it would for one of its own.
void FolderItem::read(QDataStream &in)
{
    release(Text | DerivedText | ToolTip | Icon);
    QTreeWidgetItem::read(in);
}

QTreeWidgetItem *FolderItem::clone() const
{
    return new FolderItem(*this);
}
