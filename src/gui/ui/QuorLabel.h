#pragma once
// A plain label that shows another font colour and style while the mouse
// pointer is over it, goes back to its own ones when the pointer leaves, and
// answers a click.
#include "gui/ui/Hover.h"

#include <QColor>
#include <QLabel>

class TQuorLabel : public QLabel {
    Q_OBJECT
public:
    explicit TQuorLabel(QWidget *parent = nullptr);
    explicit TQuorLabel(const QString &text, QWidget *parent = nullptr);

    // The colour of the text (the palette's window text).
    QColor fontColor() const;
    void setFontColor(const QColor &c);
    tFontStyles fontStyle() const { return FontStylesOf(font()); }
    void setFontStyle(tFontStyles s);

    // Shown while the pointer is over the label; a change takes effect at the
    // next entering of the pointer.
    QColor FontColorMove() const { return m_hover.Move.FontColor; }
    void setFontColorMove(const QColor &c);
    tFontStyles FontStyleMove() const { return m_hover.Move.FontStyle; }
    void setFontStyleMove(tFontStyles s);

    bool isHighlighted() const { return m_hover.inside(); }

signals:
    // A left-button press and release both over the label.
    void clicked();

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void init();
    void showLook(const tHoverLook &l);
    tHoverHighlight m_hover;
    tClickTracker m_click;
};
