#include "gui/ui/MenuImages.h"

#include "gui/ui/LazyIcon.h"

#include <QString>

namespace {

constexpr int kMenuImages = 31;
constexpr int kViewerImages = 8;

QString MenuPath(int index)
{
    return QStringLiteral(":/images/menu_%1.png").arg(index, 2, 10, QLatin1Char('0'));
}

QString ViewerPath(int index)
{
    return QStringLiteral(":/images/viewer_%1.png").arg(index);
}

} // namespace

int MenuImageCount()
{
    return kMenuImages;
}

// Loading goes through Qt's pixmap cache, so no copies are kept here (a
// static pixmap would outlive the application object).
QPixmap MenuPixmap(int index)
{
    if (index < 0 || index >= kMenuImages)
        return {};
    return QPixmap(MenuPath(index));
}

// The pictures are read when a menu first shows them; the "@2x" copy is
// picked up on dense screens.
QIcon MenuImage(int index)
{
    if (index < 0 || index >= kMenuImages)
        return {};
    return LazyIcon({{MenuPath(index), QSize(16, 16)}});
}

QIcon ViewerImage(int index)
{
    if (index < 0 || index >= kViewerImages)
        return {};
    return LazyIcon({{ViewerPath(index), QSize(16, 16)}});
}

QPixmap SizeGripPixmap()
{
    return QPixmap(QStringLiteral(":/images/size_grip.png"));
}
