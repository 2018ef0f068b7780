#pragma once
// A push button that shows another font colour and style while the mouse
// pointer is over it, and goes back to its own ones when the pointer leaves.
#include "gui/ui/Hover.h"

#include <QColor>
#include <QPushButton>

class TQuorBitBtn : public tHoverWidget<QPushButton> {
    Q_OBJECT
public:
    explicit TQuorBitBtn(QWidget *parent = nullptr);
    explicit TQuorBitBtn(const QString &text, QWidget *parent = nullptr);

    // The colour of the caption text (the palette's button text).
    QColor fontColor() const;
    void setFontColor(const QColor &c);

protected:
    tHoverLook currentLook() const override { return {fontColor(), fontStyle(), std::nullopt}; }
    void showLook(const tHoverLook &l) override;

private:
    void init();
};
