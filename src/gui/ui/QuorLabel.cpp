#include "gui/ui/QuorLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>

TQuorLabel::TQuorLabel(QWidget *parent) : QLabel(parent) { init(); }

TQuorLabel::TQuorLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { init(); }

void TQuorLabel::init()
{
    // Background and font come from the parent; only the pointer is its own.
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    m_hover.Move.FontColor = Qt::white;
    m_hover.Move.FontStyle = FontStylesOf(font());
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
    m_hover.Move.FontColor = c;
    update();
}

void TQuorLabel::setFontStyleMove(tFontStyles s)
{
    m_hover.Move.FontStyle = s;
    update();
}

void TQuorLabel::showLook(const tHoverLook &l)
{
    setFontColor(l.FontColor);
    setFontStyle(l.FontStyle);
}

void TQuorLabel::enterEvent(QEnterEvent *e)
{
    m_hover.enter([this] { return tHoverLook{fontColor(), fontStyle(), std::nullopt}; },
                  [this](const tHoverLook &l) { showLook(l); });
    QLabel::enterEvent(e);
}

void TQuorLabel::leaveEvent(QEvent *e)
{
    m_hover.leave([this](const tHoverLook &l) { showLook(l); });
    m_click.reset();
    QLabel::leaveEvent(e);
}

void TQuorLabel::mousePressEvent(QMouseEvent *e)
{
    if (!m_click.press(e))
        QLabel::mousePressEvent(e);
}

void TQuorLabel::mouseReleaseEvent(QMouseEvent *e)
{
    const bool tracked = m_click.pressed();
    if (m_click.release(e, this))
        emit clicked();
    else if (!tracked)
        QLabel::mouseReleaseEvent(e);
}
