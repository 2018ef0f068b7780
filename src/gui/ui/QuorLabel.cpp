#include "gui/ui/QuorLabel.h"

TQuorLabel::TQuorLabel(QWidget *parent) : tHoverWidget(parent) { init(); }

TQuorLabel::TQuorLabel(const QString &text, QWidget *parent) : tHoverWidget(text, parent) { init(); }

void TQuorLabel::init()
{
    // Background and font come from the parent; only the pointer is its own.
    setAutoFillBackground(false);
    initHover();
}

QColor TQuorLabel::fontColor() const { return palette().color(QPalette::WindowText); }

void TQuorLabel::setFontColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void TQuorLabel::showLook(const tHoverLook &l)
{
    setFontColor(l.FontColor);
    setFontStyle(l.FontStyle);
}
