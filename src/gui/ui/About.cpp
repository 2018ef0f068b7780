/*
 * Builds and runs the modal About dialog. FormCreate lays out nested panels, fills in the texts
 * and a system summary, centres a resting rectangle in the primary work area, and places the
 * window at a start geometry chosen by the entry mode. Each activation (the WindowActivate event,
 * plus a deferred call after a non-spontaneous show) drives one shared geometry animation toward
 * the resting place. done() instead slides or folds the window away and ends the modal loop from
 * animationFinished, unless nothing needs to move. File-scope flags hold the animation switch, a
 * forced entry mode and whether a window is open, so ShowAbout refuses to re-enter.
 */
#include "gui/ui/About.h"

#include "core/app/AppName.h"
#include "core/texts/AboutTexts.h"
#include "core/texts/LangTexts.h"
#include "core/util/Format.h"
#include "core/util/SystemInfo.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/Look.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/QuorRxLabel.h"
#include "gui/ui/ShadowLabel.h"
#include "gui/util/Shell.h"
#include "gui/util/Sound.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#ifndef KOVRIN_VERSION
// Used by ShowAboutWindow as the version text when the build defines no KOVRIN_VERSION.
#define KOVRIN_VERSION "1.0"
#endif

QString AboutVersionText;
QString AboutYearText;

namespace {

// True only while ShowAbout is inside exec; AboutWindowShowing reports it.
bool g_aboutShowing = false;
// -1 lets the clock choose; any other value lies in 0..AboutModeCount-1, which SetAboutEntryMode
// enforces.
int g_forcedMode = -1;
// Once decided, the value stays cached until SetAboutAnimated overrides it.
int g_animated = -1; // -1: decided by the platform at first use

// Design size of the window's client area.
constexpr int DesignClientWidth = 456;
// FormCreate adds the frame's own width and height to these values; the layout's minimum size hint
// wins when it is larger.
constexpr int DesignClientHeight = 179;
// The smallest window the desktop draws with its caption; mode 9 grows from it.
constexpr QSize MinimumWindowSize(136, 39);
// Durations of the movements: short enough that the window never keeps the
// user waiting.
constexpr int FlyInMs = 300;
// FlyInMs times every activation movement; FlyOutMs times only the slide-away started by done.
constexpr int FlyOutMs = 250;

// Only the height is fixed and the layout decides the width; the parent owns the label, so Qt
// deletes it with the parent.
QLabel *FixedLabel(QWidget *parent, int height)
{
    auto *l = new QLabel(parent);
    l->setFixedHeight(height);
    return l;
}

} // namespace

// ---- Placement ------------------------------------------------------------------

QRect AboutStartGeometry(int mode, const QRect &rest, const tWorkArea &wa, const QSize &minimum,
                         int collapsedHeight)
{
    // Modes 1 to 8 keep the resting size and move the top-left corner past one or two work-area
    // edges. For example, with rest 456x200 at (100,80) on a 1024x768 work area, mode 4 starts at
    // (1024,768) and mode 5 starts at (100,768).
    const int L = rest.left(), T = rest.top(), w = rest.width(), h = rest.height();
    const int W = wa.Width, H = wa.Height;
    QPoint p;
    switch (mode) {
    // Keeps position and width and shrinks only the height, so the entry unfolds downward in
    // place.
    case 0: return QRect(QPoint(L, T), QSize(w, collapsedHeight));
    case 1: p = QPoint(L, NegAbs(h)); break;
    case 2: p = QPoint(W, NegAbs(h)); break;
    case 3: p = QPoint(W, T); break;
    case 4: p = QPoint(W, H); break;
    case 5: p = QPoint(L, H); break;
    case 6: p = QPoint(NegAbs(w), H); break;
    case 7: p = QPoint(NegAbs(w), T); break;
    case 8: p = QPoint(NegAbs(w), NegAbs(h)); break;
    // Ignores `rest`: the window starts at the given minimum size centred in the work area, and
    // FormActivate later grows it to the resting rectangle.
    case 9: {
        const tPoint32 c = CenterInWorkArea(wa, minimum.width(), minimum.height());
        return QRect(QPoint(c.X, c.Y), minimum);
    }
    // An unknown mode starts at rest, so the window has nothing to fly.
    default: return rest;
    }
    return QRect(p, rest.size());
}

// Restores only the axis that the mode moved along and keeps the other from the current position.
// For example, in mode 1 a window dragged to (300,-50) with rest (100,80) returns to (300,80).
QPoint AboutFlyTarget(int mode, const QPoint &current, const QPoint &rest)
{
    switch (mode) {
    case 1:
    case 5: return QPoint(current.x(), rest.y());
    case 3:
    case 7: return QPoint(rest.x(), current.y());
    case 2:
    case 4:
    case 6:
    case 8:
    case 9: return rest;
    // Mode 0 and unknown modes keep the current position; FormActivate handles mode 0 by restoring
    // the size instead.
    default: return current;
    }
}

QRect AboutLeaveGeometry(int mode, const QRect &current, int screenBottom, int collapsedHeight)
{
    // qMin never lets the fold grow the window: a window already shorter than collapsedHeight
    // keeps its height.
    if (mode == 0)
        return QRect(current.topLeft(), QSize(current.width(), qMin(collapsedHeight, current.height())));
    // The window slides straight down until its top reaches screenBottom, for example from top 80
    // to top 768. A window already lower keeps its top, so the result equals `current` and done
    // closes at once.
    return QRect(QPoint(current.left(), qMax(current.top(), screenBottom)), current.size());
}

bool AboutAnimated()
{
    // Decided on first use and then cached.
    if (g_animated < 0)
        g_animated = QGuiApplication::platformName() != QLatin1String("offscreen") ? 1 : 0;
    return g_animated == 1;
}

void SetAboutAnimated(bool on) { g_animated = on ? 1 : 0; }

// Values outside 0..AboutModeCount-1 fall back to -1, which is the clock choice.
void SetAboutEntryMode(int mode) { g_forcedMode = (mode >= 0 && mode < AboutModeCount) ? mode : -1; }

// ---- The window ---------------------------------------------------------------

TfrmAbout::TfrmAbout(QWidget *parent) : tFramedDialog(parent)
{
    FormCreate();
}

void TfrmAbout::FormCreate()
{
    setObjectName(QStringLiteral("frmAbout"));
    // The sound starts before the CPU clock is measured further down, so the measurement overlaps
    // playback.
    PlayResourceSound(QStringLiteral("QuorAbout"));

    setFont(PixelFont("MS Sans Serif", 11));
    setWindowIcon(AppIcon());
    tCaptionStyle cs = captionBar()->captionStyle();
    cs.FontFace = QStringLiteral("Trebuchet MS");
    cs.FontPointSize = 14; // 19 pixels
    cs.Bold = true;
    cs.FontColor = Qt::white;
    cs.StartColor = clLime;
    frame()->setCaptionStyle(cs);
    ReduceSystemMenu(this);
    // The About action of the About window itself (caption double click,
    // "&About...") opens nothing more.
    frame()->setAboutAction([] {});

    // ---- controls, from the top
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint); // the movements may fold the window
    pnlGeneralPanel = new QFrame(this);
    pnlGeneralPanel->setFrameShape(QFrame::Panel);
    pnlGeneralPanel->setFrameShadow(QFrame::Sunken);
    outer->addWidget(pnlGeneralPanel);
    auto *gp = new QVBoxLayout(pnlGeneralPanel);
    gp->setContentsMargins(1, 1, 1, 1);
    pnlGeneralWork = new QWidget(pnlGeneralPanel);
    gp->addWidget(pnlGeneralWork);
    auto *work = new QVBoxLayout(pnlGeneralWork);
    work->setContentsMargins(5, 5, 5, 5);
    work->setSpacing(0);

    pnlIconTitle = new QWidget(pnlGeneralWork);
    pnlIconTitle->setFixedHeight(64);
    auto *iconTitle = new QHBoxLayout(pnlIconTitle);
    iconTitle->setContentsMargins(0, 0, 0, 0);
    iconTitle->setSpacing(0);
    imgIcon = new QLabel(pnlIconTitle);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(64, 64);
    iconTitle->addWidget(imgIcon);
    pnlTitleVM = new QWidget(pnlIconTitle);
    iconTitle->addWidget(pnlTitleVM, 1);
    auto *titleVM = new QVBoxLayout(pnlTitleVM);
    titleVM->setContentsMargins(0, 0, 0, 0);
    titleVM->setSpacing(0);
    lblTitle = new tShadowLabel(pnlTitleVM);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(PixelFont("Times New Roman", 37, true));
    lblTitle->setTextColor(clPurple);
    lblTitle->setShadowColor(Qt::white);
    lblTitle->setShadowSize(2);
    lblTitle->setShadowPos(tShadowLabel::UpperRight);
    lblTitle->setAlignment(Qt::AlignCenter);
    titleVM->addWidget(lblTitle, 1);
    pnlVersion = new QWidget(pnlTitleVM);
    pnlVersion->setFixedHeight(16);
    auto *version = new QHBoxLayout(pnlVersion);
    version->setContentsMargins(0, 0, 0, 0);
    version->setSpacing(2);
    version->addStretch(1);
    lblVM = new tShadowLabel(pnlVersion);
    lblVM->setFont(PixelFont("MS Sans Serif", 11));
    lblVM->setTextColor(clMaroon);
    lblVM->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    version->addWidget(lblVM);
    lblVersion = new tShadowLabel(pnlVersion);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(PixelFont("MS Sans Serif", 13, true));
    lblVersion->setTextColor(clNavy);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    version->addWidget(lblVersion);
    titleVM->addWidget(pnlVersion);
    work->addWidget(pnlIconTitle);

    // An empty label that serves as a 13-pixel vertical gap.
    lblNull = FixedLabel(pnlGeneralWork, 13);
    work->addWidget(lblNull);

    pnlCopyright = new QWidget(pnlGeneralWork);
    pnlCopyright->setFixedHeight(16);
    pnlCopyright->setFont(PixelFont("MS Sans Serif", 13, true));
    auto *copyright = new QHBoxLayout(pnlCopyright);
    copyright->setContentsMargins(0, 0, 0, 0);
    copyright->setSpacing(0);
    lblDisp = new QLabel(pnlCopyright);
    lblDisp->setFixedWidth(0);
    copyright->addWidget(lblDisp);
    lblCopyright = new TQuorRxLabel(pnlCopyright);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setFontColor(clBlue);
    lblCopyright->setFontColorMove(clBlue);
    lblCopyright->setFontStyleMove(fsBold | fsUnderline);
    lblCopyright->setShadowColor(Qt::white);
    lblCopyright->setShadowColorMove(Qt::white);
    lblCopyright->setShadowPos(tShadowLabel::UpperRight);
    // A fixed horizontal policy holds the label at its size hint, so the leading spacer alone
    // decides where it sits.
    lblCopyright->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    copyright->addWidget(lblCopyright);
    lblEnd = new QLabel(pnlCopyright);
    // This 5-pixel tail is subtracted in centreCopyright when computing the spacer width.
    lblEnd->setFixedWidth(5);
    copyright->addWidget(lblEnd);
    copyright->addStretch(1);
    work->addWidget(pnlCopyright);

    work->addSpacing(6);
    auto *telephoneRow = new QHBoxLayout;
    telephoneRow->setContentsMargins(0, 0, 0, 0);
    lblTelephone = new TQuorRxLabel(pnlGeneralWork);
    lblTelephone->setObjectName(QStringLiteral("lblTelephone"));
    lblTelephone->setFont(PixelFont("MS Sans Serif", 13, true));
    lblTelephone->setFontColor(clNavy);
    lblTelephone->setFontColorMove(clNavy);
    lblTelephone->setFontStyleMove(fsBold | fsUnderline);
    lblTelephone->setShadowColor(Qt::white);
    lblTelephone->setShadowColorMove(Qt::white);
    lblTelephone->setShadowPos(tShadowLabel::UpperRight);
    lblTelephone->setAlignment(Qt::AlignCenter);
    lblTelephone->setFixedHeight(16);
    lblTelephone->setMinimumWidth(119);
    telephoneRow->addStretch(1);
    telephoneRow->addWidget(lblTelephone);
    telephoneRow->addStretch(1);
    work->addLayout(telephoneRow);
    // This stretch takes up any extra height, keeping the information panel at the bottom.
    work->addStretch(1);

    pnlInormation = new QWidget(pnlGeneralWork);
    pnlInormation->setMinimumHeight(41);
    auto *information = new QVBoxLayout(pnlInormation);
    information->setContentsMargins(0, 0, 0, 0);
    information->setSpacing(0);
    BevelForm = new QFrame(pnlInormation);
    BevelForm->setFrameShape(QFrame::HLine);
    BevelForm->setFrameShadow(QFrame::Raised);
    BevelForm->setFixedHeight(2);
    information->addWidget(BevelForm);
    auto *lower = new QHBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(4);
    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lblWindows = FixedLabel(pnlInormation, 13);
    lblWindows->setObjectName(QStringLiteral("lblWindows"));
    lblWindows->setFont(PixelFont("MS Sans Serif", 11));
    SetTextColor(lblWindows, clBlue);
    lines->addWidget(lblWindows);
    pnlInfo = new QWidget(pnlInormation);
    auto *info = new QVBoxLayout(pnlInfo);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(0);
    lblInfo = FixedLabel(pnlInfo, 13);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    SetTextColor(lblInfo, clNavy);
    info->addWidget(lblInfo);
    lblSecondLine = FixedLabel(pnlInfo, 13);
    SetTextColor(lblSecondLine, clTeal);
    info->addWidget(lblSecondLine);
    lines->addWidget(pnlInfo);
    lower->addLayout(lines, 1);
    pnlButton = new QWidget(pnlInormation);
    pnlButton->setFixedWidth(75);
    auto *button = new QVBoxLayout(pnlButton);
    button->setContentsMargins(0, 0, 0, 0);
    btnClose = new TQuorBitBtn(pnlButton);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(75, 25);
    btnClose->setFont(PixelFont("MS Sans Serif", 11, true));
    btnClose->setFontColor(clRed);
    btnClose->setFontColorMove(clFuchsia);
    btnClose->setFontStyleMove(fsBold);
    btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setAutoDefault(false);
    button->addWidget(btnClose, 0, Qt::AlignBottom);
    lower->addWidget(pnlButton);
    information->addLayout(lower);
    work->addWidget(pnlInormation);

    // ---- texts
    const QString appName = AppNameText();
    // completeBaseName drops only the last suffix of the running executable's file name.
    setWindowTitle(FormatMsg(TrL(txtAboutCaption),
                             {QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()}));
    lblTitle->setText(appName);
    lblVM->setText(TrL(txtAboutVM));
    lblVersion->setText(AboutVersionText);
    // The year comes from AboutYearText, which ShowAbout sets, and the maker name comes from the
    // texts header.
    lblCopyright->setText(FormatMsg(TrL(txtAboutCopyright), {AboutYearText, QString::fromUtf8(MakerName)}));
    lblTelephone->setText(QString::fromUtf8(MakerTelephone));
    lblCopyright->setToolTip(HintTooltip(TrL(txtAboutHintCopyright)));
    lblTelephone->setToolTip(HintTooltip(TrL(txtAboutHintTelephone)));
    btnClose->setText(TrL(txtAboutClose));
    btnClose->setToolTip(HintTooltip(TrL(txtAboutHintClose)));
    lblSecondLine->setText(TrL(txtAboutSecondLine));
    // The shadow is drawn inside the label's own box: give the short labels
    // room for it so that no letter is cut.
    for (QLabel *l : {static_cast<QLabel *>(lblVM), static_cast<QLabel *>(lblVersion),
                      static_cast<QLabel *>(lblCopyright)})
        l->setMinimumWidth(l->sizeHint().width() + 4);

    // ---- the running system
    if (WindowsName.isEmpty())
        DetectWindowsName();
    // DetectWindowsName runs only when no name has been detected yet, so later windows reuse the
    // first detection.
    lblWindows->setText(WindowsLine(WindowsName, WindowsBuild, WindowsCSDVersion));
    tWindowsVersionEx facts;
    GetWindowsVersionEx(facts);
    // The clock is measured while the sound plays.
    const double mhz = MeasureCpuMHz();
    lblInfo->setText(SystemInfoLine(facts, mhz, InstalledMemoryBytes(), QLocale()));

    // The arrow over the window and its panels, the hand over what can be clicked.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(pnlGeneralPanel), pnlGeneralWork,
                       pnlIconTitle, pnlTitleVM, pnlVersion, pnlCopyright, pnlInormation, pnlInfo, pnlButton})
        SetCursorSlot(w, crArrow3D);
    for (QWidget *w : {static_cast<QWidget *>(lblCopyright), static_cast<QWidget *>(lblTelephone),
                       static_cast<QWidget *>(btnClose)})
        SetCursorSlot(w, crHand3D);

    connect(lblCopyright, &TQuorRxLabel::clicked, this, &TfrmAbout::lblCopyrightClick);
    connect(lblTelephone, &TQuorRxLabel::clicked, this, &TfrmAbout::lblTelephoneClick);
    // reject goes through the overridden done, so the Close button also plays the slide-away.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // ---- size, resting place and starting point
    const QSize hint = minimumSizeHint();
    // For example, if the frame adds 8 pixels across and 30 down and the hint is smaller, full
    // becomes 464x209.
    const QSize full(qMax(DesignClientWidth + frame()->frameWidth(), hint.width()),
                     qMax(DesignClientHeight + frame()->frameHeight(), hint.height()));
    // A 1x1 minimum lets the animation shrink the window to the collapsed or minimum sizes of
    // modes 0 and 9 without clamping.
    setMinimumSize(1, 1);
    resize(full);
    imgIcon->resize(64, 64);
    // The label is sized before drawing so the icon is scaled to 64x64.
    DrawIconScaled(AppIcon(), imgIcon);
    const tWorkArea wa = PrimaryWorkArea();
    const tPoint32 c = CenterInWorkArea(wa, full.width(), full.height());
    m_rest = QRect(QPoint(c.X, c.Y), full);
    // This height leaves exactly one client row below the frame; modes 0 fold to it on entry and
    // on leaving.
    m_collapsedHeight = frame()->frameHeight() + 1;
    // Without a forced mode, the second of the current local time picks the mode; for example,
    // second 47 gives 47 % 10 = 7, entry from the left.
    AboutEntryMode = g_forcedMode >= 0 ? g_forcedMode : QTime::currentTime().second() % AboutModeCount;
    // Without animation the window opens directly at rest, and FormActivate returns early.
    setGeometry(AboutAnimated() ? AboutStartGeometry(AboutEntryMode, m_rest, wa, MinimumWindowSize, m_collapsedHeight)
                                : m_rest);

    // One animation on the geometry property serves both entry and leaving; it is parented to the
    // window and dies with it.
    m_anim = new QPropertyAnimation(this, "geometry", this);
    connect(m_anim, &QPropertyAnimation::finished, this, &TfrmAbout::animationFinished);
}

bool TfrmAbout::isMoving() const { return m_anim && m_anim->state() == QAbstractAnimation::Running; }

bool TfrmAbout::event(QEvent *e)
{
    // This fires on every activation, not only the first, so re-activating a dragged window brings
    // it back.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return tFramedDialog::event(e);
}

void TfrmAbout::showEvent(QShowEvent *e)
{
    tFramedDialog::showEvent(e);
    // Re-centres once the shown layout has given pnlCopyright its real width.
    centreCopyright();
    // The window manager may not activate the window at once; the entry
    // movement must not wait for it.
    if (!e->spontaneous())
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmAbout::resizeEvent(QResizeEvent *e)
{
    tFramedDialog::resizeEvent(e);
    centreCopyright();
}

void TfrmAbout::centreCopyright()
{
    if (!lblDisp)
        return;
    // The larger of the hint and the minimum width is used because FormCreate set the minimum to
    // hint+4 for the shadow. For example, panel 434, label 204 and tail 5 give a spacer of 112; a
    // negative result while the window is folded is clamped to 0.
    const int label = qMax(lblCopyright->sizeHint().width(), lblCopyright->minimumWidth());
    const int w = (pnlCopyright->width() - label - lblEnd->width()) / 2;
    lblDisp->setFixedWidth(qMax(0, w));
}

void TfrmAbout::FormActivate()
{
    centreCopyright();
    // Skips while leaving or already moving, so a second activation does not restart a flight
    // midway.
    if (!AboutAnimated() || m_leaving || isMoving())
        return;
    // Every activation brings the window back the way it came: a window the
    // user has moved returns to its resting line.
    const QRect cur = geometry();
    QRect target;
    // A size that differs from rest means a fold or mode 9's small start. The rest size comes
    // back, and mode 0 keeps the current corner so it unfolds in place.
    if (cur.size() != m_rest.size()) {
        const QPoint p = AboutEntryMode == 0 ? cur.topLeft() : AboutFlyTarget(AboutEntryMode, cur.topLeft(), m_rest.topLeft());
        target = QRect(p, m_rest.size());
    } else {
        // At full size only the position is restored, along the mode's axes.
        target = QRect(AboutFlyTarget(AboutEntryMode, cur.topLeft(), m_rest.topLeft()), cur.size());
    }
    if (target != cur)
        moveTo(target, FlyInMs);
}

void TfrmAbout::moveTo(const QRect &target, int durationMs)
{
    // Stopping first makes the start value the live geometry, even when the window is interrupted
    // mid-flight.
    m_anim->stop();
    m_anim->setDuration(durationMs);
    m_anim->setStartValue(geometry());
    m_anim->setEndValue(target);
    // Leaving accelerates and entering decelerates, so done must set m_leaving before calling
    // here.
    m_anim->setEasingCurve(m_leaving ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    m_anim->start();
}

void TfrmAbout::done(int result)
{
    // Further requests during the slide-away are ignored, and the first result is kept.
    if (m_leaving)
        return; // the slide-away is already under way
    // A hidden window, or one without animation, ends the modal loop immediately.
    if (!AboutAnimated() || !isVisible()) {
        tFramedDialog::done(result);
        return;
    }
    m_leaving = true;
    m_result = result;
    int screenBottom = 0;
    // Without a primary screen screenBottom stays 0, so a window with a non-negative top does not
    // move and closes directly below.
    if (QScreen *s = QGuiApplication::primaryScreen())
        screenBottom = s->geometry().bottom() + 1;
    const QRect target = AboutLeaveGeometry(AboutEntryMode, geometry(), screenBottom, m_collapsedHeight);
    // When the target equals the current geometry, the dialog closes directly instead of starting
    // a movement.
    if (target == geometry()) {
        tFramedDialog::done(result);
        return;
    }
    moveTo(target, FlyOutMs);
}

void TfrmAbout::animationFinished()
{
    // finished also fires after entry movements; only the leaving movement ends the dialog, with
    // the result saved by done.
    if (m_leaving)
        tFramedDialog::done(m_result);
}

void TfrmAbout::lblCopyrightClick() { OpenWebPage(QString::fromUtf8(MakerHomePage)); }

// A click on the telephone line composes mail to the maker's address, not a call.
void TfrmAbout::lblTelephoneClick() { ComposeMail(QString::fromUtf8(MakerMail)); }

// ---- Entry points -------------------------------------------------------------

bool AboutWindowShowing() { return g_aboutShowing; }

void ShowAbout(const QString &VersionText, const QString &YearText)
{
    // F1 or a double click while the About window is up must not stack a second one.
    if (g_aboutShowing)
        return;
    g_aboutShowing = true;
    // The destructor clears the flag on every exit from this function, including an exception
    // thrown out of exec.
    struct Reset {
        ~Reset() { g_aboutShowing = false; }
    } reset;
    // These must be set before the window is constructed, because FormCreate reads them.
    AboutVersionText = VersionText;
    AboutYearText = YearText;
    // A stack object, so the window is destroyed when ShowAbout returns; the active window,
    // possibly none, becomes its parent.
    TfrmAbout w(QApplication::activeWindow());
    w.exec();
}

void ShowAboutWindow()
{
    // Passes the build's version text and the year text from the texts header.
    ShowAbout(QStringLiteral(KOVRIN_VERSION), QString::fromUtf8(AboutYear));
}
