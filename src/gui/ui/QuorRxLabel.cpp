#include "gui/ui/QuorRxLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>

TQuorRxLabel::TQuorRxLabel(QWidget *parent) : tShadowLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setShadowColor(Qt::white);
    m_hover.Move.FontColor = Qt::white;
    m_hover.Move.ShadowColor = QColor(Qt::black);
    m_hover.Move.FontStyle = FontStylesOf(font());
    update();
}

void TQuorRxLabel::setFontStyle(tFontStyles s)
{
    QFont f = font();
    ApplyFontStyles(f, s);
    setFont(f);
}

void TQuorRxLabel::setFontColorMove(const QColor &c)
{
    m_hover.Move.FontColor = c;
    update();
}

void TQuorRxLabel::setShadowColorMove(const QColor &c)
{
    m_hover.Move.ShadowColor = c;
    update();
}

void TQuorRxLabel::setFontStyleMove(tFontStyles s)
{
    m_hover.Move.FontStyle = s;
    update();
}

void TQuorRxLabel::showLook(const tHoverLook &l)
{
    setFontColor(l.FontColor);
    if (l.ShadowColor)
        setShadowColor(*l.ShadowColor);
    setFontStyle(l.FontStyle);
}

void TQuorRxLabel::enterEvent(QEnterEvent *e)
{
    m_hover.enter([this] { return tHoverLook{fontColor(), fontStyle(), shadowColor()}; },
                  [this](const tHoverLook &l) { showLook(l); });
    tShadowLabel::enterEvent(e);
}

void TQuorRxLabel::leaveEvent(QEvent *e)
{
    m_hover.leave([this](const tHoverLook &l) { showLook(l); });
    m_click.reset();
    tShadowLabel::leaveEvent(e);
}

void TQuorRxLabel::mousePressEvent(QMouseEvent *e)
{
    if (!m_click.press(e))
        tShadowLabel::mousePressEvent(e);
}

void TQuorRxLabel::mouseReleaseEvent(QMouseEvent *e)
{
    const bool tracked = m_click.pressed();
    if (m_click.release(e, this))
        emit clicked();
    else if (!tracked)
        tShadowLabel::mouseReleaseEvent(e);
}
