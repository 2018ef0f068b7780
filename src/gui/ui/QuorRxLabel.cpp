/*
 * The resting shadow is white and the hover shadow black; showLook changes the shadow only when
 * the look carries a shadow colour.
 */
#include "gui/ui/QuorRxLabel.h"

TQuorRxLabel::TQuorRxLabel(QWidget *parent) : tHoverWidget(parent)
{
    setShadowColor(Qt::white);
    initHover();
    moveLook().ShadowColor = QColor(Qt::black);
}

void TQuorRxLabel::setShadowColorMove(const QColor &c)
{
    moveLook().ShadowColor = c;
    update();
}

void TQuorRxLabel::showLook(const tHoverLook &l)
{
    setFontColor(l.FontColor);
    if (l.ShadowColor)
        setShadowColor(*l.ShadowColor);
    setFontStyle(l.FontStyle);
}
