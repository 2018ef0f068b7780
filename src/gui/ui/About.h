#pragma once
// The About window: the program's name and version, the copyright line, the
// makers' contact links and a summary of the running system. It plays a sound
// when it opens, flies into place from one of ten directions chosen by the
// clock, and slides away when it closes.
//
// The application's About action is ShowAboutWindow, available from every
// window (F1, a double click on the caption bar, "&About..." of the window
// menu).
#include "core/util/WorkArea.h"
#include "gui/util/KovrinWindow.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QFrame;
class QLabel;
class QPropertyAnimation;
class QWidget;
class TQuorBitBtn;
class TQuorRxLabel;
class tShadowLabel;

// Shows the About window modally with the program's version. A call while it
// is already open does nothing.
void ShowAboutWindow();
// True while the About window is open.
bool AboutWindowShowing();
// Shows the About window with these version and year texts (ShowAboutWindow
// passes the program's own); frees it when it closes, also on an exception.
void ShowAbout(const QString &VersionText, const QString &YearText);

// The texts of the open (or last) About window.
extern QString AboutVersionText;
extern QString AboutYearText;

// ---- Fly-in and slide-away --------------------------------------------------
// Entry modes: 0 unfolds downwards in place; 1 to 8 come from above, the upper
// right, the right, the lower right, below, the lower left, the left and the
// upper left; 9 grows from the smallest window while staying centred.
inline constexpr int AboutModeCount = 10;

// Where the window starts: `rest` is its resting geometry, `wa` the work
// area (its width and height taken as the far edges), `minimum` the smallest
// window (mode 9), `collapsedHeight` the height with one client row (mode 0).
QRect AboutStartGeometry(int mode, const QRect &rest, const tWorkArea &wa, const QSize &minimum,
                         int collapsedHeight);
// Where the movement of a (re)activation ends, from the current position:
// modes 1 and 5 put the top back, 3 and 7 the left edge, 2, 4, 6, 8 and 9
// both, mode 0 leaves the position alone.
QPoint AboutFlyTarget(int mode, const QPoint &current, const QPoint &rest);
// Where the slide-away ends: below the screen's bottom edge, or for mode 0
// folded up to one client row in place.
QRect AboutLeaveGeometry(int mode, const QRect &current, int screenBottom, int collapsedHeight);

// The movements run unless the platform has no screen to watch ("offscreen"),
// where the window simply appears at rest and closes at once. Tests switch
// them on to see the movement.
bool AboutAnimated();
void SetAboutAnimated(bool on);
// The entry mode of the next window: 0..9, or -1 (default) for the seconds of
// the current local time modulo 10.
void SetAboutEntryMode(int mode);

class TfrmAbout : public tFramedDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    int entryMode() const { return AboutEntryMode; }
    // The geometry the window comes to rest at.
    QRect restingGeometry() const { return m_rest; }
    // True from the closing request until the slide-away has ended.
    bool isLeaving() const { return m_leaving; }
    bool isMoving() const;

    // Closing (Esc, the Close button, the window menu) first plays the
    // slide-away, then ends the modal loop.
    void done(int result) override;

    QFrame *pnlGeneralPanel = nullptr;
    QWidget *pnlGeneralWork = nullptr;
    QWidget *pnlIconTitle = nullptr;
    QLabel *imgIcon = nullptr;
    QWidget *pnlTitleVM = nullptr;
    tShadowLabel *lblTitle = nullptr;
    QWidget *pnlVersion = nullptr;
    tShadowLabel *lblVM = nullptr;
    tShadowLabel *lblVersion = nullptr;
    QLabel *lblNull = nullptr;
    QWidget *pnlCopyright = nullptr;
    QLabel *lblDisp = nullptr;
    TQuorRxLabel *lblCopyright = nullptr;
    QLabel *lblEnd = nullptr;
    TQuorRxLabel *lblTelephone = nullptr;
    QWidget *pnlInormation = nullptr;
    QFrame *BevelForm = nullptr;
    QLabel *lblWindows = nullptr;
    QWidget *pnlInfo = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblSecondLine = nullptr;
    QWidget *pnlButton = nullptr;
    TQuorBitBtn *btnClose = nullptr;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // F1 inside the About window opens nothing more.
    void HelpKey() override {}

private:
    void FormCreate();
    void FormActivate();
    void lblCopyrightClick();
    void lblTelephoneClick();
    void centreCopyright();
    void moveTo(const QRect &target, int durationMs);
    void animationFinished();

    int AboutEntryMode = 0;
    QRect m_rest;
    int m_collapsedHeight = 1;
    QPropertyAnimation *m_anim = nullptr;
    bool m_leaving = false;
    int m_result = 0;
};
