// Draws the program's four cursors and writes them under resources/cursors/:
// the arrow and the hand as Windows cursor files (.cur), the wait and the move
// cursor as complete RIFF "ACON" animated-cursor files (.ani). Not part of the
// normal build; run it by hand after changing a picture and commit the files:
//
//   g++ -std=c++20 -fPIC tools/make_cursors.cpp -o /tmp/make_cursors $(pkg-config --cflags --libs Qt6Gui) && /tmp/make_cursors resources/cursors [contact-sheet.png]
//
// Every frame is 32 x 32, drawn with a drop shadow, a light-to-dark fill and a
// black outline so that it reads as raised ("3D") on any background. Frames are
// stored as 32-bit BGRA bitmaps with an AND mask: readers that know alpha use
// the alpha channel, older ones the mask.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int Size = 32;

void Put16(QByteArray &b, unsigned v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray &b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

QImage Canvas()
{
    QImage img(Size, Size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// A raised shape: soft shadow to the lower right, a fill that runs from a
// light upper-left to a darker lower-right, a thin inner highlight and a
// black outline.
void Raised(QPainter &p, const QPainterPath &path, const QColor &light, const QColor &dark,
            double shadow = 1.5)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawPath(path.translated(shadow, shadow));
    const QRectF r = path.boundingRect();
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setBrush(g);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawPath(path.translated(0.6, 0.6).intersected(path));
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

QImage Arrow()
{
    QImage img = Canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF poly;
    // Tip on the centre of pixel 0,0 so the hot spot is the very point.
    poly << QPointF(0.5, 0.5) << QPointF(0.5, 20.5) << QPointF(5.5, 15.5) << QPointF(9.5, 24.5)
         << QPointF(12.5, 23.5) << QPointF(8.5, 14.5) << QPointF(15.5, 14.5) << QPointF(0.5, 0.5);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    Raised(p, path, QColor(255, 255, 255), QColor(150, 170, 200));
    return img;
}

QImage Hand()
{
    QImage img = Canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The pointing finger's tip is at 12,1.
    QPainterPath finger;
    finger.addRoundedRect(QRectF(9.5, 0.5, 6, 17), 3, 3);
    QPainterPath palm;
    palm.addRoundedRect(QRectF(7.5, 11.5, 17, 15), 4, 4);
    QPainterPath knuckles;
    knuckles.addRoundedRect(QRectF(14.5, 9.5, 4, 8), 2, 2);
    knuckles.addRoundedRect(QRectF(17.5, 10.5, 4, 8), 2, 2);
    knuckles.addRoundedRect(QRectF(20.5, 11.5, 4, 8), 2, 2);
    QPainterPath thumb;
    thumb.moveTo(8.5, 21.5);
    thumb.lineTo(3.5, 15.5);
    thumb.quadTo(1.5, 13.0, 4.0, 12.0);
    thumb.quadTo(5.5, 11.5, 7.5, 13.5);
    thumb.lineTo(10.5, 16.5);
    thumb.closeSubpath();
    QPainterPath cuff;
    cuff.addRect(QRectF(9.5, 26.5, 13, 4));
    const QPainterPath hand = finger.united(palm).united(knuckles).united(thumb);
    Raised(p, hand, QColor(255, 255, 255), QColor(175, 175, 190));
    Raised(p, cuff, QColor(120, 160, 230), QColor(30, 60, 150), 1.0);
    // Creases between the fingers.
    p.setPen(QPen(QColor(90, 90, 110), 1));
    p.drawLine(QPointF(15, 12.5), QPointF(15, 16));
    p.drawLine(QPointF(18, 13.5), QPointF(18, 17));
    p.drawLine(QPointF(21, 14.5), QPointF(21, 18));
    return img;
}

// The hourglass, drawn upright around the hot spot 16,15, turned by angle
// degrees; top is the share of sand still in the upper bulb (0..1).
QImage Hourglass(double angle, double top, bool stream)
{
    QImage img = Canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16, 15);
    p.rotate(angle);
    p.scale(0.82, 0.82); // so the caps stay inside the square while it turns
    const QColor glassLight(235, 245, 255), glassDark(160, 190, 220);
    const QColor sandLight(255, 225, 120), sandDark(200, 140, 20);

    // Glass: two bulbs meeting at a narrow neck.
    QPainterPath glass;
    glass.moveTo(-8, -11);
    glass.lineTo(8, -11);
    glass.cubicTo(8, -4, 2, -2, 1.2, 0);
    glass.cubicTo(2, 2, 8, 4, 8, 11);
    glass.lineTo(-8, 11);
    glass.cubicTo(-8, 4, -2, 2, -1.2, 0);
    glass.cubicTo(-2, -2, -8, -4, -8, -11);
    glass.closeSubpath();
    Raised(p, glass, glassLight, glassDark);

    // Sand: the upper heap shrinks from the top down towards the neck, the
    // lower one grows from the floor up.
    p.save();
    p.setClipPath(glass);
    p.setPen(Qt::NoPen);
    QLinearGradient sg(-8, -11, 8, 11);
    sg.setColorAt(0, sandLight);
    sg.setColorAt(1, sandDark);
    p.setBrush(sg);
    if (top > 0.01) {
        const double level = -1.5 - 8.5 * top; // surface of the upper heap
        p.drawRect(QRectF(-9, level, 18, -level));
    }
    const double bottom = 1.0 - top;
    if (bottom > 0.01) {
        const double level = 10.5 - 8.0 * bottom;
        QPainterPath heap;
        heap.moveTo(-9, 11);
        heap.lineTo(-9, level + 2);
        heap.quadTo(0, level - 2, 9, level + 2);
        heap.lineTo(9, 11);
        heap.closeSubpath();
        p.drawPath(heap);
    }
    if (stream) {
        p.setBrush(sandDark);
        p.drawRect(QRectF(-0.6, -1, 1.2, 11));
    }
    p.restore();

    // Wooden caps at both ends.
    QPainterPath caps;
    caps.addRoundedRect(QRectF(-11, -14, 22, 3.5), 1.5, 1.5);
    caps.addRoundedRect(QRectF(-11, 10.5, 22, 3.5), 1.5, 1.5);
    Raised(p, caps, QColor(220, 150, 80), QColor(120, 60, 10), 1.0);
    return img;
}

std::vector<QImage> WaitFrames()
{
    std::vector<QImage> frames;
    // Frames 0 to 10: the sand runs down; frame 11: all of it below, held a
    // while; frames 12 to 14: the glass turns over (the next frame 0 is the
    // same glass upside down, which looks the same as upright).
    for (int i = 0; i <= 10; ++i)
        frames.push_back(Hourglass(0, 1.0 - i / 10.0, i < 10));
    frames.push_back(Hourglass(0, 0, false));
    for (int i = 1; i <= 3; ++i)
        frames.push_back(Hourglass(45.0 * i, 0, false));
    return frames;
}

// Four arrows around the hot spot 12,12; the horizontal pair or the vertical
// pair pushed outwards by hx or vy pixels.
QImage Move(double hx, double vy)
{
    QImage img = Canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(12.5, 12.5);
    QPainterPath cross;
    cross.addRect(QRectF(c.x() - 1.5, c.y() - 8, 3, 16));
    cross.addRect(QRectF(c.x() - 8, c.y() - 1.5, 16, 3));
    auto head = [&](double ang, double push) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(ang);
        QPolygonF tri;
        tri << QPointF(0, -11.5 - push) << QPointF(4.5, -6.5 - push) << QPointF(1.5, -6.5 - push)
            << QPointF(1.5, -1) << QPointF(-1.5, -1) << QPointF(-1.5, -6.5 - push)
            << QPointF(-4.5, -6.5 - push) << QPointF(0, -11.5 - push);
        QPainterPath hp;
        hp.addPolygon(t.map(tri));
        hp.closeSubpath();
        return hp;
    };
    QPainterPath all = cross;
    all = all.united(head(0, vy)).united(head(180, vy)).united(head(90, hx)).united(head(270, hx));
    Raised(p, all, QColor(255, 255, 255), QColor(150, 170, 200));
    return img;
}

std::vector<QImage> MoveFrames()
{
    return {Move(0, 0), Move(1, 0), Move(2, 0), Move(0, 1), Move(0, 2)};
}

// One Windows cursor file: the icon directory of type 2 with one 32 x 32
// entry whose planes and bit-count fields hold the hot spot, then the DIB:
// BITMAPINFOHEADER (height doubled for the mask), BGRA rows bottom-up, and
// the 1-bit AND mask (1 = transparent) bottom-up with rows padded to 4 bytes.
QByteArray CursorFile(const QImage &src, int hotX, int hotY)
{
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    QByteArray dib;
    Put32(dib, 40);
    Put32(dib, Size);
    Put32(dib, Size * 2);
    Put16(dib, 1);
    Put16(dib, 32);
    Put32(dib, 0);
    const int maskStride = ((Size + 31) / 32) * 4;
    Put32(dib, Size * Size * 4 + maskStride * Size);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 0);
    for (int y = Size - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < Size; ++x) {
            dib.append(char(qBlue(row[x])));
            dib.append(char(qGreen(row[x])));
            dib.append(char(qRed(row[x])));
            dib.append(char(qAlpha(row[x])));
        }
    }
    for (int y = Size - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        QByteArray bits(maskStride, '\0');
        for (int x = 0; x < Size; ++x)
            if (qAlpha(row[x]) < 128)
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        dib.append(bits);
    }

    QByteArray file;
    Put16(file, 0);
    Put16(file, 2);
    Put16(file, 1);
    file.append(char(Size));
    file.append(char(Size));
    file.append(char(0));
    file.append(char(0));
    Put16(file, hotX);
    Put16(file, hotY);
    Put32(file, dib.size());
    Put32(file, 6 + 16);
    file.append(dib);
    return file;
}

QByteArray Chunk(const char id[4], const QByteArray &body)
{
    QByteArray c(id, 4);
    Put32(c, body.size());
    c.append(body);
    if (body.size() & 1)
        c.append('\0');
    return c;
}

QByteArray AniFile(const std::vector<QImage> &frames, int hotX, int hotY, const std::vector<int> &rates,
                   const std::vector<int> &sequence)
{
    const int steps = int(rates.size());
    QByteArray anih;
    Put32(anih, 36);
    Put32(anih, frames.size());
    Put32(anih, steps);
    Put32(anih, Size);
    Put32(anih, Size);
    Put32(anih, 32);
    Put32(anih, 1);
    Put32(anih, rates.front());
    Put32(anih, 1 | (sequence.empty() ? 0 : 2)); // frames are cursors; sequence present

    QByteArray rate;
    for (int r : rates)
        Put32(rate, r);
    QByteArray seq;
    for (int s : sequence)
        Put32(seq, s);

    QByteArray fram("fram");
    for (const QImage &f : frames)
        fram.append(Chunk("icon", CursorFile(f, hotX, hotY)));

    QByteArray body("ACON");
    body.append(Chunk("anih", anih));
    body.append(Chunk("rate", rate));
    if (!sequence.empty())
        body.append(Chunk("seq ", seq));
    body.append(Chunk("LIST", fram));
    return Chunk("RIFF", body);
}

bool Write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [contact-sheet.png]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;

    const QImage arrow = Arrow();
    const QImage hand = Hand();
    const std::vector<QImage> wait = WaitFrames();
    const std::vector<QImage> move = MoveFrames();

    std::vector<int> waitRates(15, 14);
    waitRates[11] = 40;
    waitRates[12] = waitRates[13] = waitRates[14] = 5;

    bool ok = Write(out.filePath("cur3darrow.cur"), CursorFile(arrow, 0, 0));
    ok = Write(out.filePath("cur3dhand.cur"), CursorFile(hand, 12, 1)) && ok;
    ok = Write(out.filePath("cur3dwait.ani"), AniFile(wait, 16, 15, waitRates, {})) && ok;
    ok = Write(out.filePath("cur3dmove.ani"),
               AniFile(move, 12, 12, std::vector<int>(8, 3), {0, 1, 2, 1, 0, 3, 4, 3})) && ok;

    if (argc > 2) {
        // Every picture enlarged four times on a grey field, for checking by eye.
        std::vector<QImage> all{arrow, hand};
        all.insert(all.end(), wait.begin(), wait.end());
        all.insert(all.end(), move.begin(), move.end());
        const int cell = Size * 4 + 8, cols = 8;
        const int rows = int(all.size() + cols - 1) / cols;
        QImage sheet(cols * cell, rows * cell, QImage::Format_ARGB32);
        sheet.fill(QColor(0, 128, 128));
        QPainter p(&sheet);
        for (size_t i = 0; i < all.size(); ++i)
            p.drawImage(QRect(int(i % cols) * cell + 4, int(i / cols) * cell + 4, Size * 4, Size * 4), all[i]);
        p.end();
        ok = sheet.save(QString::fromLocal8Bit(argv[2])) && ok;
    }
    return ok ? 0 : 1;
}
