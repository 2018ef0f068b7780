#include "core/util/WorkArea.h"
#include <gtest/gtest.h>

namespace {
struct FitCase { tWorkArea wa; int l, t, w, h; tPoint32 want; };

TEST(WindowPlacement, FitToWorkAreaPullsMovedWindowBack)
{
    const tWorkArea std{0, 0, 1024, 740};
    const tWorkArea leftBar{60, 0, 964, 740};
    const FitCase cases[] = {
        {std, -50, 10, 300, 200, {0, 10}},
        {std, 800, 600, 300, 200, {724, 540}},
        {std, 100, 100, 300, 200, {100, 100}},
        {std, 0, 100, 300, 200, {0, 100}},        // touching the left edge stays
        {std, 10, 10, 2000, 200, {0, 10}},        // wider than the work area
        {std, 10, 10, 300, 900, {10, 0}},         // taller than the work area
        {leftBar, 900, 10, 300, 200, {664, 10}},  // right limit is the width as a coordinate
        {leftBar, 30, 10, 300, 200, {60, 10}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitToWorkArea(c.wa, c.l, c.t, c.w, c.h), c.want) << c.l << "," << c.t;
}

TEST(WindowPlacement, CenterInWorkAreaRoundsTowardsZeroAndClampsOversize)
{
    const tWorkArea std{0, 0, 1024, 740};
    EXPECT_EQ(CenterInWorkArea(std, 301, 200), (tPoint32{361, 270}));
    EXPECT_EQ(CenterInWorkArea(std, 2000, 900), (tPoint32{0, 0}));
    const tWorkArea leftBar{60, 0, 964, 740};
    EXPECT_EQ(CenterInWorkArea(leftBar, 300, 200), (tPoint32{332, 270}));
}
} // namespace
