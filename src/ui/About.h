#pragma once
// The application's About action, available from every window (F1, a double
// click on the caption bar, "&About..." of the window menu).

// Shows the About window modally. A call while it is already open does nothing.
void ShowAboutWindow();

// True while the About window is open.
bool AboutWindowShowing();
