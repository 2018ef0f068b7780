// Draws the program's menu pictures, the dump viewer's pictures and the size
// grip, and writes them as PNG files under resources/images/. Not part of the
// normal build; run it by hand after changing a picture and commit the PNGs:
//
//   g++ -std=c++20 -fPIC tools/make_images.cpp -o /tmp/make_images $(pkg-config --cflags --libs Qt6Gui) && /tmp/make_images resources/images [contact-sheet.png]
//
// Every picture is drawn on a 16 x 16 grid (1-pixel outlines on pixel centres),
// so it is crisp at 16 px; the same drawing at scale 2 gives the "@2x" file
// that Qt picks for high-density screens. The optional second argument writes
// one enlarged sheet of all pictures for checking them by eye.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A small palette, close to the colours of the program's windows.
const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor Green(0, 128, 0);
const QColor LightGreen(64, 192, 64);
const QColor Red(220, 0, 0);
const QColor Pink(255, 200, 200);
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Gray(128, 128, 128);
const QColor Silver(192, 192, 192);
const QColor LightGray(228, 228, 228);
const QColor Teal(0, 128, 128);
const QColor Sky(200, 230, 255);
const QColor FolderFill(255, 214, 96);
const QColor FolderDark(230, 160, 30);
const QColor FolderLine(128, 64, 0);
const QColor Blue(0, 64, 200);

using Painter = QPainter;

// Pixel helpers on the 16-unit grid.
void Px(Painter &p, int x, int y, const QColor &c) { p.fillRect(QRectF(x, y, 1, 1), c); }
void Fill(Painter &p, int x, int y, int w, int h, const QColor &c) { p.fillRect(QRectF(x, y, w, h), c); }

// A box covering pixels x..x+w-1, y..y+h-1 with a 1-pixel outline.
void Box(Painter &p, int x, int y, int w, int h, const QColor &line, const QColor &fill)
{
    if (fill.isValid())
        Fill(p, x, y, w, h, fill);
    p.setPen(QPen(line, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1));
}

void Line(Painter &p, double x1, double y1, double x2, double y2, const QColor &c, double width = 1)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

// Tiny 3 x 5 pixel digits and letters for the hex, binary and name pictures.
void Glyph(Painter &p, int x, int y, char ch, const QColor &c)
{
    static const struct { char ch; const char *rows[5]; } font[] = {
        {'0', {"###", "#.#", "#.#", "#.#", "###"}},
        {'1', {".#.", "##.", ".#.", ".#.", "###"}},
        {'2', {"##.", "..#", ".#.", "#..", "###"}},
        {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
        {'F', {"###", "#..", "##.", "#..", "#.."}},
        {'Z', {"###", "..#", ".#.", "#..", "###"}},
    };
    for (const auto &g : font) {
        if (g.ch != ch)
            continue;
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 3; ++col)
                if (g.rows[r][col] == '#')
                    Px(p, x + col, y + r, c);
    }
}

// A sheet of paper with a folded corner, covering x..x+w-1, y..y+h-1.
void Sheet(Painter &p, int x, int y, int w, int h, const QColor &line, const QColor &fill, bool lines = false)
{
    const int f = 3; // fold size
    QPainterPath path;
    path.moveTo(x + 0.5, y + 0.5);
    path.lineTo(x + w - 0.5 - f, y + 0.5);
    path.lineTo(x + w - 0.5, y + 0.5 + f);
    path.lineTo(x + w - 0.5, y + h - 0.5);
    path.lineTo(x + 0.5, y + h - 0.5);
    path.closeSubpath();
    p.setPen(QPen(line, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(fill);
    p.drawPath(path);
    // The fold.
    p.setBrush(Qt::NoBrush);
    QPolygonF fold;
    fold << QPointF(x + w - 0.5 - f, y + 0.5) << QPointF(x + w - 0.5 - f, y + 0.5 + f) << QPointF(x + w - 0.5, y + 0.5 + f);
    p.drawPolyline(fold);
    if (lines)
        for (int ly = y + 5; ly < y + h - 2; ly += 2)
            Fill(p, x + 2, ly, w - 4, 1, Silver);
}

// A closed folder over x..x+13, y..y+h-1.
void Folder(Painter &p, int x, int y, int w, int h)
{
    QPainterPath path;
    path.moveTo(x + 0.5, y + 0.5);
    path.lineTo(x + 5.5, y + 0.5);
    path.lineTo(x + 6.5, y + 1.5);
    path.lineTo(x + w - 0.5, y + 1.5);
    path.lineTo(x + w - 0.5, y + h - 0.5);
    path.lineTo(x + 0.5, y + h - 0.5);
    path.closeSubpath();
    p.setPen(QPen(FolderLine, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(FolderFill);
    p.drawPath(path);
    Fill(p, x + 1, y + 3, w - 2, 1, FolderDark);
}

// An open folder: the back with its tab and a front flap leaning out.
void OpenFolder(Painter &p, int x, int y)
{
    Folder(p, x, y, 13, 11);
    QPolygonF flap;
    flap << QPointF(x + 2.5, y + 4.5) << QPointF(x + 15.5, y + 4.5) << QPointF(x + 12.5, y + 10.5) << QPointF(x + 0.5, y + 10.5);
    p.setPen(QPen(FolderLine, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(FolderDark);
    p.drawPolygon(flap);
}

// A magnifying glass; (cx, cy) is the centre of the lens.
void Magnifier(Painter &p, double cx, double cy, double r)
{
    Line(p, cx + r * 0.7, cy + r * 0.7, cx + r * 0.7 + 4, cy + r * 0.7 + 4, Maroon, 2.2);
    p.setPen(QPen(Navy, 1.3));
    p.setBrush(Sky);
    p.drawEllipse(QPointF(cx + 0.5, cy + 0.5), r, r);
    Px(p, int(cx - r / 2), int(cy - r / 2), White);
}

// A solid arrow pointing right; tip at (x2, cy), body from x1, half height h.
void ArrowRight(Painter &p, int x1, int x2, int cy, int h, const QColor &fill, const QColor &line)
{
    const int head = h + 1;
    QPolygonF a;
    a << QPointF(x1 + 0.5, cy - h / 2 + 0.5) << QPointF(x2 - head + 0.5, cy - h / 2 + 0.5)
      << QPointF(x2 - head + 0.5, cy - h + 0.5) << QPointF(x2 + 0.5, cy + 0.5)
      << QPointF(x2 - head + 0.5, cy + h + 0.5) << QPointF(x2 - head + 0.5, cy + h / 2 + 0.5)
      << QPointF(x1 + 0.5, cy + h / 2 + 0.5);
    p.setPen(QPen(line, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(fill);
    p.drawPolygon(a);
}

// A round badge with a pixel mark inside.
void Badge(Painter &p, const QColor &fill, const QColor &line)
{
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
}

// The check box of the on/off marks.
void CheckBox(Painter &p)
{
    Box(p, 2, 2, 12, 12, Navy, White);
    Fill(p, 3, 3, 10, 1, LightGray);
    Fill(p, 3, 3, 1, 10, LightGray);
}

// Rows of a list; mask bit i set = row i selected with the given colour.
void ListRows(Painter &p, int x, int w, unsigned mask, const QColor &sel)
{
    Box(p, x, 1, w, 14, Gray, White);
    for (int i = 0; i < 3; ++i) {
        const int y = 2 + i * 4;
        const bool on = mask & (1u << i);
        if (on)
            Fill(p, x + 1, y, w - 2, 3, sel);
        Fill(p, x + 2, y + 1, 2, 1, on ? White : Gray);
        Fill(p, x + 5, y + 1, w - 7, 1, on ? White : Navy);
    }
}

// A down arrow for the sorting pictures, in the left five columns.
void SortArrow(Painter &p)
{
    Fill(p, 2, 1, 1, 11, Navy);
    QPolygonF head;
    head << QPointF(0, 10) << QPointF(5, 10) << QPointF(2.5, 14.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawPolygon(head);
}

// ---- The menu pictures --------------------------------------------------

void OffMark(Painter &p) { CheckBox(p); }

void OnMark(Painter &p)
{
    CheckBox(p);
    QPolygonF tick;
    tick << QPointF(4.5, 7.5) << QPointF(7, 10.5) << QPointF(12, 4.5);
    p.setPen(QPen(Green, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(tick);
}

void Exit(Painter &p)
{
    // A door frame with the door open and an arrow leaving through it.
    Box(p, 1, 1, 9, 14, Maroon, LightGray);
    QPolygonF door;
    door << QPointF(1.5, 1.5) << QPointF(6.5, 3.5) << QPointF(6.5, 15.5) << QPointF(1.5, 14.5);
    p.setPen(QPen(Maroon, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(200, 120, 60));
    p.drawPolygon(door);
    Px(p, 5, 9, FolderDark);
    ArrowRight(p, 7, 15, 8, 3, Red, Maroon);
}

void Info(Painter &p)
{
    Badge(p, Navy, Navy);
    Fill(p, 7, 3, 2, 2, White);
    Fill(p, 6, 6, 3, 1, White);
    Fill(p, 7, 7, 2, 5, White);
    Fill(p, 6, 12, 4, 1, White);
}

void About(Painter &p)
{
    Badge(p, Green, QColor(0, 96, 0));
    // A question mark.
    Fill(p, 6, 3, 4, 1, White);
    Fill(p, 5, 4, 2, 2, White);
    Fill(p, 9, 4, 2, 3, White);
    Fill(p, 8, 7, 2, 1, White);
    Fill(p, 7, 8, 2, 2, White);
    Fill(p, 7, 11, 2, 2, White);
}

// Flag-like pictures of the two languages: a plain field on a small pole.
void FlagFrame(Painter &p)
{
    Fill(p, 1, 1, 1, 15, Gray);
}

void English(Painter &p)
{
    FlagFrame(p);
    Box(p, 2, 2, 14, 10, Gray, White);
    Fill(p, 3, 6, 12, 2, Red);   // a red cross on white
    Fill(p, 8, 3, 2, 8, Red);
}

void Russian(Painter &p)
{
    FlagFrame(p);
    Box(p, 2, 2, 14, 10, Gray, White);
    Fill(p, 3, 5, 12, 3, Blue);  // white, blue and red stripes
    Fill(p, 3, 8, 12, 3, Red);
}

void LetsGo(Painter &p)
{
    ArrowRight(p, 1, 14, 8, 5, LightGreen, Green);
    Fill(p, 2, 7, 6, 1, QColor(160, 230, 160));
}

void Find(Painter &p) { Magnifier(p, 6, 6, 4.5); }

void FindAgain(Painter &p)
{
    Magnifier(p, 5, 5, 4);
    ArrowRight(p, 9, 15, 13, 2, LightGreen, Green);
}

void DuplicateMark(Painter &p)
{
    Sheet(p, 1, 1, 9, 11, Red, Pink);
    Sheet(p, 6, 4, 9, 11, Red, White);
    Fill(p, 8, 9, 5, 1, Red);
    Fill(p, 8, 11, 5, 1, Red);
}

void MultipleSelection(Painter &p)
{
    Sheet(p, 1, 1, 9, 11, Navy, White);
    Sheet(p, 3, 3, 9, 11, Navy, White);
    Sheet(p, 5, 5, 10, 11, Navy, Sky);
    Fill(p, 7, 10, 5, 1, Navy);
    Fill(p, 7, 12, 5, 1, Navy);
}

void ViewHexBin(Painter &p)
{
    Sheet(p, 2, 0, 13, 16, Navy, White);
    Glyph(p, 4, 3, '0', Navy);
    Glyph(p, 8, 3, 'F', Navy);
    Glyph(p, 4, 9, '0', Maroon);
    Glyph(p, 8, 9, '1', Maroon);
}

void Delete(Painter &p)
{
    Line(p, 3, 3, 12, 12, Maroon, 3.4);
    Line(p, 12, 3, 3, 12, Maroon, 3.4);
    Line(p, 3, 3, 12, 12, Red, 2);
    Line(p, 12, 3, 3, 12, Red, 2);
}

void SelectAll(Painter &p) { ListRows(p, 1, 14, 0x7, Navy); }

void SelectDuplicates(Painter &p)
{
    ListRows(p, 1, 14, 0x5, Red);
}

void Copy(Painter &p)
{
    Sheet(p, 1, 1, 9, 11, Navy, White, true);
    Sheet(p, 6, 4, 9, 12, Navy, White, true);
}

void Move(Painter &p)
{
    // A sheet leaving its place: dashed outline behind, sheet and arrow in front.
    p.setPen(QPen(Gray, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 7, 9));
    Sheet(p, 6, 4, 9, 12, Navy, White, true);
    ArrowRight(p, 0, 10, 11, 2, LightGreen, Green);
}

void ClearAll(Painter &p)
{
    // A waste bin: everything goes.
    Fill(p, 6, 1, 4, 1, Gray);
    Box(p, 2, 2, 12, 2, Gray, Silver);
    QPolygonF bin;
    bin << QPointF(3.5, 4.5) << QPointF(12.5, 4.5) << QPointF(11.5, 15.5) << QPointF(4.5, 15.5);
    p.setPen(QPen(Gray, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(LightGray);
    p.drawPolygon(bin);
    for (int x : {6, 8, 10})
        Fill(p, x, 6, 1, 8, Maroon);
}

void OpenSources(Painter &p)
{
    Sheet(p, 1, 1, 9, 11, Navy, White, true);
    Sheet(p, 4, 3, 9, 12, Navy, White, true);
    // A plus: files are added to the list.
    Fill(p, 10, 11, 6, 2, Green);
    Fill(p, 12, 9, 2, 6, Green);
}

void TargetFolder(Painter &p)
{
    Folder(p, 0, 2, 14, 11);
    // A target mark on the folder.
    p.setPen(QPen(Red, 1));
    p.setBrush(White);
    p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
    p.setBrush(Red);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(11.5, 11.5), 1.6, 1.6);
}

void OpenFolderPic(Painter &p) { OpenFolder(p, 0, 3); }

void Properties(Painter &p)
{
    Box(p, 1, 1, 14, 14, Navy, White);
    Fill(p, 2, 2, 12, 3, Navy);
    Fill(p, 11, 3, 2, 1, White);
    for (int y : {7, 10}) {
        Fill(p, 3, y, 3, 1, Maroon);
        Box(p, 7, y - 1, 6, 3, Gray, LightGray);
    }
    Fill(p, 3, 13, 3, 1, Maroon);
}

void Bars(Painter &p, const int *lengths)
{
    for (int i = 0; i < 4; ++i)
        Fill(p, 7, 2 + i * 3, lengths[i], 2, Teal);
}

void Sorting(Painter &p)
{
    SortArrow(p);
    const int l[] = {2, 4, 6, 8};
    Bars(p, l);
}

void ByName(Painter &p)
{
    SortArrow(p);
    Glyph(p, 9, 1, 'A', Maroon);
    Glyph(p, 9, 9, 'Z', Maroon);
}

void ByPath(Painter &p)
{
    SortArrow(p);
    Folder(p, 6, 2, 10, 7);
    Fill(p, 7, 11, 8, 1, Navy);
    Fill(p, 9, 13, 6, 1, Navy);
}

void ByExtension(Painter &p)
{
    SortArrow(p);
    Sheet(p, 7, 1, 9, 14, Navy, White);
    // The tail of a name: a dot and a coloured type band.
    Fill(p, 8, 10, 7, 4, Maroon);
    Px(p, 9, 12, White);
    Fill(p, 11, 11, 3, 1, White);
    Fill(p, 11, 12, 1, 1, White);
}

void ByTime(Painter &p)
{
    SortArrow(p);
    p.setPen(QPen(Navy, 1));
    p.setBrush(White);
    p.drawEllipse(QPointF(11, 8), 4.5, 4.5);
    Fill(p, 11, 5, 1, 4, Maroon);
    Fill(p, 11, 8, 3, 1, Maroon);
}

void BySize(Painter &p)
{
    SortArrow(p);
    Fill(p, 7, 10, 2, 5, Teal);
    Fill(p, 10, 7, 2, 8, Teal);
    Fill(p, 13, 3, 2, 12, Teal);
    Fill(p, 6, 15, 10, 1, Gray);
}

void Unsorted(Painter &p)
{
    const int l[] = {6, 3, 8, 4};
    for (int i = 0; i < 4; ++i)
        Fill(p, 2, 2 + i * 3, l[i] + 4, 2, Teal);
    Line(p, 1, 14, 14, 1, Red, 1.3);
}

void ReverseSelection(Painter &p)
{
    ListRows(p, 0, 10, 0x5, Navy);
    // Up-and-down arrow: the selected and the unselected swap.
    Fill(p, 13, 3, 1, 10, Green);
    QPolygonF up, down;
    up << QPointF(10.5, 5) << QPointF(16.5, 5) << QPointF(13.5, 1.5);
    down << QPointF(10.5, 11) << QPointF(16.5, 11) << QPointF(13.5, 14.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    p.drawPolygon(up);
    p.drawPolygon(down);
}

// ---- The dump viewer's pictures -----------------------------------------

void Calculator(Painter &p)
{
    Box(p, 2, 0, 12, 16, Gray, Silver);
    Box(p, 3, 1, 10, 4, Navy, QColor(200, 230, 200));
    Fill(p, 8, 3, 4, 1, Navy);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Fill(p, 4 + c * 3, 7 + r * 3, 2, 2, (c == 2 && r == 2) ? Red : Navy);
}

void HexMode(Painter &p)
{
    Sheet(p, 2, 0, 13, 16, Navy, White);
    Glyph(p, 4, 3, '0', Navy);
    Glyph(p, 8, 3, 'F', Navy);
    Glyph(p, 4, 9, 'A', Navy);
    Glyph(p, 8, 9, '2', Navy);
}

void BinMode(Painter &p)
{
    Sheet(p, 2, 0, 13, 16, Navy, White);
    Glyph(p, 4, 3, '0', Maroon);
    Glyph(p, 8, 3, '1', Maroon);
    Glyph(p, 4, 9, '1', Maroon);
    Glyph(p, 8, 9, '0', Maroon);
}

void ReviewMode(Painter &p)
{
    // An eye: the way the file is looked at.
    QPainterPath eye;
    eye.moveTo(0.5, 8);
    eye.quadTo(8, -1, 15.5, 8);
    eye.quadTo(8, 17, 0.5, 8);
    p.setPen(QPen(Navy, 1));
    p.setBrush(White);
    p.drawPath(eye);
    p.setBrush(Teal);
    p.drawEllipse(QPointF(8, 8), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Black);
    p.drawEllipse(QPointF(8, 8), 1.3, 1.3);
    Px(p, 6, 6, White);
}

void SizeGrip(Painter &p)
{
    // Three diagonal ridges in the corner, light over dark.
    for (int k = 0; k < 3; ++k) {
        const int off = 4 + k * 4;
        for (int i = 0; i < 16 - off; ++i) {
            const int x = off + i, y = 15 - i;
            Px(p, x, y, Gray);
            if (x + 1 < 16 && y - 1 >= 0)
                Px(p, x + 1, y, Gray);
            if (y - 1 >= 0)
                Px(p, x, y - 1, White);
        }
    }
}

using Drawer = std::function<void(Painter &)>;

QImage Render(const Drawer &draw, int scale)
{
    QImage img(16 * scale, 16 * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    Painter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p);
    p.end();
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [contact sheet]\n", argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);

    const std::vector<Drawer> menu = {
        OffMark, OnMark, Exit, Info, About, English, Russian, LetsGo, Find, FindAgain,
        DuplicateMark, MultipleSelection, ViewHexBin, Delete, SelectAll, SelectDuplicates,
        Copy, Move, ClearAll, OpenSources, TargetFolder, OpenFolderPic, Properties, Sorting,
        ByName, ByPath, ByExtension, ByTime, BySize, Unsorted, ReverseSelection};
    const std::vector<Drawer> viewer = {Calculator, Find, FindAgain, Properties, Copy,
                                        HexMode, BinMode, ReviewMode};

    struct Out { QString name; Drawer draw; };
    std::vector<Out> all;
    for (size_t i = 0; i < menu.size(); ++i)
        all.push_back({QString("menu_%1").arg(i, 2, 10, QChar('0')), menu[i]});
    for (size_t i = 0; i < viewer.size(); ++i)
        all.push_back({QString("viewer_%1").arg(i), viewer[i]});
    all.push_back({"size_grip", SizeGrip});

    bool ok = true;
    for (const Out &o : all) {
        ok &= Render(o.draw, 1).save(outDir + "/" + o.name + ".png");
        ok &= Render(o.draw, 2).save(outDir + "/" + o.name + "@2x.png");
    }

    if (argc > 2) {
        // Eight pictures a row, each enlarged eight times on a checked ground
        // so that transparency and stray pixels show.
        const int cell = 16 * 8 + 8, perRow = 8;
        const int rows = int((all.size() + perRow - 1) / perRow);
        QImage sheet(perRow * cell, rows * cell * 2, QImage::Format_ARGB32);
        sheet.fill(QColor(240, 240, 240));
        QPainter sp(&sheet);
        for (size_t i = 0; i < all.size(); ++i) {
            const int cx = int(i % perRow) * cell + 4, cy = int(i / perRow) * cell * 2 + 4;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    sp.fillRect(cx + x * 8, cy + y * 8, 8, 8, ((x + y) & 1) ? QColor(210, 210, 210) : QColor(250, 250, 250));
            sp.drawImage(QRect(cx, cy, 128, 128), Render(all[i].draw, 1));
            // Actual size and double size below, on the menu's usual ground.
            sp.fillRect(cx, cy + 132, 128, 40, QColor(240, 240, 240));
            sp.drawImage(QPoint(cx + 4, cy + 140), Render(all[i].draw, 1));
            sp.drawImage(QPoint(cx + 28, cy + 136), Render(all[i].draw, 2));
            sp.drawImage(QRect(cx + 68, cy + 136, 32, 32), Render(all[i].draw, 1));
        }
        sp.end();
        ok &= sheet.save(QString::fromLocal8Bit(argv[2]));
    }
    if (!ok)
        std::fprintf(stderr, "could not write every picture\n");
    return ok ? 0 : 1;
}
