/*
 * Declares a QLabel whose text carries a drop shadow; each shadow setter stores its value and
 * schedules a repaint.
 */
#pragma once
// A label whose text carries a drop shadow (colour, size, direction).
#include <QLabel>

class tShadowLabel : public QLabel {
    Q_OBJECT
public:
    // The corner toward which the shadow is shifted from the text.
    enum ShadowPos { UpperRight, LowerRight, UpperLeft, LowerLeft };
    explicit tShadowLabel(QWidget *parent = nullptr);

    void setShadowColor(const QColor &c) { m_shadow = c; update(); }
    QColor shadowColor() const { return m_shadow; }
    void setShadowSize(int s) { m_size = s; update(); }
    void setShadowPos(ShadowPos p) { m_pos = p; update(); }
    void setTextColor(const QColor &c);
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // By default the shadow is white and one pixel up and to the right.
    QColor m_shadow = Qt::white;
    int m_size = 1;
    ShadowPos m_pos = UpperRight;
};
