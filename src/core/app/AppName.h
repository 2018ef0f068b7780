#pragma once
// The program's name, as every window caption, error box, sound event and
// mail subject shows it.
#include <QString>

inline constexpr char AppName[] = "Kovrin files";
inline QString AppNameText() { return QString::fromUtf8(AppName); }
// The number the error box and the About window ask the user to call (the
// project's own contact line).
inline constexpr char MakerTelephone[] = "+1 555 0100";
// The program's application id (reverse DNS of its home, kovrin-files.example.org,
// with the hyphen written as '_' as D-Bus names need): the name of its desktop
// entry, icon and AppStream data, and its name on the D-Bus session bus.
inline constexpr char AppId[] = "org.example.kovrin_files.KovrinFiles";
