#pragma once
// A plain label that shows another font colour and style while the mouse
// pointer is over it, goes back to its own ones when the pointer leaves, and
// answers a click.
#include "gui/ui/Hover.h"

#include <QColor>
#include <QLabel>

class TQuorLabel : public tHoverWidget<QLabel, true> {
    Q_OBJECT
public:
    explicit TQuorLabel(QWidget *parent = nullptr);
    explicit TQuorLabel(const QString &text, QWidget *parent = nullptr);

    // The colour of the text (the palette's window text).
    QColor fontColor() const;
    void setFontColor(const QColor &c);

signals:
    // A left-button press and release both over the label.
    void clicked();

protected:
    tHoverLook currentLook() const override { return {fontColor(), fontStyle(), std::nullopt}; }
    void showLook(const tHoverLook &l) override;
    void clickedInside() override { emit clicked(); }

private:
    void init();
};
