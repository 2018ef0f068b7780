#pragma once
// Fitting texts into controls and preparing them for the shell, without
// widgets: path shortening with any width function, and quoting. Widths in a
// real font come from the shared measuring surface (gui/util/MeasureCanvas.h).
#include <QString>
#include <functional>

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
