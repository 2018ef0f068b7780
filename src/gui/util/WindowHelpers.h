#pragma once
// Window behaviour shared by every window: placement in the work area, the
// window menu with "&About...", and small drawing and input helpers.
#include "core/util/WorkArea.h"

#include <QPoint>
#include <QSize>
#include <functional>

class QAbstractItemView;
class QIcon;
class QLabel;
class QMenu;
class QMenuBar;
class QWidget;

// Command number of the "&About..." item of every window menu; it is stored as
// the action's data.
inline constexpr int AboutCommand = 2024;

// The primary screen's available geometry (without panels and docks).
tWorkArea PrimaryWorkArea();

// Places the window at CenterInWorkArea for its frame size.
void CenterWindow(QWidget *window);
// Moves the window to FitToWorkArea of its current position and frame size.
void FitWindowToWorkArea(QWidget *window);

// Draws the icon into the label scaled to the label's height (proportions
// kept, top left corner, transparent around it).
void DrawIconScaled(const QIcon &icon, QLabel *image);
// The size the icon is drawn at for an image of that height: each side times
// height / icon height, rounded to nearest with halves to even.
QSize ScaledIconSize(const QSize &iconSize, int imageHeight);

// -|N| (also for the most negative value, which has no positive counterpart).
int NegAbs(int n);
// Clears the selection of every row of the view.
void DeselectAllItems(QAbstractItemView *view);
// Puts a drawn size-grip picture into the label (bottom right aligned).
void SetSizeGripImage(QLabel *image);
// Moves the menu (and every top-level item after it) to the right end of the
// menu bar, into a corner menu bar.
void RightJustifyMenuItem(QMenuBar *bar, QMenu *item);

// The application's About command. The About window registers it once at
// start-up, so that every window menu, F1 key and caption double click can
// open it without knowing that window; until then it does nothing.
void SetAboutAction(std::function<void()> action);
void RunAboutAction();

// The window menu. AddSystemMenuAbout keeps the full menu (Restore, Move,
// Size, Minimize, Maximize, Close as the window has them) and appends a
// separator and "&About..."; ReduceSystemMenu keeps only Move and Close and
// appends the same. A window that called neither has the full menu without
// "&About...". Linux has no hidden application window with a menu of its own,
// so nothing else changes.
void AddSystemMenuAbout(QWidget *window);
void ReduceSystemMenu(QWidget *window);
// Builds the window menu of `window` as it stands now (owned by `parent`, the
// window when null). The caller shows it with popup() or exec().
QMenu *CreateWindowMenu(QWidget *window, QWidget *parent = nullptr);
// Builds and pops up the window menu at a global position; it deletes itself
// when it closes.
void ShowWindowMenu(QWidget *window, const QPoint &globalPos);
