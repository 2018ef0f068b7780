#include "gui/ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

static QPixmap DrawAppIcon(int s)
{
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s / 64.0, s / 64.0);
    // Three sheets flying into a folder.
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    const QColor sheets[] = {QColor(255, 255, 255), QColor(255, 255, 200), QColor(220, 255, 255)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(sheets[i]);
        p.drawRect(QRectF(6 + i * 14, 4 + (i % 2) * 4, 14, 18));
    }
    p.setPen(QPen(QColor(128, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13, 26), QPointF(24, 36));
    p.drawLine(QPointF(32, 28), QPointF(32, 36));
    p.drawLine(QPointF(51, 26), QPointF(40, 36));
    QPainterPath folder;
    folder.moveTo(4, 34);
    folder.lineTo(24, 34);
    folder.lineTo(28, 38);
    folder.lineTo(60, 38);
    folder.lineTo(60, 60);
    folder.lineTo(4, 60);
    folder.closeSubpath();
    p.setPen(QPen(QColor(128, 64, 0), 1.5));
    QLinearGradient g(0, 34, 0, 60);
    g.setColorAt(0, QColor(255, 220, 110));
    g.setColorAt(1, QColor(230, 160, 30));
    p.setBrush(g);
    p.drawPath(folder);
    return pm;
}

QIcon AppIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (int s : {16, 24, 32, 48, 64, 128})
            i.addPixmap(DrawAppIcon(s));
        return i;
    }();
    return icon;
}
