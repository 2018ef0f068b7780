#include "gui/viewer/HexView.h"

#include "core/app/Settings.h"
#include "core/util/Format.h"
#include "core/viewer/DumpSearch.h"
#include "gui/texts/Messages.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/Look.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <thread>

namespace {
// The vertical bar counts at most this many steps; a file with more lines
// scrolls in proportion (QScrollBar holds an int).
constexpr qint64 ScrollSteps = qint64(1) << 30;

// Glyphs gathered by colour and drawn with one call a colour.
struct tGlyphRuns {
    static constexpr int Colors = 4;
    QList<quint32> glyphs[Colors];
    QList<QPointF> positions[Colors];

    void add(int color, quint32 glyph, QPointF at)
    {
        glyphs[color].append(glyph);
        positions[color].append(at);
    }
    void draw(QPainter &p, const QRawFont &font, const QColor *colors) const
    {
        for (int color = 0; color < Colors; ++color) {
            if (glyphs[color].isEmpty())
                continue;
            QGlyphRun run;
            run.setRawFont(font);
            run.setGlyphIndexes(glyphs[color]);
            run.setPositions(positions[color]);
            p.setPen(colors[color]);
            p.drawGlyphRun(QPointF(0, 0), run);
        }
    }
};

// The control's face is Courier New. Where it is not installed, Qt asks the
// system for a list of fallbacks at the first use of the font, which costs
// more than painting the first page; so the faces made to its measure stand
// in by name, in the order the system's own aliases prefer them.
QString ViewFamily()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *name : {"Courier New", "Liberation Mono", "Cousine", "Nimbus Mono PS", "FreeMono"})
            if (installed.contains(QLatin1String(name), Qt::CaseInsensitive))
                return QString::fromLatin1(name);
        return QStringLiteral("Courier New");
    }();
    return family;
}
} // namespace

// A search on a worker thread: its own reader of the same open file, since
// the control's reader and its page cache belong to the window's thread.
struct tHexView::tBackgroundSearch {
    quint64 serial = 0;
    qint64 start = 0;
    tDumpReader reader;
    std::atomic<bool> cancel{false};
    std::atomic<qint64> reached{0};
    // Written by the worker before it ends, read after the join.
    qint64 found = -1;
    bool readError = false;
    std::thread thread;
};

// The painted cells of the characters the control shows, kept from paint to
// paint: a character's glyph drawn once onto its background, then copied
// wherever it stands. Blending a glyph onto the background is most of the
// cost of a page, and a page holds few distinct characters.
struct tHexView::tCellCache {
    static constexpr int PerRow = 32, Rows = 20;
    QImage atlas; // the cells, PerRow a row
    // New cells are painted here first, each amid a block of three by three
    // cells: a glyph that marks the block outside its cell reaches beyond it
    // and is not taken into the cache.
    QImage scratch;
    int width = 0, height = 0, ascent = 0;
    QRgb colors[6] = {}; // the colours the cells were painted in
    // (glyph, colour, selected) to the cell's number, or -1 for a glyph drawn
    // onto the page each time.
    QHash<quint64, int> cellOf;
    int used = 0;
    QImage line; // one line of the page, composed before it is drawn

    QPoint origin(int slot) const { return QPoint(slot % PerRow * width, slot / PerRow * height); }
    // Whether block k of the scratch shows only the background outside its
    // middle cell.
    bool clean(int k, QRgb background) const
    {
        const uchar *bits = scratch.constBits();
        const qsizetype stride = scratch.bytesPerLine();
        for (int y = 0; y < 3 * height; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(bits + y * stride) + k * 3 * width;
            const bool middle = y >= height && y < 2 * height;
            for (int x = 0; x < 3 * width; x += middle && x == width - 1 ? width + 1 : 1)
                if (row[x] != background)
                    return false;
        }
        return true;
    }
};

tHexView::tHexView(QWidget *parent) : QAbstractScrollArea(parent), m_cp(&CodePage(DumpCodePageNumber(CodePageState)))
{
    QFont f(ViewFamily());
    f.setPixelSize(13);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Base, clInfoBk);
    p.setColor(QPalette::Text, clBlue);
    setPalette(p);
    viewport()->setAutoFillBackground(true);
    SetCursorSlot(viewport(), crArrow3D);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setInterval(100);
    connect(m_searchTimer, &QTimer::timeout, this, &tHexView::emitSearchProgress);
    fontChange();
}

// The window may be gone already: stop without telling anyone.
tHexView::~tHexView() { stopSearch(); }

QString tHexView::CannotOpenText(const QByteArray &path)
{
    return FormatMsg(QStringLiteral("Cannot open file: %s"), {QFile::decodeName(path)});
}

QString tHexView::CannotReadText(const QByteArray &path)
{
    return FormatMsg(QStringLiteral("Cannot read file: %s"), {QFile::decodeName(path)});
}

void tHexView::fontChange()
{
    const QFontMetrics fm(font());
    m_cellWidth = qMax(1, fm.horizontalAdvance(QLatin1Char('0')));
    m_lineHeight = qMax(1, fm.height());
    m_glyphCp = nullptr;
    m_cells.reset(); // its cells hold the glyphs of the old font
    updateScrollBars();
}

void tHexView::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange)
        fontChange();
    QAbstractScrollArea::changeEvent(e);
}

bool tHexView::openFile(const QByteArray &nativePath)
{
    cancelFind();
    m_cp = &CodePage(DumpCodePageNumber(CodePageState)); // the glyphs follow at the next paint
    const bool ok = m_reader.open(nativePath);
    m_layout = tDumpLayout(m_layout.mode(), ok ? m_reader.size() : 0);
    m_top = 0;
    m_selStart = m_selLength = m_anchor = m_caret = 0;
    updateScrollBars();
    viewport()->update();
    if (!ok)
        ShowMsg(CannotOpenText(nativePath), mkError);
    return ok;
}

void tHexView::closeFile()
{
    cancelFind();
    m_reader.close();
    m_layout = tDumpLayout(m_layout.mode(), 0);
    m_top = m_selStart = m_selLength = m_anchor = m_caret = 0;
    updateScrollBars();
    viewport()->update();
}

void tHexView::setMode(tViewMode mode)
{
    const qint64 keep = m_layout.lineStart(m_top);
    m_layout = tDumpLayout(mode, m_reader.size());
    updateScrollBars();
    setTopLine(m_layout.lineOf(keep)); // the same bytes stay at the top
    viewport()->update();
}

int tHexView::visibleLines() const { return qMax(1, viewport()->height() / m_lineHeight); }

qint64 tHexView::maxTop() const { return qMax<qint64>(0, m_layout.lineCount() - visibleLines()); }

void tHexView::setTopLine(qint64 line)
{
    m_top = qBound<qint64>(0, line, maxTop());
    updateScrollBars();
    viewport()->update();
}

void tHexView::updateScrollBars()
{
    m_syncing = true;
    const qint64 top = maxTop();
    QScrollBar *v = verticalScrollBar();
    if (top <= ScrollSteps) {
        v->setRange(0, int(top));
        v->setPageStep(visibleLines());
        v->setValue(int(m_top));
    } else {
        v->setRange(0, int(ScrollSteps));
        v->setPageStep(int(qMax<qint64>(1, ScrollSteps * visibleLines() / m_layout.lineCount())));
        v->setValue(int(static_cast<__int128>(m_top) * ScrollSteps / top));
    }
    v->setSingleStep(1);
    QScrollBar *h = horizontalScrollBar();
    const int width = 2 * Margin + m_layout.lineWidth() * m_cellWidth;
    h->setRange(0, qMax(0, width - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(m_cellWidth);
    m_syncing = false;
}

void tHexView::scrollContentsBy(int, int)
{
    if (!m_syncing) {
        const qint64 top = maxTop();
        const qint64 v = verticalScrollBar()->value();
        m_top = top <= ScrollSteps ? v : qint64(static_cast<__int128>(v) * top / ScrollSteps);
    }
    viewport()->update();
}

void tHexView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    m_top = qMin(m_top, maxTop());
    updateScrollBars();
}

QString tHexView::lineText(qint64 line)
{
    bool ok = false;
    const QByteArray bytes = m_reader.read(m_layout.lineStart(line), m_layout.lineLength(line), &ok);
    return ok ? m_layout.lineText(line, bytes, *m_cp) : QString();
}

void tHexView::prepareGlyphs()
{
    if (m_glyphCp == m_cp)
        return;
    m_glyphCp = m_cp;
    m_rawFont = QRawFont::fromFont(font());
    QChar chars[256];
    for (int b = 0; b < 256; ++b)
        chars[b] = m_cp->display(uchar(b));
    int n = 256;
    if (!m_rawFont.isValid() || !m_rawFont.glyphIndexesForChars(chars, 256, m_byteGlyph, &n) || n != 256)
        std::fill(std::begin(m_byteGlyph), std::end(m_byteGlyph), 0);
    for (int d = 0; d < 16; ++d) {
        const uchar digit = d < 10 ? '0' + d : 'A' + d - 10;
        m_digitGlyph[d] = m_byteGlyph[digit];
    }
}

// Every character stands in a cell of its own, so the text needs no shaping:
// the cells come from the cache, each line composed as one picture, and what
// the cache cannot hold is drawn as glyphs at their cells, one run a colour.
void tHexView::paintEvent(QPaintEvent *)
{
    prepareGlyphs();
    QPainter p(viewport());
    const int x0 = Margin - horizontalScrollBar()->value();
    const int ascent = QFontMetrics(font()).ascent();
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    const QColor selBack = palette().color(QPalette::Highlight);
    const QColor selText = palette().color(QPalette::HighlightedText);
    const qint64 selEnd = m_selStart + m_selLength;
    const int lines = visibleLines() + 1;
    const bool hex = m_layout.mode() == vbmodeHex;
    const int cw = m_cellWidth, lh = m_lineHeight;

    enum { rText, rHex, rHex2, rSelected };
    const QColor colors[] = {text, TextColorHex, TextColorHex2, selText};
    struct tCell {
        int x, line;
        quint32 glyph;
        QChar c;
        uchar color;
        bool selected;
        int slot = -1;
    };
    std::vector<tCell> cells;
    cells.reserve(size_t(lines) * (m_layout.offsetDigits() + 3 * m_layout.bytesPerLine()));
    std::vector<int> lineOfCells; // the page's lines that hold cells
    QRect caret;

    for (int i = 0; i < lines; ++i) {
        const qint64 line = m_top + i;
        const int n = m_layout.lineLength(line);
        if (n <= 0)
            break;
        const qint64 start = m_layout.lineStart(line);
        bool ok = false;
        const QByteArray bytes = m_reader.read(start, n, &ok);
        if (!ok) {
            p.setPen(TextColorError);
            p.drawText(x0, i * lh + ascent, CannotReadText(m_reader.fileName()));
            continue;
        }
        lineOfCells.push_back(i);
        auto digit = [&](int x, int value, int color, bool selected) {
            cells.push_back({x, i, m_digitGlyph[value], QLatin1Char("0123456789ABCDEF"[value]), uchar(color), selected});
        };
        if (hex) {
            const int digits = m_layout.offsetDigits();
            for (int d = 0; d < digits; ++d)
                digit(x0 + d * cw, int((quint64(start) >> (4 * (digits - 1 - d))) & 15), rText, false);
        }
        for (int b = 0; b < n; ++b) {
            const uchar v = uchar(bytes[b]);
            const bool sel = start + b >= m_selStart && start + b < selEnd;
            const int cx = x0 + m_layout.charColumn(b) * cw;
            cells.push_back({cx, i, m_byteGlyph[v], m_cp->display(v), uchar(sel ? rSelected : rText), sel});
            if (hex) {
                const int hx = x0 + m_layout.hexColumn(b) * cw;
                const int color = sel ? rSelected : (b / 2) % 2 ? rHex2 : rHex;
                digit(hx, v >> 4, color, sel);
                digit(hx + cw, v & 15, color, sel);
            }
            if (start + b == m_caret && hasFocus())
                caret = QRect(cx, i * lh, cw - 1, lh - 1);
        }
    }

    // The cache serves a device of whole pixels only.
    tCellCache *cache = nullptr;
    if (p.device()->devicePixelRatioF() == 1.0 && m_rawFont.isValid()) {
        const QRgb now[6] = {colors[0].rgba(), colors[1].rgba(), colors[2].rgba(), colors[3].rgba(), base.rgba(),
                             selBack.rgba()};
        if (!m_cells || m_cells->width != cw || m_cells->height != lh || m_cells->ascent != ascent
            || !std::equal(std::begin(now), std::end(now), m_cells->colors)) {
            m_cells = std::make_unique<tCellCache>();
            m_cells->width = cw;
            m_cells->height = lh;
            m_cells->ascent = ascent;
            std::copy(std::begin(now), std::end(now), m_cells->colors);
        }
        cache = m_cells.get();
    }
    if (cache) {
        // Cells new to the cache are painted into it, all with one painter.
        auto keyOf = [](const tCell &c) {
            return quint64(c.glyph) << 8 | quint64(c.color) << 1 | (c.selected ? 1 : 0);
        };
        std::vector<std::pair<int, const tCell *>> fresh;
        for (const tCell &c : cells) {
            if (!c.glyph || cache->cellOf.contains(keyOf(c)))
                continue;
            if (cache->used == tCellCache::PerRow * tCellCache::Rows)
                break; // full: what is not in it yet is drawn as glyphs
            cache->cellOf.insert(keyOf(c), cache->used);
            fresh.push_back({cache->used++, &c});
        }
        if (!fresh.empty() && cache->atlas.isNull())
            cache->atlas = QImage(tCellCache::PerRow * cw, tCellCache::Rows * lh, QImage::Format_ARGB32_Premultiplied);
        for (size_t first = 0; first < fresh.size(); first += tCellCache::PerRow) {
            const int count = int(qMin<size_t>(tCellCache::PerRow, fresh.size() - first));
            if (cache->scratch.isNull())
                cache->scratch = QImage(tCellCache::PerRow * 3 * cw, 3 * lh, QImage::Format_ARGB32_Premultiplied);
            QPainter sp(&cache->scratch);
            tGlyphRuns runs;
            for (int k = 0; k < count; ++k) {
                const tCell &c = *fresh[first + size_t(k)].second;
                sp.fillRect(k * 3 * cw, 0, 3 * cw, 3 * lh, c.selected ? selBack : base);
                runs.add(c.color, c.glyph, QPointF(k * 3 * cw + cw, lh + ascent));
            }
            runs.draw(sp, m_rawFont, colors);
            sp.end();
            const qsizetype from = cache->scratch.bytesPerLine(), to = cache->atlas.bytesPerLine();
            for (int k = 0; k < count; ++k) {
                const auto &[slot, c] = fresh[first + size_t(k)];
                if (!cache->clean(k, (c->selected ? selBack : base).rgba())) {
                    cache->cellOf.insert(keyOf(*c), -1);
                    continue;
                }
                const QPoint o = cache->origin(slot);
                const uchar *src = cache->scratch.constBits() + lh * from + qsizetype(k * 3 + 1) * cw * 4;
                uchar *dst = cache->atlas.bits() + o.y() * to + qsizetype(o.x()) * 4;
                for (int r = 0; r < lh; ++r)
                    std::memcpy(dst + r * to, src + r * from, size_t(cw) * 4);
            }
        }
        for (tCell &c : cells)
            if (c.glyph)
                c.slot = cache->cellOf.value(keyOf(c), -1);

        // Each line composed from its cells and drawn as one picture.
        const int width = viewport()->width();
        if (cache->line.width() != width || cache->line.height() != lh)
            cache->line = QImage(width, lh, QImage::Format_ARGB32_Premultiplied);
        const qsizetype stride = cache->line.bytesPerLine(), atlasStride = cache->atlas.bytesPerLine();
        const uchar *atlas = cache->atlas.constBits();
        size_t next = 0;
        for (int i : lineOfCells) {
            cache->line.fill(base);
            uchar *bits = cache->line.bits();
            for (; next < cells.size() && cells[next].line == i; ++next) {
                const tCell &c = cells[next];
                const int from = qMax(0, -c.x), to = qMin(cw, width - c.x);
                if (c.slot < 0 || from >= to)
                    continue;
                const QPoint o = cache->origin(c.slot);
                const uchar *src = atlas + qsizetype(o.y()) * atlasStride + qsizetype(o.x() + from) * 4;
                uchar *dst = bits + qsizetype(c.x + from) * 4;
                for (int r = 0; r < lh; ++r)
                    std::memcpy(dst + r * stride, src + r * atlasStride, size_t(to - from) * 4);
            }
            p.drawImage(0, i * lh, cache->line);
        }
    }

    // What the cache did not draw: backgrounds of selected cells, then glyphs.
    tGlyphRuns runs;
    struct tMissing {
        QPoint at;
        QChar c;
        int color;
    };
    std::vector<tMissing> missing; // characters the font lacks
    for (const tCell &c : cells) {
        if (c.slot >= 0)
            continue;
        if (c.selected)
            p.fillRect(c.x, c.line * lh, cw, lh, selBack);
        if (!c.glyph) {
            missing.push_back({QPoint(c.x, c.line * lh + ascent), c.c, c.color});
            continue;
        }
        runs.add(c.color, c.glyph, QPointF(c.x, c.line * lh + ascent));
    }
    runs.draw(p, m_rawFont, colors);
    for (const tMissing &m : missing) {
        p.setPen(colors[m.color]);
        p.drawText(m.at, QString(m.c));
    }
    if (caret.isValid()) {
        p.setPen(QPen(text, 1, Qt::DotLine));
        p.drawRect(caret);
    }
    if (hex) {
        p.setPen(TextColorLines);
        for (int cell : {m_layout.offsetSeparator(), m_layout.charSeparator()}) {
            const int x = x0 + cell * cw + cw / 2;
            p.drawLine(x, 0, x, viewport()->height());
        }
    }
}

qint64 tHexView::offsetAt(const QPoint &pos) const
{
    const qint64 size = m_reader.size();
    if (size <= 0)
        return 0;
    const int row = pos.y() < 0 ? -1 : pos.y() / m_lineHeight;
    const qint64 line = qBound<qint64>(0, m_top + row, m_layout.lineCount() - 1);
    const int col = (pos.x() - Margin + horizontalScrollBar()->value()) / m_cellWidth;
    int byte = m_layout.byteAtColumn(col);
    if (byte < 0) {
        // In a gap: the nearest byte of either column.
        int best = 1 << 30;
        for (int i = 0; i < m_layout.bytesPerLine(); ++i) {
            for (int c : {m_layout.charColumn(i), m_layout.hexColumn(i)}) {
                if (c >= 0 && qAbs(c - col) < best) {
                    best = qAbs(c - col);
                    byte = i;
                }
            }
        }
    }
    return qMin(m_layout.lineStart(line) + byte, size - 1);
}

void tHexView::setSelection(qint64 start, qint64 length, bool scroll)
{
    const qint64 size = m_reader.size();
    start = qBound<qint64>(0, start, size);
    length = qBound<qint64>(0, length, size - start);
    m_selStart = start;
    m_selLength = length;
    m_anchor = start;
    m_caret = length > 0 ? start + length - 1 : start;
    if (scroll)
        setTopLine(m_layout.lineOf(start) - TextSearchIndent);
    viewport()->update();
}

void tHexView::moveCaret(qint64 to, bool extend)
{
    const qint64 size = m_reader.size();
    if (size <= 0)
        return;
    m_caret = qBound<qint64>(0, to, size - 1);
    if (!extend) {
        m_anchor = m_caret;
        m_selStart = m_caret;
        m_selLength = 0;
    } else {
        m_selStart = qMin(m_anchor, m_caret);
        m_selLength = qAbs(m_caret - m_anchor) + 1;
    }
    ensureVisible(m_caret);
    viewport()->update();
}

void tHexView::ensureVisible(qint64 offset)
{
    const qint64 line = m_layout.lineOf(offset);
    if (line < m_top)
        setTopLine(line);
    else if (line >= m_top + visibleLines())
        setTopLine(line - visibleLines() + 1);
}

void tHexView::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton || m_reader.size() <= 0)
        return;
    const qint64 at = offsetAt(e->position().toPoint());
    if (e->modifiers() & Qt::ShiftModifier) {
        moveCaret(at, true);
    } else {
        m_anchor = m_caret = at;
        m_selStart = at;
        m_selLength = 0;
        viewport()->update();
    }
}

void tHexView::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton) || m_reader.size() <= 0)
        return;
    const QPoint pos = e->position().toPoint();
    // Dragging past the top or bottom edge scrolls a line at a time.
    if (pos.y() < 0)
        setTopLine(m_top - 1);
    else if (pos.y() >= viewport()->height())
        setTopLine(m_top + 1);
    moveCaret(offsetAt(pos), true);
}

void tHexView::wheelEvent(QWheelEvent *e)
{
    const int steps = e->angleDelta().y() / 40; // three lines a notch
    if (steps)
        setTopLine(m_top - steps);
    e->accept();
}

void tHexView::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Copy)) {
        copyToClipboard();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        m_anchor = 0;
        moveCaret(m_reader.size() - 1, true);
        return;
    }
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const qint64 bpl = m_layout.bytesPerLine();
    const qint64 page = qint64(visibleLines()) * bpl;
    const qint64 lineStart = m_caret / bpl * bpl;
    switch (e->key()) {
    case Qt::Key_Left: moveCaret(m_caret - 1, shift); break;
    case Qt::Key_Right: moveCaret(m_caret + 1, shift); break;
    case Qt::Key_Up:
        if (ctrl)
            setTopLine(m_top - 1);
        else
            moveCaret(m_caret - bpl, shift);
        break;
    case Qt::Key_Down:
        if (ctrl)
            setTopLine(m_top + 1);
        else
            moveCaret(qMin(m_caret + bpl, m_reader.size() - 1), shift);
        break;
    case Qt::Key_PageUp:
        setTopLine(m_top - visibleLines());
        moveCaret(m_caret - page, shift);
        break;
    case Qt::Key_PageDown:
        setTopLine(m_top + visibleLines());
        moveCaret(m_caret + page, shift);
        break;
    case Qt::Key_Home: moveCaret(ctrl ? 0 : lineStart, shift); break;
    case Qt::Key_End: moveCaret(ctrl ? m_reader.size() - 1 : lineStart + bpl - 1, shift); break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}

void tHexView::reportReadError() { ShowMsg(CannotReadText(m_reader.fileName()), mkError); }

bool tHexView::selectedText(QString *text)
{
    text->clear();
    if (m_selLength <= 0)
        return true;
    bool ok = false;
    const QByteArray bytes = m_reader.read(m_selStart, m_selLength, &ok);
    if (!ok)
        return false;
    *text = m_cp->decode(bytes);
    return true;
}

void tHexView::copyToClipboard()
{
    if (m_selLength > MaxCopyBytes) {
        QApplication::beep();
        return;
    }
    QString text;
    if (!selectedText(&text)) {
        reportReadError();
        return;
    }
    QApplication::clipboard()->setText(text);
}

qint64 tHexView::findText(const QString &text, bool wholeWords, bool matchCase, qint64 start)
{
    if (!m_reader.isOpen())
        return -1;
    tDumpSearch search(text, matchCase, *m_cp);
    search.WholeWords = wholeWords;
    SetOverrideCursorSlot(crWait3D);
    bool readError = false;
    const qint64 found = search.findNext(m_reader, start, &readError);
    RestoreOverrideCursor();
    if (readError)
        reportReadError();
    return found;
}

void tHexView::startFind(const QString &text, bool wholeWords, bool matchCase, qint64 start)
{
    cancelFind();
    auto job = std::make_unique<tBackgroundSearch>();
    job->serial = ++m_searchSerial;
    job->start = start;
    job->reached = start;
    if (!job->reader.openSame(m_reader))
        job->start = -1; // nothing to read: the worker answers at once
    tDumpSearch search(text, matchCase, *m_cp);
    search.WholeWords = wholeWords;
    tBackgroundSearch *j = job.get();
    m_search = std::move(job);
    m_searchTimer->start();
    emit searchProgress(0);
    j->thread = std::thread([this, j, search = std::move(search)] {
        if (j->start >= 0)
            j->found = search.findNext(j->reader, j->start, &j->readError, [j](qint64 at) {
                j->reached.store(at, std::memory_order_relaxed);
                return !j->cancel.load(std::memory_order_relaxed);
            });
        // The control outlives the worker (it joins it), and Qt drops the
        // call if the control is deleted before it runs.
        QMetaObject::invokeMethod(
            this, [this, serial = j->serial] {
                if (m_search && m_search->serial == serial)
                    finishSearch(false);
            },
            Qt::QueuedConnection);
    });
}

void tHexView::cancelFind()
{
    if (m_search)
        finishSearch(true);
}

void tHexView::stopSearch()
{
    if (!m_search)
        return;
    m_search->cancel = true;
    m_search->thread.join();
    m_search.reset();
    m_searchTimer->stop();
}

void tHexView::finishSearch(bool cancelled)
{
    const qint64 found = cancelled ? -1 : m_search->found;
    const bool readError = !cancelled && m_search->readError;
    stopSearch();
    if (readError)
        reportReadError();
    emit searchFinished(found, cancelled);
}

void tHexView::emitSearchProgress()
{
    if (!m_search)
        return;
    const qint64 start = qMax<qint64>(0, m_search->start);
    const qint64 span = m_reader.size() - start;
    const qint64 done = m_search->reached.load(std::memory_order_relaxed) - start;
    emit searchProgress(span <= 0 ? 100 : int(qBound(qint64(0), done * 100 / span, qint64(100))));
}
