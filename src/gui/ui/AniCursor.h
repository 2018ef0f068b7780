#pragma once
// Readers of the Windows cursor formats the program embeds: the static cursor
// file (.cur, the icon layout with hot spots) and the RIFF "ACON" animated
// cursor (.ani). Both take the whole file as bytes and check every count,
// size and offset against it: damaged data gives no result, never a crash or
// a read past the end.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <optional>
#include <vector>

struct tCursorFrame {
    QImage image;  // ARGB32 with alpha
    QPoint hotSpot; // inside the image
};

// The largest count of frames or steps an animated cursor may declare; real
// cursors have a few dozen at most.
constexpr int MaxAniFrames = 256;
constexpr int MaxAniSteps = 1024;

struct tAniCursor {
    std::vector<tCursorFrame> frames;
    std::vector<int> rates;    // per step, in 1/60 s, each at least 1
    std::vector<int> sequence; // per step, an index into frames
    int steps() const { return int(sequence.size()); }
};

// A cursor (type 2) or icon (type 1, hot spot 0,0) file; the entry of the
// directory closest to 32 x 32 is taken.
std::optional<tCursorFrame> ReadCursorFile(const QByteArray &data);

// A complete RIFF "ACON" file: "anih" header, optional "rate" and "seq "
// chunks, and a LIST "fram" of "icon" chunks each holding a cursor file.
std::optional<tAniCursor> ReadAniCursor(const QByteArray &data);
