/*
 * Paints the text twice: first in the shadow colour, shifted by the shadow size toward the chosen
 * corner, then in the text colour on top.
 */
#include "gui/ui/ShadowLabel.h"

#include <QPainter>

tShadowLabel::tShadowLabel(QWidget *parent) : QLabel(parent) {}

void tShadowLabel::setTextColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

QColor tShadowLabel::textColor() const { return palette().color(QPalette::WindowText); }

void tShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    // The text rectangle is inset by the shadow size on every side, so the shifted copy stays
    // inside the contents; size 1 on a contents rect 100 wide leaves 98.
    const QRect r = contentsRect().adjusted(m_size, m_size, -m_size, -m_size);
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    // UpperRight gives dx = +size and dy = -size, a shift right and up; size 0 draws no shadow.
    const int dx = (m_pos == UpperRight || m_pos == LowerRight) ? m_size : -m_size;
    const int dy = (m_pos == UpperRight || m_pos == UpperLeft) ? -m_size : m_size;
    if (m_size > 0) {
        p.setPen(m_shadow);
        p.drawText(r.translated(dx, dy), flags, text());
    }
    p.setPen(textColor());
    p.drawText(r, flags, text());
}
