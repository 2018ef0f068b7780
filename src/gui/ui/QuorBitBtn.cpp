/*
 * Gives the button its hover setup and maps a look onto the palette: the caption colour goes into
 * both the button text and window text roles, and showLook applies a look's colour and font style.
 */
#include "gui/ui/QuorBitBtn.h"

TQuorBitBtn::TQuorBitBtn(QWidget *parent) : tHoverWidget(parent) { init(); }

TQuorBitBtn::TQuorBitBtn(const QString &text, QWidget *parent) : tHoverWidget(text, parent) { init(); }

void TQuorBitBtn::init()
{
    initHover();
}

QColor TQuorBitBtn::fontColor() const { return palette().color(QPalette::ButtonText); }

void TQuorBitBtn::setFontColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void TQuorBitBtn::showLook(const tHoverLook &l)
{
    setFontColor(l.FontColor);
    setFontStyle(l.FontStyle);
}
