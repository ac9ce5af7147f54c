#include "FavoritesLocks.h"
#include "FileSystemView.h"
#include "ItemKinds.h"
#include "ItemLabel.h"

#include "GlobalClass.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTreeWidgetItem>

#include <algorithm>
#include <memory>

namespace {

const char favoritesLabel[] = QT_TRANSLATE_NOOP("FileSystemView", "Favorites");
const QLatin1String configName("Favorites");
const QLatin1String numberKey("Number");
const QLatin1String favoriteKeyPrefix("Favorites");

QString favoriteKey(int n)
{
    return favoriteKeyPrefix + QString::number(n);
}

std::unique_ptr<QSettings> openFavoritesFile(const QString &path)
{
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// The n of every key "Favorites<n>" with 1 <= n <= count, ascending. Walking the
// keys that exist keeps the cost bounded by the file, whatever "Number" claims.
QVector<int> storedFavoriteNumbers(const QSettings &settings, int count)
{
    QVector<int> numbers;
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys) {
        if (!key.startsWith(favoriteKeyPrefix))
            continue;
        bool isNumber = false;
        const int n = QStringView(key).mid(favoriteKeyPrefix.size()).toInt(&isNumber);
        if (isNumber && n >= 1 && n <= count && key == favoriteKey(n))
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

void FileSystemView::InitFavoritesItem()
{
    favoritesItem = NewTreeWidgetItem(QLatin1String(favoritesLabel), tr(favoritesLabel),
                                      ItemKind::favorites, nullptr);
    LoadFavorites();
}

void FileSystemView::LoadFavorites()
{
    const QString path = GlobalClass::GetConfigurePath(configName);
    {
        const std::unique_ptr<QSettings> settings = openFavoritesFile(path);
        const int count = settings->value(numberKey).toInt();
        for (const int n : storedFavoriteNumbers(*settings, count)) {
            const QString favorite = settings->value(favoriteKey(n)).toString();
            if (!favorite.isEmpty())
                slotAddFavoritesItem(favorite);
        }
    }
    // Set only now, so that the additions above write nothing: written after each of them,
    // the file would hold a shorter "Number" until the last one, and a crash before then
    // would lose the favorites not yet read. One write at the end stores the same list.
    configurePath = path;
    if (favoritesItem->childCount() > 0)
        SaveFavorites();
}

void FileSystemView::SaveFavorites()
{
    FavoritesLocks::removeAbandoned(configurePath);
    const std::unique_ptr<QSettings> settings = openFavoritesFile(configurePath);
    const int count = favoritesItem->childCount();
    settings->setValue(numberKey, count);
    for (int i = 0; i < count; ++i)
        settings->setValue(favoriteKey(i + 1), favoritesItem->child(i)->toolTip(0));
}

void FileSystemView::slotAddFavoritesItem(const QString &path)
{
    favoritesItem->setExpanded(true);
    // An empty path would list the process's current directory.
    if (path.isEmpty())
        return;

    for (int i = 0; i < favoritesItem->childCount(); ++i) {
        if (favoritesItem->child(i)->toolTip(0) == path)
            return;
    }

    QTreeWidgetItem *favorite = NewTreeWidgetItem(path, ItemLabel::ofPath(path),
                                                  ItemKind::folder, favoritesItem);
    AddChildItem(path, favorite);
    // Empty only while LoadFavorites runs, which writes the loaded list once at its end.
    if (!configurePath.isEmpty())
        SaveFavorites();
}
