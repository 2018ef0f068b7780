// The readers of the cursor formats on damaged data, built with the address
// and undefined-behaviour sanitizers: a read past the end of the data, an
// overflow or a misaligned read fails the test instead of passing unseen.
// Each piece of data lies in a heap block of exactly its size, so that the
// sanitizer's guard begins where the data ends.
#include "gui/ui/AniCursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QRect>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

QByteArray CursorFile(const char *name)
{
    // A file that does not open fails the test but still returns, with empty data.
    QFile f(QStringLiteral(KOVRIN_CURSOR_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

class tExactBytes {
public:
    // The block holds exactly the data's bytes (at least one, so empty data still gets a block);
    // fromRawData makes m_view point into it without copying, so the view is valid only while this
    // object lives.
    explicit tExactBytes(const QByteArray &d) : m_block(new char[size_t(qMax<qsizetype>(1, d.size()))])
    {
        std::memcpy(m_block.get(), d.constData(), size_t(d.size()));
        m_view = QByteArray::fromRawData(m_block.get(), d.size());
    }
    const QByteArray &bytes() const { return m_view; }

private:
    std::unique_ptr<char[]> m_block;
    QByteArray m_view;
};

// Writes v little-endian at pos, as in RIFF: 0x01020304 becomes the bytes 04 03 02 01.
void SetU32(QByteArray &d, qsizetype pos, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        d[pos + i] = char((v >> (8 * i)) & 0xFF);
}

// Body position of the first chunk with that id (searched as bytes).
qsizetype Body(const QByteArray &d, const char *id)
{
    const qsizetype at = d.indexOf(QByteArray(id, 4));
    EXPECT_GE(at, 0) << id;
    // A RIFF chunk is a 4-byte id and a 4-byte size before its body, so the body starts 8 bytes on
    // and the size sits at body - 4; a missing id gives -1 + 8 = 7 after the failed EXPECT.
    return at + 8;
}

// What the readers promise of anything they accept.
void ExpectUsable(const tCursorFrame &f)
{
    ASSERT_FALSE(f.image.isNull());
    EXPECT_LE(f.image.width(), 256);
    EXPECT_LE(f.image.height(), 256);
    // The hot spot must lie inside the image, whose sides are at most 256.
    EXPECT_TRUE(QRect(QPoint(0, 0), f.image.size()).contains(f.hotSpot));
}

void ExpectUsable(const tAniCursor &a)
{
    ASSERT_FALSE(a.frames.empty());
    // Each sequence step has its own rate; each step names an existing frame, and each rate lies
    // between 1 and 3600.
    ASSERT_EQ(a.rates.size(), a.sequence.size());
    for (int step : a.sequence) {
        EXPECT_GE(step, 0);
        EXPECT_LT(step, int(a.frames.size()));
    }
    for (int rate : a.rates) {
        EXPECT_GE(rate, 1);
        EXPECT_LE(rate, 3600);
    }
    for (const tCursorFrame &f : a.frames)
        ExpectUsable(f);
}

} // namespace

TEST(Cursors, DamagedAnimatedCursorDataGivesNoCursor)
{
    const QByteArray good = CursorFile("cur3dmove.ani");
    ASSERT_TRUE(ReadAniCursor(good));
    // Offsets are taken once from the good file; each damage below is applied to a fresh copy of
    // it.
    const qsizetype anih = Body(good, "anih"), seq = Body(good, "seq "), rate = Body(good, "rate");
    const qsizetype icon = Body(good, "icon");

    const struct {
        const char *what;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"empty", [](QByteArray &d) { d.clear(); }},
        {"truncated header", [](QByteArray &d) { d.truncate(20); }},
        {"cut in the frames", [](QByteArray &d) { d.truncate(d.size() / 2); }},
        {"not ACON", [](QByteArray &d) { d.replace(8, 4, "WAVE"); }},
        {"RIFF size past the end", [](QByteArray &d) { SetU32(d, 4, quint32(d.size())); }},
        {"chunk size past the end", [&](QByteArray &d) { SetU32(d, anih - 4, 0xFFFFFFF0u); }},
        {"header chunk too short", [&](QByteArray &d) { SetU32(d, anih - 4, 8); }},
        {"zero frames", [&](QByteArray &d) { SetU32(d, anih + 4, 0); }},
        {"zero steps", [&](QByteArray &d) { SetU32(d, anih + 8, 0); }},
        {"huge frame count", [&](QByteArray &d) { SetU32(d, anih + 4, 0xFFFFFFFFu); }},
        {"huge step count", [&](QByteArray &d) { SetU32(d, anih + 8, 0x7FFFFFFFu); }},
        {"more frames than icons", [&](QByteArray &d) { SetU32(d, anih + 4, 6); }},
        {"more steps than the sequence", [&](QByteArray &d) { SetU32(d, anih + 8, 9); }},
        {"raw bitmap frames", [&](QByteArray &d) { SetU32(d, anih + 32, 2); }},
        {"sequence index out of range", [&](QByteArray &d) { SetU32(d, seq + 12, 5); }},
        {"sequence index negative", [&](QByteArray &d) { SetU32(d, seq, 0xFFFFFFFFu); }},
        {"rate chunk shorter than the steps", [&](QByteArray &d) { SetU32(d, rate - 4, 4); }},
        {"frame is no cursor file", [&](QByteArray &d) { SetU32(d, icon, 0x00FF00FFu); }},
        {"frame entry offset past the end", [&](QByteArray &d) { SetU32(d, icon + 6 + 12, 0x7FFFFFF0u); }},
        {"frame entry size past the end", [&](QByteArray &d) { SetU32(d, icon + 6 + 8, 0x7FFFFFF0u); }},
        {"frame bitmap of absurd width", [&](QByteArray &d) { SetU32(d, icon + 22 + 4, 0x40000000u); }},
    };
    for (const auto &c : cases) {
        QByteArray d = good;
        c.damage(d);
        // The tExactBytes temporary lives until the end of the full expression, so its bytes stay
        // valid during the whole call.
        EXPECT_FALSE(ReadAniCursor(tExactBytes(d).bytes())) << c.what;
    }
}

TEST(Cursors, CutOrRandomlyDamagedDataIsRefusedOrUsableAndNeverReadPastItsEnd)
{
    const QByteArray ani = CursorFile("cur3dmove.ani");
    const QByteArray cur = CursorFile("cur3darrow.cur");
    // Both files must be readable whole, so a refusal below comes from the damage.
    ASSERT_TRUE(ReadAniCursor(tExactBytes(ani).bytes()));
    ASSERT_TRUE(ReadCursorFile(tExactBytes(cur).bytes()));
    // Every shorter copy is refused.
    for (qsizetype n = 0; n < ani.size(); n += 37)
        EXPECT_FALSE(ReadAniCursor(tExactBytes(ani.left(n)).bytes())) << n;
    // Steps of 37 and 53 bytes test many lengths from 0 up, always short of the whole file.
    for (qsizetype n = 0; n < cur.size(); n += 53)
        EXPECT_FALSE(ReadCursorFile(tExactBytes(cur.left(n)).bytes())) << n;
    // Random bytes overwritten: refused, or a cursor that can be used.
    std::mt19937 rng(7);
    // A fixed seed of 7 makes each run overwrite the same bytes, so a failure can be repeated.
    for (int i = 0; i < 300; ++i) {
        QByteArray a = ani, c = cur;
        for (int k = 0; k < 4; ++k) {
            // Four random bytes in each file per round; rng() % size picks a position inside the
            // data.
            a[rng() % a.size()] = char(rng());
            c[rng() % c.size()] = char(rng());
        }
        if (const auto read = ReadAniCursor(tExactBytes(a).bytes()))
            ExpectUsable(*read);
        if (const auto read = ReadCursorFile(tExactBytes(c).bytes()))
            ExpectUsable(*read);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the image reader's plugins
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
