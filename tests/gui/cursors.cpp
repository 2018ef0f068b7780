// The cursor set read from the embedded data, the shared animation timer,
// and the hover label. The readers' refusal of damaged data is tested under
// the sanitizers (tests/sanitized/anicursor.cpp).
#include "gui/ui/AniCursor.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/QuorLabel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads a resource file whole. A failed open is reported as a non-fatal failure naming the path,
// and readAll on the unopened file then yields an empty array.
QByteArray Embedded(const char *path)
{
    QFile f(QString::fromLatin1(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return f.readAll();
}

// Runs events until cond holds or a generous limit passes.
bool WaitFor(const std::function<bool()> &cond, int limitMs = 3000)
{
    // The condition is checked before any waiting, so one that already holds returns at once. Each
    // pass runs events for 10 ms, which gives the timer-driven cursor changes a chance to happen.
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Cursors are compared by their pictures, because the hot spot stays the same across the frames of
// the wait cursor.
QImage PictureOf(const QCursor &c) { return c.pixmap().toImage(); }

} // namespace

TEST(Cursors, EmbeddedCursorsHaveTheirFramesRatesSequencesAndHotSpots)
{
    const auto wait = ReadAniCursor(Embedded(":/cursors/cur3dwait.ani"));
    ASSERT_TRUE(wait);
    ASSERT_EQ(wait->frames.size(), 15u);
    // The wait cursor has one rate per step: 14 by default, 40 at step 11 and 5 at steps 12 to 14.
    std::vector<int> rates(15, 14);
    rates[11] = 40;
    rates[12] = rates[13] = rates[14] = 5;
    EXPECT_EQ(wait->rates, rates);
    EXPECT_EQ(wait->sequence, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    for (const tCursorFrame &f : wait->frames) {
        EXPECT_EQ(f.image.size(), QSize(32, 32));
        EXPECT_EQ(f.hotSpot, QPoint(16, 15));
    }
    // Frames 0 and 10 differ, so the frames are not copies of a single picture.
    EXPECT_NE(wait->frames[0].image, wait->frames[10].image);

    const auto move = ReadAniCursor(Embedded(":/cursors/cur3dmove.ani"));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->frames.size(), 5u);
    // The move cursor has five frames but an eight-step sequence that revisits frames 1, 0 and 3.
    // The rates follow the sequence length (8), not the frame count.
    EXPECT_EQ(move->sequence, (std::vector<int>{0, 1, 2, 1, 0, 3, 4, 3}));
    EXPECT_EQ(move->rates, std::vector<int>(8, 3));
    EXPECT_EQ(move->frames[0].hotSpot, QPoint(12, 12));

    // The hot spot lies on a visible pixel, the far corner is clear: the
    // alpha channel came through.
    const struct { const char *path; QPoint hot; int slot; } statics[] = {
        {":/cursors/cur3darrow.cur", {0, 0}, crArrow3D},
        {":/cursors/cur3dhand.cur", {12, 1}, crHand3D},
    };
    for (const auto &s : statics) {
        const auto f = ReadCursorFile(Embedded(s.path));
        ASSERT_TRUE(f) << s.path;
        EXPECT_EQ(f->image.size(), QSize(32, 32));
        EXPECT_EQ(f->hotSpot, s.hot) << s.path;
        EXPECT_GT(qAlpha(f->image.pixel(s.hot)), 0) << s.path;
        EXPECT_EQ(qAlpha(f->image.pixel(31, 31)), 0) << s.path;
        // The installed slot carries the same hot spot as the file read directly, so the program's
        // set is built from this embedded data.
        EXPECT_EQ(ProgramCursor(s.slot).hotSpot(), s.hot) << s.path;
    }
    EXPECT_EQ(ProgramCursor(crWait3D).hotSpot(), QPoint(16, 15));
    EXPECT_EQ(ProgramCursor(crMove3D).hotSpot(), QPoint(12, 12));
    // A slot the set does not fill shows the standard arrow.
    EXPECT_EQ(ProgramCursor(4).shape(), Qt::ArrowCursor);
    EXPECT_EQ(ProgramCursor(99).shape(), Qt::ArrowCursor);
}

TEST(Cursors, AnimatedSlotKeepsMovingUntilTheWidgetGoes)
{
    InstallCursorSet();
    auto *w = new QWidget;
    w->resize(50, 50);
    w->show();
    // An animated slot counts the widget as one user of the shared timer and starts that timer.
    SetCursorSlot(w, crWait3D);
    EXPECT_EQ(w->cursor().hotSpot(), QPoint(16, 15));
    EXPECT_EQ(AnimatedCursorUsers(), 1);
    EXPECT_TRUE(CursorAnimationRunning());
    const QImage first = PictureOf(w->cursor());
    EXPECT_TRUE(WaitFor([&] { return PictureOf(w->cursor()) != first; }));

    // Deleting the widget alone takes it out of the user count and stops the timer, with no
    // explicit unregistering call.
    delete w;
    EXPECT_EQ(AnimatedCursorUsers(), 0);
    EXPECT_FALSE(CursorAnimationRunning());

    // Given a still slot, a widget leaves the animation.
    QWidget v;
    // The animation starts even for a widget that was never shown.
    SetCursorSlot(&v, crMove3D);
    EXPECT_TRUE(CursorAnimationRunning());
    // Moving to a still slot drops the widget from the users and stops the timer. The cursor
    // becomes the hand, with hot spot (12,1).
    SetCursorSlot(&v, crHand3D);
    EXPECT_EQ(AnimatedCursorUsers(), 0);
    EXPECT_FALSE(CursorAnimationRunning());
    EXPECT_EQ(v.cursor().hotSpot(), QPoint(12, 1));
}

TEST(Cursors, ScreenWideCursorAnimatesAndRestoresOnlyItsOwn)
{
    // The screen-wide cursor animates through the same shared timer as the widget cursors.
    SetOverrideCursorSlot(crMove3D);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(12, 12));
    const QImage first = PictureOf(*QGuiApplication::overrideCursor());
    EXPECT_TRUE(WaitFor([&] { return PictureOf(*QGuiApplication::overrideCursor()) != first; }));
    // Only the program's own override is popped, which leaves no override at all and stops the
    // timer.
    RestoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(CursorAnimationRunning());

    // Someone else's screen-wide cursor is neither animated over nor removed.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    RestoreOverrideCursor();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The test pops the busy cursor itself, so later tests start with no override.
    QGuiApplication::restoreOverrideCursor();
}

TEST(Cursors, InstallingWritesNoTemporaryFile)
{
    InstallCursorSet();
    (void)ProgramCursor(crWait3D);
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath("QuorCur.ani")));
}

TEST(QuorLabel, HoverShowsItsColourAndStyleAndLeavingRestores)
{
    QWidget host;
    auto *l = new TQuorLabel(QStringLiteral("Show"), &host);
    l->setFontColor(QColor(128, 0, 0));
    l->setFontStyle(0);
    l->setFontColorMove(QColor(0, 128, 128));
    l->setFontStyleMove(fsBold | fsUnderline);
    host.show();

    // Both lambdas deliver their event synchronously to the label, without moving a real pointer.
    auto enter = [&] {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(l, &e);
    };
    auto leave = [&] {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(l, &e);
    };

    // Entering saves the normal colour (128,0,0) and style 0, then applies the hover colour and
    // style.
    enter();
    EXPECT_EQ(l->fontColor(), QColor(0, 128, 128));
    EXPECT_EQ(l->fontStyle(), fsBold | fsUnderline);
    // A new hover colour waits for the next entering; a colour set by code
    // meanwhile is undone by the leaving.
    l->setFontColorMove(QColor(255, 0, 255));
    l->setFontColor(Qt::green);
    EXPECT_EQ(l->fontColor(), QColor(Qt::green));
    // Leaving puts back the saved (128,0,0), overwriting the green set while hovering.
    leave();
    EXPECT_EQ(l->fontColor(), QColor(128, 0, 0));
    EXPECT_EQ(l->fontStyle(), 0u);
    enter();
    EXPECT_EQ(l->fontColor(), QColor(255, 0, 255));
    // A second entering without a leaving keeps the colour saved first.
    enter();
    leave();
    // The colour is (128,0,0), not (255,0,255), which the second entering would have saved had it
    // saved again.
    EXPECT_EQ(l->fontColor(), QColor(128, 0, 0));
    EXPECT_FALSE(l->isHighlighted());
}

TEST(QuorLabel, ClickNeedsPressAndReleaseOverTheLabel)
{
    QWidget host;
    host.resize(200, 100);
    auto *l = new TQuorLabel(QStringLiteral("Show"), &host);
    l->setGeometry(10, 10, 80, 20);
    host.show();
    QSignalSpy spy(l, &TQuorLabel::clicked);
    // The point (5,5) is in the label's own coordinates, inside its 80×20 area.
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(spy.count(), 1);
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(5, 5));
    // The release at (150,60) lies outside the 80×20 label, so no click is counted.
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_EQ(spy.count(), 1);
    // A right-button click does not count either.
    QTest::mouseClick(l, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(spy.count(), 1);
    // The label shows a pointing-hand cursor.
    EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
}
