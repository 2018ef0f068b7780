#pragma once
// A flat push button that shows another font colour and style while the mouse
// pointer is over it, and goes back to its own ones when the pointer leaves.
#include <QColor>
#include <QFont>
#include <QPushButton>

// Font style flags, the same set the hover labels use.
enum tFontStyle : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using tFontStyles = unsigned;

tFontStyles FontStylesOf(const QFont &font);
void ApplyFontStyles(QFont &font, tFontStyles styles);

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
    QColor FontColorMove() const { return m_fontColorMove; }
    void setFontColorMove(const QColor &c);
    tFontStyles FontStyleMove() const { return m_fontStyleMove; }
    void setFontStyleMove(tFontStyles s);

    bool isHighlighted() const { return m_inside; }

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void init();
    QColor m_fontColorMove = Qt::white;
    QColor m_savedColor;
    tFontStyles m_fontStyleMove = 0;
    tFontStyles m_savedStyle = 0;
    bool m_inside = false;
};
