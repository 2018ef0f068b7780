#pragma once
// The program's colours and the small helpers every window uses to dress its
// controls: fonts by pixel height, text colours, tooltips from hint texts.
#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

inline const QColor clNavy(0, 0, 128), clMaroon(128, 0, 0), clGreen(0, 128, 0), clRed(255, 0, 0),
    clBlue(0, 0, 255), clTeal(0, 128, 128), clAqua(0, 255, 255), clLime(0, 255, 0), clPurple(128, 0, 128),
    clFuchsia(255, 0, 255), clOlive(128, 128, 0), clInfoBk(255, 255, 225);

// A font of the face at a height in pixels.
QFont PixelFont(const char *face, int pixels, bool bold = false);
// The colour of the widget's text (labels, edits and buttons alike).
void SetTextColor(QWidget *w, const QColor &c);
// A hint is "short | long": the tooltip is the short part, blanks included,
// with its carriage returns as line breaks.
QString HintTooltip(const QString &hint);
