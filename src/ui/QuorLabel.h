#pragma once
// A plain label that shows another font colour and style while the mouse
// pointer is over it, goes back to its own ones when the pointer leaves, and
// answers a click.
#include "ui/QuorBitBtn.h" // tFontStyles and its helpers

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
    QColor FontColorMove() const { return m_fontColorMove; }
    void setFontColorMove(const QColor &c);
    tFontStyles FontStyleMove() const { return m_fontStyleMove; }
    void setFontStyleMove(tFontStyles s);

    bool isHighlighted() const { return m_inside; }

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
    QColor m_fontColorMove = Qt::white;
    QColor m_savedColor;
    tFontStyles m_fontStyleMove = 0;
    tFontStyles m_savedStyle = 0;
    bool m_inside = false;
    bool m_pressed = false;
};
