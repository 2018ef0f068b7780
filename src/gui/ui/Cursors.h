#pragma once
// The program's cursor set: four cursors under fixed slot numbers that the
// windows give to their controls. Slots 1 and 2 are still pictures; 3 and 6
// are animated and kept moving by one shared timer for every widget that
// currently shows them, and for the screen-wide cursor during a drag.
//
// A slot whose embedded data is missing or damaged, and any other number,
// shows the standard arrow; nothing is reported.
#include <QCursor>

class QWidget;

enum { crArrow3D = 1, crHand3D = 2, crWait3D = 3, crMove3D = 6 };

// Reads the four cursors from the program's resources. Called once at start
// (before the first window); later calls do nothing. The other routines
// install the set themselves when it is not there yet. Needs the application
// object.
void InstallCursorSet();

// The slot's cursor; for an animated slot the frame of this moment.
QCursor ProgramCursor(int slot);

// Gives the widget the slot's cursor. While a widget holds an animated slot
// its cursor follows the animation; it leaves the animation when it is
// destroyed or given another slot through this routine.
void SetCursorSlot(QWidget *w, int slot);

// The screen-wide cursor over every window, as while a window is dragged,
// animated for an animated slot. Each call must be paired with one
// RestoreOverrideCursor (they nest); RestoreOverrideCursor without a pending
// SetOverrideCursorSlot does nothing.
void SetOverrideCursorSlot(int slot);
void RestoreOverrideCursor();

// Widgets and screen-wide cursors currently animated, and whether the shared
// timer runs (it stops when nothing is left to animate).
int AnimatedCursorUsers();
bool CursorAnimationRunning();
