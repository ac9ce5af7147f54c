#include "FileSystemView.h"
#include "ItemKinds.h"

#include "GlobalClass.h"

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
        const int n = key.midRef(favoriteKeyPrefix.size()).toInt(&isNumber);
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
    configurePath = GlobalClass::GetConfigurePath(configName);
    const std::unique_ptr<QSettings> settings = openFavoritesFile(configurePath);
    const int count = settings->value(numberKey).toInt();
    // Each addition rewrites keys 1..k with k below the current n, so the
    // entries still to be read stay as the file had them.
    for (const int n : storedFavoriteNumbers(*settings, count)) {
        const QString path = settings->value(favoriteKey(n)).toString();
        if (!path.isEmpty())
            slotAddFavoritesItem(path);
    }
}

void FileSystemView::SaveFavorites()
{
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

    QTreeWidgetItem *favorite = NewTreeWidgetItem(path, QFileInfo(path).fileName(),
                                                  ItemKind::folder, favoritesItem);
    AddChildItem(path, favorite);
    SaveFavorites();
}
