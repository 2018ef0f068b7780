/*
 * A shadowed label, built on tShadowLabel, whose hover swaps three things: text colour, shadow
 * colour and font style. All three are restored on leaving. Clicks work as in TQuorLabel: a
 * pending left press followed by a release inside the label emits clicked.
 */
#include "ui/QuorRxLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>

TQuorRxLabel::TQuorRxLabel(QWidget *parent) : tShadowLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    // White is the shadow shown outside hover; setShadowColorMove gives the hover one.
    setShadowColor(Qt::white);
    m_fontStyleMove = FontStylesOf(font());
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
    m_fontColorMove = c;
    update();
}

void TQuorRxLabel::setShadowColorMove(const QColor &c)
{
    m_shadowColorMove = c;
    update();
}

void TQuorRxLabel::setFontStyleMove(tFontStyles s)
{
    m_fontStyleMove = s;
    update();
}

void TQuorRxLabel::enterEvent(QEnterEvent *e)
{
    // Saved at each entering: a colour set by code while the pointer was
    // outside is the one put back on leaving.
    if (!m_inside) {
        m_savedColor = fontColor();
        setFontColor(m_fontColorMove);
        m_savedShadow = shadowColor();
        setShadowColor(m_shadowColorMove);
        m_savedStyle = fontStyle();
        setFontStyle(m_fontStyleMove);
        m_inside = true;
    }
    tShadowLabel::enterEvent(e);
}

void TQuorRxLabel::leaveEvent(QEvent *e)
{
    if (m_inside) {
        setFontColor(m_savedColor);
        setShadowColor(m_savedShadow);
        setFontStyle(m_savedStyle);
        m_inside = false;
    }
    // Leaving drops a pending press, so it cannot become a click later.
    m_pressed = false;
    tShadowLabel::leaveEvent(e);
}

void TQuorRxLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        e->accept();
        return;
    }
    tShadowLabel::mousePressEvent(e);
}

void TQuorRxLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        e->accept();
        // A release outside the label consumes the press without a click.
        if (rect().contains(e->position().toPoint()))
            emit clicked();
        return;
    }
    tShadowLabel::mouseReleaseEvent(e);
}
