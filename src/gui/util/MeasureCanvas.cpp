/*
 * Measures text widths through one program-wide QFontMetrics held behind a pimpl. A caller sets a
 * font, then asks for widths; the metrics are rebuilt only when the font changes. TextWidthOf and
 * FitPathToWidth both set the font before measuring, so afterwards the canvas keeps the font of
 * the last call.
 */
#include "gui/util/MeasureCanvas.h"

#include "core/util/TextMeasure.h"

#include <QFont>
#include <QFontMetrics>
#include <memory>

struct tMeasureCanvas::Impl {
    QFont font;
    // Built from a default-constructed font, so textWidth works even before any setFont.
    std::unique_ptr<QFontMetrics> metrics{new QFontMetrics(font)};
};

tMeasureCanvas::tMeasureCanvas() : d(new Impl) {}

tMeasureCanvas &MeasureCanvas()
{
    // Made at first use (a QGuiApplication must exist by then); it lives to the
    // end of the program.
    static tMeasureCanvas *canvas = new tMeasureCanvas;
    return *canvas;
}

void tMeasureCanvas::setFont(const QFont &font)
{
    // An equal font keeps the current metrics, so repeated calls with one font cost no rebuild.
    if (font == d->font)
        return;
    d->font = font;
    d->metrics.reset(new QFontMetrics(font));
}

const QFont &tMeasureCanvas::font() const { return d->font; }

int tMeasureCanvas::textWidth(const QString &text) const
{
    return text.isEmpty() ? 0 : d->metrics->horizontalAdvance(text);
}

int TextWidthOf(const QString &Text, const QFont &Font)
{
    tMeasureCanvas &c = MeasureCanvas();
    c.setFont(Font);
    return c.textWidth(Text);
}

QString FitPathToWidth(const QString &FileName, const QFont &Font, int MaxWidth)
{
    tMeasureCanvas &c = MeasureCanvas();
    c.setFont(Font);
    // The lambda measures each candidate string in the font set just before.
    return FitPathToWidthWith(FileName, MaxWidth, [&c](const QString &s) { return c.textWidth(s); });
}
