#include "gui/ui/AniCursor.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Cursor pictures larger than this are not cursors; refusing them early keeps
// a damaged header from asking the image reader for a huge allocation.
constexpr int MaxCursorSide = 256;

// Bounds-checked little-endian reads from a byte view. Every read states the
// position and is refused when the field does not lie wholly inside.
class tBytes {
public:
    explicit tBytes(const QByteArray &d) : m_data(reinterpret_cast<const uint8_t *>(d.constData())), m_size(d.size()) {}
    tBytes(const uint8_t *p, qint64 n) : m_data(p), m_size(n) {}
    qint64 size() const { return m_size; }
    bool has(qint64 pos, qint64 n) const { return pos >= 0 && n >= 0 && pos <= m_size && n <= m_size - pos; }
    bool u16(qint64 pos, uint32_t &v) const
    {
        if (!has(pos, 2))
            return false;
        v = uint32_t(m_data[pos]) | uint32_t(m_data[pos + 1]) << 8;
        return true;
    }
    bool u32(qint64 pos, uint32_t &v) const
    {
        if (!has(pos, 4))
            return false;
        v = uint32_t(m_data[pos]) | uint32_t(m_data[pos + 1]) << 8 | uint32_t(m_data[pos + 2]) << 16 |
            uint32_t(m_data[pos + 3]) << 24;
        return true;
    }
    bool tag(qint64 pos, const char t[4]) const { return has(pos, 4) && std::memcmp(m_data + pos, t, 4) == 0; }
    const uint8_t *at(qint64 pos) const { return m_data + pos; }
    tBytes sub(qint64 pos, qint64 n) const { return tBytes(m_data + pos, n); }

private:
    const uint8_t *m_data;
    qint64 m_size;
};

// Own decoding of the common 32-bit BGRA bitmap with AND mask, used when the
// system's icon reader is not available or gives nothing.
QImage Decode32BitDib(const tBytes &dib)
{
    uint32_t headerSize, width, height2, planesBits, compression;
    if (!dib.u32(0, headerSize) || headerSize < 40 || !dib.u32(4, width) || !dib.u32(8, height2) ||
        !dib.u32(12, planesBits) || !dib.u32(16, compression))
        return {};
    const int32_t w = int32_t(width), h2 = int32_t(height2);
    if (w <= 0 || w > MaxCursorSide || h2 <= 0 || h2 > 2 * MaxCursorSide || (planesBits >> 16) != 32 ||
        compression != 0)
        return {};
    const qint64 h = h2 / 2 > 0 ? h2 / 2 : h2;
    const qint64 colorStride = qint64(w) * 4, maskStride = ((qint64(w) + 31) / 32) * 4;
    const qint64 colorPos = headerSize, maskPos = colorPos + colorStride * h;
    if (!dib.has(colorPos, colorStride * h))
        return {};
    const bool withMask = dib.has(maskPos, maskStride * h);
    bool anyAlpha = false;
    for (qint64 i = 0; i < qint64(w) * h && !anyAlpha; ++i)
        anyAlpha = dib.at(colorPos)[i * 4 + 3] != 0;
    QImage img(w, int(h), QImage::Format_ARGB32);
    for (qint64 y = 0; y < h; ++y) {
        const uint8_t *src = dib.at(colorPos + colorStride * (h - 1 - y));
        const uint8_t *mask = withMask ? dib.at(maskPos + maskStride * (h - 1 - y)) : nullptr;
        QRgb *dst = reinterpret_cast<QRgb *>(img.scanLine(int(y)));
        for (int x = 0; x < w; ++x) {
            int a = src[x * 4 + 3];
            if (!anyAlpha) // an old bitmap without alpha: the mask decides
                a = (mask && (mask[x / 8] & (0x80 >> (x % 8)))) ? 0 : 255;
            dst[x] = qRgba(src[x * 4 + 2], src[x * 4 + 1], src[x * 4], a);
        }
    }
    return img;
}

bool IsPng(const tBytes &b)
{
    static const char magic[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    return b.has(0, 8) && std::memcmp(b.at(0), magic, 8) == 0;
}

// Chunk walk inside [begin, end): calls f(id position, body position, body
// size) for each chunk; false when a chunk header or body runs past end.
template <typename F>
bool ForEachChunk(const tBytes &b, qint64 begin, qint64 end, F f)
{
    qint64 pos = begin;
    while (pos < end) {
        uint32_t size;
        if (end - pos < 8 || !b.u32(pos + 4, size))
            return false;
        const qint64 body = pos + 8;
        if (qint64(size) > end - body)
            return false;
        if (!f(pos, body, qint64(size)))
            return false;
        // Chunks are padded to an even length; the pad of the last one may be
        // missing.
        pos = body + qint64(size) + (size & 1);
        if (pos > end)
            pos = end;
    }
    return true;
}

} // namespace

std::optional<tCursorFrame> ReadCursorFile(const QByteArray &data)
{
    const tBytes b(data);
    uint32_t reserved, type, count;
    if (!b.u16(0, reserved) || !b.u16(2, type) || !b.u16(4, count) || reserved != 0 || (type != 1 && type != 2) ||
        count == 0 || !b.has(6, qint64(count) * 16))
        return std::nullopt;

    // The entry nearest to 32 x 32 (a size byte of 0 means 256).
    int best = -1;
    int bestDistance = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const qint64 e = 6 + qint64(i) * 16;
        const int w = b.at(e)[0] ? b.at(e)[0] : 256;
        const int h = b.at(e)[1] ? b.at(e)[1] : 256;
        const int distance = std::abs(w - 32) + std::abs(h - 32);
        if (best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    const qint64 e = 6 + qint64(best) * 16;
    uint32_t hotX = 0, hotY = 0, bytes = 0, offset = 0;
    if (!b.u16(e + 4, hotX) || !b.u16(e + 6, hotY) || !b.u32(e + 8, bytes) || !b.u32(e + 12, offset) ||
        !b.has(offset, bytes) || bytes < 8)
        return std::nullopt;
    const tBytes entry = b.sub(offset, bytes);

    if (!IsPng(entry)) {
        uint32_t headerSize, width, height;
        if (!entry.u32(0, headerSize) || headerSize < 40 || !entry.u32(4, width) || !entry.u32(8, height) ||
            int32_t(width) <= 0 || int32_t(width) > MaxCursorSide || int32_t(height) <= 0 ||
            int32_t(height) > 2 * MaxCursorSide)
            return std::nullopt;
    }

    QImage image;
    {
        // The system's icon reader knows every bit depth and PNG entries.
        QByteArray copy(data); // the buffer needs a byte array it can point at
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        if (reader.canRead() && (best == 0 || reader.jumpToImage(best)))
            image = reader.read();
    }
    if (image.isNull())
        image = IsPng(entry) ? QImage::fromData(QByteArray(reinterpret_cast<const char *>(entry.at(0)), bytes), "PNG")
                             : Decode32BitDib(entry);
    if (image.isNull() || image.width() > MaxCursorSide || image.height() > MaxCursorSide)
        return std::nullopt;

    tCursorFrame frame;
    frame.image = image.convertToFormat(QImage::Format_ARGB32);
    if (type == 2)
        frame.hotSpot = QPoint(qMin(int(hotX), image.width() - 1), qMin(int(hotY), image.height() - 1));
    return frame;
}

std::optional<tAniCursor> ReadAniCursor(const QByteArray &data)
{
    const tBytes b(data);
    uint32_t riffSize;
    if (!b.tag(0, "RIFF") || !b.u32(4, riffSize) || !b.tag(8, "ACON") || riffSize < 4 ||
        qint64(riffSize) > b.size() - 8)
        return std::nullopt;
    const qint64 end = 8 + qint64(riffSize);

    bool haveHeader = false;
    uint32_t nFrames = 0, nSteps = 0, dispRate = 0, attributes = 0;
    qint64 ratePos = -1, rateSize = 0, seqPos = -1, seqSize = 0;
    std::vector<std::pair<qint64, qint64>> icons; // body position and size
    bool haveFrameList = false;

    const bool walked = ForEachChunk(b, 12, end, [&](qint64 id, qint64 body, qint64 size) {
        if (b.tag(id, "anih")) {
            uint32_t cb;
            if (haveHeader || size < 36 || !b.u32(body, cb) || cb < 36)
                return false;
            b.u32(body + 4, nFrames);
            b.u32(body + 8, nSteps);
            b.u32(body + 28, dispRate);
            b.u32(body + 32, attributes);
            haveHeader = true;
        } else if (b.tag(id, "rate")) {
            if (ratePos >= 0)
                return false;
            ratePos = body;
            rateSize = size;
        } else if (b.tag(id, "seq ")) {
            if (seqPos >= 0)
                return false;
            seqPos = body;
            seqSize = size;
        } else if (b.tag(id, "LIST") && size >= 4 && b.tag(body, "fram")) {
            if (haveFrameList)
                return false;
            haveFrameList = true;
            return ForEachChunk(b, body + 4, body + size, [&](qint64 fid, qint64 fbody, qint64 fsize) {
                if (b.tag(fid, "icon"))
                    icons.emplace_back(fbody, fsize);
                return true;
            });
        }
        return true; // other chunks (titles, authors) are skipped
    });
    if (!walked || !haveHeader || !haveFrameList)
        return std::nullopt;

    // Bit 0: the frames are icon or cursor files (raw bitmaps are not taken);
    // bit 1: a "seq " chunk gives the order of the steps.
    const bool sequenced = attributes & 2;
    if (!(attributes & 1) || nFrames < 1 || nFrames > uint32_t(MaxAniFrames) || nSteps < 1 ||
        nSteps > uint32_t(MaxAniSteps) || icons.size() < nFrames)
        return std::nullopt;
    if (sequenced ? (seqPos < 0 || seqSize < qint64(nSteps) * 4) : nSteps > nFrames)
        return std::nullopt;
    if (ratePos >= 0 && rateSize < qint64(nSteps) * 4)
        return std::nullopt;

    tAniCursor ani;
    for (uint32_t i = 0; i < nSteps; ++i) {
        uint32_t rate = dispRate, index = i;
        if (ratePos >= 0)
            b.u32(ratePos + qint64(i) * 4, rate);
        if (sequenced) {
            b.u32(seqPos + qint64(i) * 4, index);
            if (index >= nFrames)
                return std::nullopt;
        }
        // A rate of 0 would redraw without pause; a huge one would freeze the
        // cursor for hours. Keep between one tick and one minute.
        ani.rates.push_back(int(qBound<uint32_t>(1, rate, 3600)));
        ani.sequence.push_back(int(index));
    }
    for (uint32_t i = 0; i < nFrames; ++i) {
        const auto [pos, size] = icons[i];
        auto frame = ReadCursorFile(QByteArray(reinterpret_cast<const char *>(b.at(pos)), qsizetype(size)));
        if (!frame)
            return std::nullopt;
        ani.frames.push_back(std::move(*frame));
    }
    return ani;
}
