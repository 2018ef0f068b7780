/*
 * A flat push button with a hand cursor that swaps its caption colour and font style for hover
 * values while the pointer is inside, and puts the saved ones back on leaving. The free helpers
 * convert between a QFont and the fs flag mask, which the labels share.
 */
#include "ui/QuorBitBtn.h"

#include <QEnterEvent>

// Example: a bold, underlined font gives fsBold | fsUnderline = 5.
tFontStyles FontStylesOf(const QFont &font)
{
    tFontStyles s = 0;
    if (font.bold())
        s |= fsBold;
    if (font.italic())
        s |= fsItalic;
    if (font.underline())
        s |= fsUnderline;
    if (font.strikeOut())
        s |= fsStrikeOut;
    return s;
}

// Every flag is written, so styles absent from the mask are turned off.
void ApplyFontStyles(QFont &font, tFontStyles styles)
{
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
    font.setStrikeOut(styles & fsStrikeOut);
}

TQuorBitBtn::TQuorBitBtn(QWidget *parent) : QPushButton(parent) { init(); }

TQuorBitBtn::TQuorBitBtn(const QString &text, QWidget *parent) : QPushButton(text, parent) { init(); }

void TQuorBitBtn::init()
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // The hover style starts as the font's own, so until setFontStyleMove is called only the
    // colour changes.
    m_fontStyleMove = FontStylesOf(font());
    update();
}

QColor TQuorBitBtn::fontColor() const { return palette().color(QPalette::ButtonText); }

void TQuorBitBtn::setFontColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::WindowText, c);
    // fontColor reads only ButtonText; WindowText is set to the same colour alongside it.
    setPalette(p);
}

void TQuorBitBtn::setFontStyle(tFontStyles s)
{
    QFont f = font();
    ApplyFontStyles(f, s);
    setFont(f);
}

void TQuorBitBtn::setFontColorMove(const QColor &c)
{
    m_fontColorMove = c;
    update();
}

void TQuorBitBtn::setFontStyleMove(tFontStyles s)
{
    m_fontStyleMove = s;
    update();
}

void TQuorBitBtn::enterEvent(QEnterEvent *e)
{
    // The saved values are taken at each entering, so a colour set by code
    // while the pointer is outside becomes the one restored later.
    m_savedColor = fontColor();
    setFontColor(m_fontColorMove);
    m_savedStyle = fontStyle();
    setFontStyle(m_fontStyleMove);
    m_inside = true;
    QPushButton::enterEvent(e);
}

void TQuorBitBtn::leaveEvent(QEvent *e)
{
    // Restores only after an entering has saved the values.
    if (m_inside) {
        setFontColor(m_savedColor);
        setFontStyle(m_savedStyle);
        m_inside = false;
    }
    QPushButton::leaveEvent(e);
}
