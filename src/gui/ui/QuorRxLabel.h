#pragma once
// A shadowed label that shows another font colour, shadow colour and font
// style while the mouse pointer is over it, and goes back to its own ones when
// the pointer leaves. Used for the clickable links of the About window.
#include "gui/ui/Hover.h"
#include "gui/ui/ShadowLabel.h"

#include <QColor>

class TQuorRxLabel : public tShadowLabel {
    Q_OBJECT
public:
    explicit TQuorRxLabel(QWidget *parent = nullptr);

    QColor fontColor() const { return textColor(); }
    void setFontColor(const QColor &c) { setTextColor(c); }
    tFontStyles fontStyle() const { return FontStylesOf(font()); }
    void setFontStyle(tFontStyles s);

    // Shown while the pointer is over the label; a change takes effect at the
    // next entering of the pointer.
    QColor FontColorMove() const { return m_hover.Move.FontColor; }
    void setFontColorMove(const QColor &c);
    QColor ShadowColorMove() const { return m_hover.Move.ShadowColor.value_or(Qt::black); }
    void setShadowColorMove(const QColor &c);
    tFontStyles FontStyleMove() const { return m_hover.Move.FontStyle; }
    void setFontStyleMove(tFontStyles s);

    bool isHighlighted() const { return m_hover.inside(); }

signals:
    // A left-button press and release inside the label.
    void clicked();

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void showLook(const tHoverLook &l);
    tHoverHighlight m_hover;
    tClickTracker m_click;
};
