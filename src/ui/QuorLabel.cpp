/*
 * A label with a hand cursor and the same hover swap as TQuorBitBtn, applied to the palette's
 * window text, plus a clicked signal. A left press is remembered. The release emits clicked only
 * if that press is still pending and the release point lies inside the label. Leaving drops a
 * pending press.
 */
#include "ui/QuorLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>

TQuorLabel::TQuorLabel(QWidget *parent) : QLabel(parent) { init(); }

TQuorLabel::TQuorLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { init(); }

void TQuorLabel::init()
{
    // Background and font come from the parent; only the pointer is its own.
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    m_fontStyleMove = FontStylesOf(font());
    update();
}

QColor TQuorLabel::fontColor() const { return palette().color(QPalette::WindowText); }

void TQuorLabel::setFontColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void TQuorLabel::setFontStyle(tFontStyles s)
{
    QFont f = font();
    ApplyFontStyles(f, s);
    setFont(f);
}

void TQuorLabel::setFontColorMove(const QColor &c)
{
    m_fontColorMove = c;
    update();
}

void TQuorLabel::setFontStyleMove(tFontStyles s)
{
    m_fontStyleMove = s;
    update();
}

void TQuorLabel::enterEvent(QEnterEvent *e)
{
    // Saved at each entering: a colour set by code while the pointer was
    // outside is the one the leaving puts back.
    if (!m_inside) {
        m_savedColor = fontColor();
        m_savedStyle = fontStyle();
    }
    setFontColor(m_fontColorMove);
    setFontStyle(m_fontStyleMove);
    m_inside = true;
    QLabel::enterEvent(e);
}

void TQuorLabel::leaveEvent(QEvent *e)
{
    if (m_inside) {
        setFontColor(m_savedColor);
        setFontStyle(m_savedStyle);
        m_inside = false;
    }
    // A press made before leaving can no longer turn into a click.
    m_pressed = false;
    QLabel::leaveEvent(e);
}

void TQuorLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        // Accepted, so the press does not go on to the parent.
        e->accept();
        return;
    }
    QLabel::mousePressEvent(e);
}

void TQuorLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        e->accept();
        // A release outside the label consumes the press without emitting clicked.
        if (rect().contains(e->position().toPoint()))
            emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(e);
}
