#pragma once
// A flat push button that shows another font colour and style while the mouse
// pointer is over it, and goes back to its own ones when the pointer leaves.
#include "gui/ui/Hover.h"

#include <QColor>
#include <QFont>
#include <QPushButton>

class TQuorBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TQuorBitBtn(QWidget *parent = nullptr);
    explicit TQuorBitBtn(const QString &text, QWidget *parent = nullptr);

    // The colour of the caption text (the palette's button text).
    QColor fontColor() const;
    void setFontColor(const QColor &c);
    tFontStyles fontStyle() const { return FontStylesOf(font()); }
    void setFontStyle(tFontStyles s);

    // Shown while the pointer is over the button; a change takes effect at the
    // next entering of the pointer.
    QColor FontColorMove() const { return m_hover.Move.FontColor; }
    void setFontColorMove(const QColor &c);
    tFontStyles FontStyleMove() const { return m_hover.Move.FontStyle; }
    void setFontStyleMove(tFontStyles s);

    bool isHighlighted() const { return m_hover.inside(); }

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void init();
    tHoverLook look() const;
    void showLook(const tHoverLook &l);
    tHoverHighlight m_hover;
};
