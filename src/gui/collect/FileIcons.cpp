#include "gui/collect/FileIcons.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>

namespace {

QHash<QString, QIcon> *IconCache()
{
    // Icons must be released while the application object still exists, so
    // the cache is emptied by a post routine rather than at program exit.
    static QHash<QString, QIcon> *cache = [] {
        auto *c = new QHash<QString, QIcon>;
        qAddPostRoutine([] { IconCache()->clear(); });
        return c;
    }();
    return cache;
}

QIcon LookUp(const QString &mimeTypeName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeTypeName);
    if (type.isValid()) {
        QIcon icon = QIcon::fromTheme(type.iconName());
        if (!icon.isNull())
            return icon;
        icon = QIcon::fromTheme(type.genericIconName());
        if (!icon.isNull())
            return icon;
    }
    return QFileIconProvider().icon(QAbstractFileIconProvider::File);
}

} // namespace

QIcon FileIconForMime(const QString &mimeTypeName)
{
    QHash<QString, QIcon> *cache = IconCache();
    auto it = cache->constFind(mimeTypeName);
    if (it != cache->constEnd())
        return *it;
    const QIcon icon = LookUp(mimeTypeName);
    cache->insert(mimeTypeName, icon);
    return icon;
}
