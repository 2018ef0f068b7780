#pragma once
#include <QIcon>
// The program's own icon (three sheets dropping into a folder), every size
// the icon theme is given, from the embedded copies of resources/icons.
QIcon AppIcon();
// Makes it the icon of every window (caption bars, task bars, window
// switchers) and names the desktop entry the desktop matches windows with.
void InstallAppIcon();
