/*
 * Small dressing helpers: a font sized in pixels, one text colour put on three palette roles, and
 * the tooltip part of a hint.
 */
#include "gui/ui/Look.h"

#include <QPalette>
#include <QWidget>

QFont PixelFont(const char *face, int pixels, bool bold)
{
    QFont f(QString::fromLatin1(face));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void SetTextColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    // Labels, edits and buttons read different roles, so all three are set.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

QString HintTooltip(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // "Open|Opens a file" gives "Open"; a hint without a bar is taken whole.
    QString t = bar < 0 ? hint : hint.left(bar);
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
