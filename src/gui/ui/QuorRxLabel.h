#pragma once
// A shadowed label that shows another font colour, shadow colour and font
// style while the mouse pointer is over it, and goes back to its own ones when
// the pointer leaves. Used for the clickable links of the About window.
#include "gui/ui/Hover.h"
#include "gui/ui/ShadowLabel.h"

#include <QColor>

class TQuorRxLabel : public tHoverWidget<tShadowLabel, true> {
    Q_OBJECT
public:
    explicit TQuorRxLabel(QWidget *parent = nullptr);

    QColor fontColor() const { return textColor(); }
    void setFontColor(const QColor &c) { setTextColor(c); }

    QColor ShadowColorMove() const { return moveLook().ShadowColor.value_or(Qt::black); }
    void setShadowColorMove(const QColor &c);

signals:
    // A left-button press and release inside the label.
    void clicked();

protected:
    tHoverLook currentLook() const override { return {fontColor(), fontStyle(), shadowColor()}; }
    void showLook(const tHoverLook &l) override;
    void clickedInside() override { emit clicked(); }
};
