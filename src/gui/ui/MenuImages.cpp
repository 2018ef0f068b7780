#include "gui/ui/MenuImages.h"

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

// Icons made from a file name also pick up the "@2x" copy on dense screens.
QIcon MenuImage(int index)
{
    if (index < 0 || index >= kMenuImages)
        return {};
    return QIcon(MenuPath(index));
}

QIcon ViewerImage(int index)
{
    if (index < 0 || index >= kViewerImages)
        return {};
    return QIcon(ViewerPath(index));
}

QPixmap SizeGripPixmap()
{
    return QPixmap(QStringLiteral(":/images/size_grip.png"));
}
