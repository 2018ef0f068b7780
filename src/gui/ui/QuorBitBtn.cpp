#include "gui/ui/QuorBitBtn.h"

#include <QEnterEvent>

TQuorBitBtn::TQuorBitBtn(QWidget *parent) : QPushButton(parent) { init(); }

TQuorBitBtn::TQuorBitBtn(const QString &text, QWidget *parent) : QPushButton(text, parent) { init(); }

void TQuorBitBtn::init()
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    m_hover.Move.FontColor = Qt::white;
    m_hover.Move.FontStyle = FontStylesOf(font());
    update();
}

QColor TQuorBitBtn::fontColor() const { return palette().color(QPalette::ButtonText); }

void TQuorBitBtn::setFontColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void TQuorBitBtn::setFontStyle(tFontStyles s)
{
    QFont f = font();
    ApplyFontStyles(f, s);
    setFont(f);
}

void TQuorBitBtn::setFontColorMove(const QColor &c)
{
    m_hover.Move.FontColor = c;
    update();
}

void TQuorBitBtn::setFontStyleMove(tFontStyles s)
{
    m_hover.Move.FontStyle = s;
    update();
}

tHoverLook TQuorBitBtn::look() const { return {fontColor(), fontStyle(), std::nullopt}; }

void TQuorBitBtn::showLook(const tHoverLook &l)
{
    setFontColor(l.FontColor);
    setFontStyle(l.FontStyle);
}

void TQuorBitBtn::enterEvent(QEnterEvent *e)
{
    m_hover.enter([this] { return look(); }, [this](const tHoverLook &l) { showLook(l); });
    QPushButton::enterEvent(e);
}

void TQuorBitBtn::leaveEvent(QEvent *e)
{
    m_hover.leave([this](const tHoverLook &l) { showLook(l); });
    QPushButton::leaveEvent(e);
}
