#pragma once
// Widths of texts in a given font on one measuring surface shared by every
// window, so that any window can measure a text before its control shows it.
#include <QString>

class QFont;

// The shared text-measuring surface: it keeps the font of the last measuring
// call. User-interface thread only.
class tMeasureCanvas {
public:
    void setFont(const QFont &font);
    const QFont &font() const;
    int textWidth(const QString &text) const;

private:
    tMeasureCanvas();
    friend tMeasureCanvas &MeasureCanvas();
    struct Impl;
    Impl *d;
};
tMeasureCanvas &MeasureCanvas();

// Width in pixels that Text takes on one line in Font (0 for an empty text).
int TextWidthOf(const QString &Text, const QFont &Font);
// FitPathToWidthWith measured in Font.
QString FitPathToWidth(const QString &FileName, const QFont &Font, int MaxWidth);
