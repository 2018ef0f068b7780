#include "core/util/WorkArea.h"

tPoint32 FitToWorkArea(const tWorkArea &wa, std::int32_t Left, std::int32_t Top,
                       std::int32_t Width, std::int32_t Height)
{
    tPoint32 p{Left, Top};
    // Each test looks at the position given; a later rule overrides an earlier one.
    if (Left < wa.Left + SnapMargin)
        p.X = wa.Left;
    if (Top < wa.Top + SnapMargin)
        p.Y = wa.Top;
    if (Left + Width > wa.Width - SnapMargin)
        p.X = wa.Width - Width;
    if (Top + Height > wa.Height - SnapMargin)
        p.Y = wa.Height - Height;
    if (p.X < 0)
        p.X = 0;
    if (p.Y < 0)
        p.Y = 0;
    return p;
}

tPoint32 CenterInWorkArea(const tWorkArea &wa, std::int32_t Width, std::int32_t Height)
{
    tPoint32 p;
    p.X = (wa.Width - Width) / 2; // C++ division rounds towards zero
    if (p.X < 0 || p.X > wa.Width)
        p.X = 0;
    p.Y = (wa.Height - Height) / 2;
    if (p.Y < 0 || p.Y > wa.Height)
        p.Y = 0;
    return p;
}
