#pragma once
// The program's name, as every window caption, error box, sound event and
// mail subject shows it.
#include <QString>

inline constexpr char AppName[] = "Kovrin files";
inline QString AppNameText() { return QString::fromUtf8(AppName); }
// The number the error box and the About window ask the user to call (the
// project's own contact line).
inline constexpr char MakerTelephone[] = "+1 555 0100";
