/*
 * Converts between QFont flags and the tFontStyles bit set, and tracks left-button press and
 * release pairs for the hover widgets.
 */
#include "gui/ui/Hover.h"

#include <QMouseEvent>
#include <QWidget>

// Bold and underline, for example, give 1 | 4 = 5.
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

void ApplyFontStyles(QFont &font, tFontStyles styles)
{
    // Every flag is written, so a bit missing from styles turns that style off.
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
    font.setStrikeOut(styles & fsStrikeOut);
}

bool tClickTracker::press(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return false;
    m_pressed = true;
    e->accept();
    return true;
}

bool tClickTracker::release(QMouseEvent *e, const QWidget *w)
{
    // A release without a tracked press is not taken, leaving it to the widget.
    if (e->button() != Qt::LeftButton || !m_pressed)
        return false;
    m_pressed = false;
    e->accept();
    // The press is cleared either way; only a release inside the widget's rect completes a click.
    return w->rect().contains(e->position().toPoint());
}
