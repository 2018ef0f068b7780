/*
 * Implements a QIcon engine over size-tagged files that loads a file only when a pixmap of it is
 * asked for, through Qt's pixmap cache keyed by path. A request is matched to the smallest listed
 * file reaching the wanted size, else the largest. The picture is shrunk to fit but never
 * enlarged, and disabled or selected modes are restyled by the style. paint centres the result at
 * the device's pixel ratio. LazyIcon sorts the files before the engine's lookup relies on their
 * order.
 */
#include "gui/ui/LazyIcon.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>

namespace {

class tLazyIconEngine : public QIconEngine {
public:
    explicit tLazyIconEngine(QList<tLazyIconFile> files) : m_files(std::move(files)) {}

    // Copies only the file list; pixmaps sit in the shared cache by path.
    QIconEngine *clone() const override { return new tLazyIconEngine(m_files); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const tLazyIconFile &f : m_files)
            sizes << f.Size;
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const tLazyIconFile *f = fileFor(size);
        // A lone 64 x 64 file asked for at 40 x 40 reports 40 x 40, and asked for at 300 x 300
        // reports 64 x 64, since boundedTo caps it at the file's size.
        return f ? f->Size.scaled(size, Qt::KeepAspectRatio).boundedTo(f->Size) : QSize();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels (QIcon has multiplied it by the scale); the
    // scale only says whether a dense "@2x" copy is wanted.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const tLazyIconFile *f = fileFor(size);
        if (!f)
            return {};
        QPixmap pm = load(*f, scale);
        // Only shrinks; a smaller picture keeps its size and paint centres it.
        if (!pm.isNull() && (pm.width() > size.width() || pm.height() > size.height()))
            pm = pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Disabled || mode == QIcon::Selected)
            pm = styled(pm, mode);
        return pm;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Without a device the scale is 1.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // A 16 x 16 rect at ratio 2 asks for 32 x 32 device pixels and looks for the @2x copy.
        QPixmap pm = scaledPixmap((QSizeF(rect.size()) * scale).toSize(), mode, state, scale);
        pm.setDevicePixelRatio(scale);
        // Back to logical size: a 32 x 32 pixmap at ratio 2 covers 16 x 16.
        const QSize drawn = (QSizeF(pm.size()) / scale).toSize();
        const QRect target(rect.x() + (rect.width() - drawn.width()) / 2, rect.y() + (rect.height() - drawn.height()) / 2,
                           drawn.width(), drawn.height());
        painter->drawPixmap(target, pm);
    }

    QString key() const override { return QStringLiteral("kovrin-lazy"); }

private:
    // The smallest file at least as large as the size wanted, else the largest.
    const tLazyIconFile *fileFor(const QSize &size) const
    {
        if (m_files.isEmpty())
            return nullptr;
        // The longer side decides: 20 x 40 wants 40, matched by 48 in the sizes 16 to 256.
        const int want = qMax(size.width(), size.height());
        for (const tLazyIconFile &f : m_files)
            if (qMax(f.Size.width(), f.Size.height()) >= want)
                return &f;
        // Wanted larger than every file: the largest, which scaledPixmap returns at its own size.
        return &m_files.last();
    }

    static QPixmap load(const tLazyIconFile &f, qreal scale)
    {
        QString path = f.Path;
        if (scale > 1.0) {
            QString dense = path;
            dense.insert(dense.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
            if (QFile::exists(dense))
                path = dense;
        }
        QPixmap pm;
        // A path that fails to load is not cached and gives a null pixmap, so it is tried again on
        // the next request.
        if (!QPixmapCache::find(path, &pm) && pm.load(path))
            QPixmapCache::insert(path, pm);
        return pm;
    }

    static QPixmap styled(const QPixmap &pm, QIcon::Mode mode)
    {
        // The style's own look for a disabled or selected picture.
        QIcon plain(pm);
        return plain.pixmap(pm.size(), mode);
    }

    QList<tLazyIconFile> m_files;
};

} // namespace

QIcon LazyIcon(QList<tLazyIconFile> files)
{
    // Sorted by width; fileFor compares the longer side, which follows the same order for square
    // files.
    std::sort(files.begin(), files.end(),
              [](const tLazyIconFile &a, const tLazyIconFile &b) { return a.Size.width() < b.Size.width(); });
    return QIcon(new tLazyIconEngine(std::move(files)));
}
