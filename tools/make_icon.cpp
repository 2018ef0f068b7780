// Draws the program's icon (three sheets dropping into an open folder) and
// writes it in the layout of the hicolor icon theme under resources/icons/:
// a scalable SVG and PNG files of 16 to 256 pixels, all named after the
// application id. The program embeds them for its windows and the install
// copies them into share/icons/hicolor. Not part of the normal build; run it
// by hand after changing the picture and commit the files:
//
//   g++ -std=c++20 -fPIC tools/make_icon.cpp -o /tmp/make_icon $(pkg-config --cflags --libs Qt6Gui) && /tmp/make_icon resources/icons [contact-sheet.png]
//
// The picture is one list of filled and outlined paths on a 64-unit grid.
// The same list is painted into the PNG files and written out as SVG text,
// so the two can never tell different stories. Below 32 pixels a plainer
// list is used: fewer, bolder shapes that stay readable at that size.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <cstdio>
#include <vector>

namespace {

const char *const AppId = "org.example.kovrin_files.KovrinFiles";

struct Stop {
    double at;
    QColor color;
};

struct Shape {
    QPainterPath path;
    std::vector<Stop> fill; // one stop: plain colour; more: vertical gradient over the shape
    QColor line;            // invalid: no outline
    double width = 0;
};

const QColor Navy(0, 0, 128);
const QColor FolderLine(128, 64, 0);

QPainterPath Rounded(double x, double y, double w, double h, double r)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(points)));
    p.closeSubpath();
    return p;
}

QPainterPath Turned(const QPainterPath &p, double degrees, QPointF centre)
{
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
    return t.map(p);
}

// A sheet of paper with a folded corner and a few lines of text.
void Sheet(std::vector<Shape> &out, double x, double y, double degrees, QColor paper, bool detailed)
{
    const QPointF c(x + 9, y + 12);
    const double w = 18, h = 24, fold = 6;
    out.push_back({Turned(Polygon({{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}), degrees, c),
                   {{0, paper.lighter(108)}, {1, paper}}, Navy, detailed ? 1.2 : 1.6});
    if (!detailed)
        return;
    out.push_back({Turned(Polygon({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}), degrees, c),
                   {{0, paper.darker(125)}}, Navy, 1.0});
    for (int i = 0; i < 4; ++i) {
        QPainterPath line;
        const double ly = y + 9 + i * 3.6;
        line.addRect(QRectF(x + 3, ly, (i == 3 ? 7 : 12), 1.2));
        out.push_back({Turned(line, degrees, c), {{0, QColor(90, 110, 170)}}, QColor(), 0});
    }
}

std::vector<Shape> Picture(bool detailed)
{
    std::vector<Shape> out;
    // The folder's back with its tab.
    QPainterPath back;
    back.moveTo(5, 58);
    back.lineTo(5, 24);
    back.quadTo(5, 21, 8, 21);
    back.lineTo(22, 21);
    back.lineTo(26, 25);
    back.lineTo(56, 25);
    back.quadTo(59, 25, 59, 28);
    back.lineTo(59, 58);
    back.closeSubpath();
    out.push_back({back, {{0, QColor(238, 178, 52)}, {1, QColor(206, 130, 20)}}, FolderLine, detailed ? 1.5 : 2});

    // Three sheets on their way in, from the left, the middle and the right.
    Sheet(out, 9, 8, -18, QColor(255, 255, 255), detailed);
    Sheet(out, 37, 8, 18, QColor(214, 246, 255), detailed);
    Sheet(out, 23, 3, 0, QColor(255, 250, 200), detailed);

    // The folder's front, open towards the viewer, over the sheets' lower halves.
    QPainterPath front;
    front.moveTo(3, 36);
    front.quadTo(3, 33, 6, 33);
    front.lineTo(58, 33);
    front.quadTo(61, 33, 61, 36);
    front.lineTo(59, 58);
    front.quadTo(58.7, 61, 56, 61);
    front.lineTo(8, 61);
    front.quadTo(5.3, 61, 5, 58);
    front.closeSubpath();
    out.push_back({front, {{0, QColor(255, 224, 120)}, {1, QColor(240, 170, 40)}}, FolderLine, detailed ? 1.5 : 2});

    // A bold arrow on the front: everything goes in.
    QPainterPath arrow = Polygon({{28, 38}, {36, 38}, {36, 45}, {41, 45}, {32, 55}, {23, 45}, {28, 45}});
    out.push_back({arrow, {{0, QColor(40, 170, 60)}, {1, QColor(0, 110, 30)}}, QColor(0, 80, 20), detailed ? 1.2 : 1.4});
    if (detailed) {
        // A gleam along the front's upper edge.
        out.push_back({Rounded(8, 35, 48, 2, 1), {{0, QColor(255, 245, 200, 200)}}, QColor(), 0});
    }
    return out;
}

QBrush BrushFor(const Shape &s)
{
    if (s.fill.size() == 1)
        return QBrush(s.fill.front().color);
    const QRectF box = s.path.boundingRect();
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    for (const Stop &st : s.fill)
        g.setColorAt(st.at, st.color);
    return QBrush(g);
}

QImage Render(const std::vector<Shape> &shapes, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    for (const Shape &s : shapes) {
        p.setBrush(BrushFor(s));
        if (s.line.isValid())
            p.setPen(QPen(s.line, s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        p.drawPath(s.path);
    }
    p.end();
    return img;
}

// A coordinate as short as it can be written: "12", "12.5", "12.333".
QString Num(double v)
{
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString Colour(const QColor &c) { return c.name(QColor::HexRgb); }

QString PathData(const QPainterPath &path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (i > 0)
                d += QLatin1Char('Z');
            d += QStringLiteral("M%1 %2").arg(Num(e.x), Num(e.y));
        } else if (e.isLineTo()) {
            d += QStringLiteral("L%1 %2").arg(Num(e.x), Num(e.y));
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6").arg(Num(e.x), Num(e.y), Num(c2.x), Num(c2.y), Num(to.x), Num(to.y));
            i += 2;
        }
    }
    return d + QLatin1Char('Z');
}

QByteArray Svg(const std::vector<Shape> &shapes)
{
    QString defs, body;
    int gradients = 0;
    for (const Shape &s : shapes) {
        QString fill;
        if (s.fill.size() == 1) {
            fill = QStringLiteral("fill=\"%1\"").arg(Colour(s.fill.front().color));
            if (s.fill.front().color.alpha() < 255)
                fill += QStringLiteral(" fill-opacity=\"%1\"").arg(Num(s.fill.front().color.alphaF()));
        } else {
            const QRectF box = s.path.boundingRect();
            const QString id = QStringLiteral("g%1").arg(++gradients);
            defs += QStringLiteral("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%2\" x2=\"0\" y2=\"%3\">\n")
                        .arg(id, Num(box.top()), Num(box.bottom()));
            for (const Stop &st : s.fill)
                defs += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"/>\n").arg(Num(st.at), Colour(st.color));
            defs += QStringLiteral("    </linearGradient>\n");
            fill = QStringLiteral("fill=\"url(#%1)\"").arg(id);
        }
        QString stroke = QStringLiteral("stroke=\"none\"");
        if (s.line.isValid())
            stroke = QStringLiteral("stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"")
                         .arg(Colour(s.line), Num(s.width));
        body += QStringLiteral("  <path d=\"%1\" %2 %3/>\n").arg(PathData(s.path), fill, stroke);
    }
    const QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<!-- Kovrin files: three sheets dropping into an open folder. Written by tools/make_icon.cpp. -->\n"
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
                                       "  <defs>\n%1  </defs>\n%2</svg>\n")
                            .arg(defs, body);
    return svg.toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [contact sheet]\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    const QString name = QString::fromLatin1(AppId);
    bool ok = true;

    const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    for (int size : sizes) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        ok &= QDir().mkpath(dir);
        ok &= Render(Picture(size >= 32), size).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QString scalable = root + QStringLiteral("/scalable/apps");
    ok &= QDir().mkpath(scalable);
    QFile svg(scalable + QLatin1Char('/') + name + QStringLiteral(".svg"));
    ok &= svg.open(QIODevice::WriteOnly) && svg.write(Svg(Picture(true))) > 0;
    svg.close();

    if (argc > 2) {
        // Every size at its own size and the small ones enlarged, on a light
        // and on a dark ground, for checking by eye.
        QImage sheet(900, 620, QImage::Format_ARGB32);
        sheet.fill(QColor(240, 240, 240));
        QPainter sp(&sheet);
        sp.fillRect(0, 310, 900, 310, QColor(48, 48, 56));
        for (int band = 0; band < 2; ++band) {
            int x = 8;
            const int y = band * 310 + 8;
            for (int size : sizes) {
                sp.drawImage(QPoint(x, y), Render(Picture(size >= 32), size));
                x += size + 8;
                if (x > 640)
                    break;
            }
            sp.drawImage(QPoint(8, y + 140), Render(Picture(false), 16).scaled(128, 128));
            sp.drawImage(QPoint(150, y + 140), Render(Picture(false), 24).scaled(144, 144));
            sp.drawImage(QPoint(640, y + 30), Render(Picture(true), 256));
        }
        sp.end();
        ok &= sheet.save(QString::fromLocal8Bit(argv[2]));
    }
    if (!ok)
        std::fprintf(stderr, "could not write every file\n");
    return ok ? 0 : 1;
}
