#pragma once
// Window placement rules shared by every window: centring in the work area
// and pulling a moved window back into it. Pure arithmetic on 32-bit values.
#include <cstdint>

struct tWorkArea {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

inline constexpr std::int32_t SnapMargin = 1;

struct tPoint32 {
    std::int32_t X = 0, Y = 0;
    bool operator==(const tPoint32 &) const = default;
};

// The corrected position of a window after the user has moved it. The right
// and bottom limits are the work area's width and height taken as coordinates.
tPoint32 FitToWorkArea(const tWorkArea &wa, std::int32_t Left, std::int32_t Top,
                       std::int32_t Width, std::int32_t Height);

// The position that centres a window of that size, relative to the screen
// origin (the work area's own left and top are not added).
tPoint32 CenterInWorkArea(const tWorkArea &wa, std::int32_t Width, std::int32_t Height);
