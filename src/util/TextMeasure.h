#pragma once
// Fitting texts into controls and preparing them for the shell.
//
// The pure part (no widgets, in the core library): path shortening with any
// width function, and quoting. The measuring part (GUI library): widths in a
// given font on the shared measuring surface.
#include <QString>
#include <functional>

class QFont;
class QFontMetrics;

// `path` shortened so that width(result) <= maxWidth, by replacing folders from
// the left, one per step:
//   /a/b/c/file.txt -> /.../b/c/file.txt -> /.../c/file.txt -> /.../file.txt
//                   -> .../file.txt -> file.txt
// (a relative path has no leading "/" step). A path that fits is returned
// unchanged; the file name itself is never cut, so the last step may still be
// wider than maxWidth.
QString FitPathToWidthWith(const QString &path, int maxWidth, const std::function<int(const QString &)> &width);

// Text in double quotation marks, unless it is empty or already begins with one.
QString QuoteText(const QString &Text);

// ---- GUI library ----------------------------------------------------------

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
