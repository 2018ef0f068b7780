// The About window on real offscreen windows: its texts, closing, no second
// window from inside, the hover links and what they start, and the fly-in and
// slide-away. The modal window is driven from timers acting on the active
// modal widget, as a user would.
#include "core/texts/AboutTexts.h"
#include "core/util/SystemInfo.h"
#include "gui/app/Application.h"
#include "gui/ui/About.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/QuorRxLabel.h"
#include "gui/util/Shell.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the About window once it is the active modal window, polling
// the event loop; gives up (and reports) after a few seconds. A window still
// open long after is closed so that a failing test cannot hang the run.
void WhenAbout(std::function<void(TfrmAbout *)> act, int triesLeft = 3000)
{
    // Each tick copies `act` and `triesLeft` into the timer, so the next poll can be scheduled
    // after this call has returned. With 3000 retries 10 ms apart, the wait lasts at least about
    // 30 s before the failure is reported.
    QTimer::singleShot(10, [=] {
        if (auto *w = qobject_cast<TfrmAbout *>(QApplication::activeModalWidget())) {
            // The QPointer turns null if the window is deleted, so the later check cannot touch a
            // destroyed dialog.
            QPointer<TfrmAbout> guard(w);
            // This runs inside the modal loop of ShowAboutWindow. That call is still blocked, so
            // references captured by the test's lambda stay valid here.
            act(w);
            QTimer::singleShot(10000, [guard] {
                if (guard && guard->isVisible()) {
                    ADD_FAILURE() << "the About window did not close";
                    // The qualified call runs QDialog's own done rather than any override in
                    // TfrmAbout, so the window closes without depending on the window's own
                    // closing path.
                    guard->QDialog::done(0);
                }
            });
            // Polling stops once the window is found; `act` runs only once per call.
            return;
        }
        if (triesLeft > 0)
            WhenAbout(act, triesLeft - 1);
        else
            ADD_FAILURE() << "no About window appeared";
    });
}

// Counts visible About windows among the top-level widgets, so that a second window or one left
// open shows up as a number other than 0 or 1.
int OpenAboutWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmAbout *>(w) && w->isVisible())
            ++n;
    return n;
}

void Enter(QWidget *w)
{
    // The local, window and global positions all point at (2, 2) inside the widget. sendEvent
    // delivers the event at once, so the hover state can be checked on the next line.
    QEnterEvent e(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Records the URLs and programs it is asked to open instead of starting anything, and reports
// success for both.
class tRecordingLauncher : public tDesktopLauncher {
public:
    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }
    bool startDetached(const QString &program, const QStringList &arguments, const QString &) override
    {
        started << (QStringList{program} + arguments);
        return true;
    }
    bool callFileManager(const QString &, const QStringList &) override { return false; }
    QList<QUrl> urls;
    QList<QStringList> started;
};

// Installs the recording launcher for its lifetime and removes it again with nullptr, so later
// tests do not reach a destroyed object.
struct LauncherScope {
    tRecordingLauncher launcher;
    LauncherScope() { SetDesktopLauncher(&launcher); }
    ~LauncherScope() { SetDesktopLauncher(nullptr); }
};

// Every test starts with the movements as the offscreen platform has them.
class AboutWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAboutAnimated(false);
        SetAboutEntryMode(-1);
    }
    // The reset is repeated here because the last test turns animation on and sets an entry mode;
    // without it, that setting would carry into whatever runs next.
    void TearDown() override
    {
        SetAboutAnimated(false);
        SetAboutEntryMode(-1);
    }
};

} // namespace

TEST_F(AboutWindow, ShowsNameVersionAndSystemAndClosesOnEscape)
{
    bool seen = false;
    WhenAbout([&](TfrmAbout *w) {
        seen = true;
        EXPECT_TRUE(AboutWindowShowing());
        EXPECT_EQ(w->lblTitle->text(), QString::fromUtf8(AppName));
        // Only the major and minor parts are expected; with no version passed, this value comes
        // from the program itself.
        EXPECT_EQ(w->lblVersion->text(), QStringLiteral("1.0")); // major.minor, as the program has always shown it
        EXPECT_TRUE(w->lblCopyright->text().contains(QString::fromUtf8(AboutYear)));
        EXPECT_TRUE(w->lblCopyright->text().contains(QString::fromUtf8(MakerName)));
        EXPECT_EQ(w->lblTelephone->text(), QString::fromUtf8(MakerTelephone));
        EXPECT_TRUE(w->windowTitle().startsWith(QString::fromUtf8(" About for «gui_about» ...")))
            << w->windowTitle().toStdString();
        // The system line starts with the system's name and the facts line
        // has all its parts.
        EXPECT_FALSE(WindowsName.isEmpty());
        EXPECT_TRUE(w->lblWindows->text().startsWith(WindowsName + QStringLiteral("   ")));
        // A matching tail looks like "CPU, 2.40 GHz, 15.6GB RAM". The regex allows either
        // separator before the two GHz digits and expects no space before KB or GB.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("CPU, \\d+[.,]\\d\\d GHz, [\\d.,]+(KB|GB) RAM$"))
                        .match(w->lblInfo->text())
                        .hasMatch())
            << w->lblInfo->text().toStdString();
        // At rest, wholly inside the work area.
        EXPECT_EQ(w->geometry(), w->restingGeometry());
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(w->geometry()));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // ShowAboutWindow blocks until the modal window closes, so the checks below see the state
    // after Esc.
    ShowAboutWindow();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(AboutWindowShowing());
    EXPECT_EQ(OpenAboutWindows(), 0);
}

TEST_F(AboutWindow, CloseButtonClosesAndTheTextsPassedAreShown)
{
    bool seen = false;
    WhenAbout([&](TfrmAbout *w) {
        seen = true;
        EXPECT_EQ(w->lblVersion->text(), QStringLiteral("7.3"));
        EXPECT_TRUE(w->lblCopyright->text().startsWith(QString::fromUtf8("© 1999 ")));
        QTest::mouseClick(w->btnClose, Qt::LeftButton);
    });
    ShowAbout(QStringLiteral("7.3"), QStringLiteral("1999"));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(AboutWindowShowing());
}

TEST_F(AboutWindow, NoSecondWindowFromInsideByCallF1OrCaption)
{
    bool seen = false;
    WhenAbout([&](TfrmAbout *w) {
        seen = true;
        // Any second window here would be a visible top-level TfrmAbout, which the count below
        // would catch.
        ShowAboutWindow(); // returns at once instead of stacking a window
        QTest::keyClick(w, Qt::Key_F1);
        QTest::mouseDClick(w->captionBar(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
        // Flushes the events from the key and the double click before counting windows.
        QApplication::processEvents();
        EXPECT_EQ(OpenAboutWindows(), 1);
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        EXPECT_TRUE(w->isVisible());
        w->reject();
    });
    ShowAboutWindow();
    EXPECT_TRUE(seen);
    EXPECT_EQ(OpenAboutWindows(), 0);
}

TEST_F(AboutWindow, LinksUnderlineOnHoverAndStartMailAndWebPage)
{
    LauncherScope scope;
    bool seen = false;
    WhenAbout([&](TfrmAbout *w) {
        seen = true;
        for (TQuorRxLabel *l : {w->lblTelephone, w->lblCopyright}) {
            SCOPED_TRACE(l->objectName().toStdString());
            const QColor color = l->fontColor();
            EXPECT_FALSE(l->font().underline());
            EXPECT_TRUE(l->font().bold());
            Enter(l);
            EXPECT_TRUE(l->isHighlighted());
            EXPECT_TRUE(l->font().underline());
            EXPECT_TRUE(l->font().bold());
            EXPECT_EQ(l->fontColor(), color); // highlight colour is the label's own
            EXPECT_EQ(l->shadowColor(), QColor(Qt::white));
            Leave(l);
            EXPECT_FALSE(l->isHighlighted());
            EXPECT_FALSE(l->font().underline());
            EXPECT_TRUE(l->font().bold());
        }
        QTest::mouseClick(w->lblTelephone, Qt::LeftButton);
        QTest::mouseClick(w->lblCopyright, Qt::LeftButton);
        w->reject();
    });
    ShowAboutWindow();
    ASSERT_TRUE(seen);
    // Both links open URLs; neither starts a program.
    EXPECT_TRUE(scope.launcher.started.isEmpty());
    ASSERT_EQ(scope.launcher.urls.size(), 2);
    const QUrl mail = scope.launcher.urls[0];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QString::fromUtf8(MakerMail));
    // FullyDecoded compares the subject after percent-decoding, so an application name with spaces
    // or non-ASCII letters still matches.
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QString::fromUtf8(AppName));
    EXPECT_EQ(scope.launcher.urls[1], QUrl(QString::fromUtf8(MakerHomePage)));
}

TEST(QuorRxLabel, HoverSavesOnEnterAndRestoresOnLeave)
{
    TQuorRxLabel l;
    l.setText(QStringLiteral("link"));
    l.setFontColor(Qt::red);
    l.setShadowColor(Qt::white);
    l.setFontColorMove(Qt::darkCyan);
    l.setShadowColorMove(Qt::black);
    l.setFontStyleMove(fsBold | fsItalic);

    // Entering saves the own look (red, white, no style) and shows the move look: dark cyan,
    // black, bold and italic.
    Enter(&l);
    EXPECT_EQ(l.fontColor(), QColor(Qt::darkCyan));
    EXPECT_EQ(l.shadowColor(), QColor(Qt::black));
    EXPECT_EQ(l.fontStyle(), tFontStyles(fsBold | fsItalic));
    // Changes while inside: the move colour waits for the next entering, a
    // colour set by code is undone by the leaving.
    l.setFontColorMove(Qt::green);
    l.setFontColor(Qt::blue);
    // Had this second entering saved the current (highlight) look, the leaving below would restore
    // dark cyan instead of red.
    Enter(&l); // a repeated entering does not save the highlight as the own look
    Leave(&l);
    EXPECT_EQ(l.fontColor(), QColor(Qt::red));
    EXPECT_EQ(l.shadowColor(), QColor(Qt::white));
    EXPECT_EQ(l.fontStyle(), tFontStyles(0));
    // Green shows now because the move colour set while inside waited for the next entering.
    Enter(&l);
    EXPECT_EQ(l.fontColor(), QColor(Qt::green));
    Leave(&l);
    Leave(&l); // a stray leaving changes nothing
    EXPECT_EQ(l.fontColor(), QColor(Qt::red));
}

TEST(QuorRxLabel, ClickOnlyForAReleaseInside)
{
    TQuorRxLabel l;
    l.resize(60, 16);
    int clicks = 0;
    QObject::connect(&l, &TQuorRxLabel::clicked, [&] { ++clicks; });
    QTest::mouseClick(&l, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    // A right click must not count, and neither must a left release at x = 200, outside the
    // 60-pixel-wide label.
    QTest::mouseClick(&l, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mousePress(&l, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&l, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5)); // dragged off
    EXPECT_EQ(clicks, 1);
}

TEST(AboutPlacement, StartPointsJustOutsideTheWorkArea)
{
    // Resting rectangle centred in a 1920×1040 work area. Its centre is (960, 520.5): 732 + 456/2
    // and 420 + 201/2.
    const tWorkArea wa{0, 0, 1920, 1040};
    const QRect rest(732, 420, 456, 201);
    const QSize minimum(136, 39);
    struct Case {
        int mode;
        QRect start;
    } cases[] = {
        {0, QRect(732, 420, 456, 25)},   // unfolds in place from one row
        {1, QRect(732, -201, 456, 201)}, // above
        {2, QRect(1920, -201, 456, 201)},
        {3, QRect(1920, 420, 456, 201)}, // right edge, resting height
        {4, QRect(1920, 1040, 456, 201)},
        {5, QRect(732, 1040, 456, 201)},
        {6, QRect(-456, 1040, 456, 201)},
        {7, QRect(-456, 420, 456, 201)},
        {8, QRect(-456, -201, 456, 201)},
        {9, QRect(892, 500, 136, 39)}, // smallest window, centred
    };
    for (const Case &c : cases)
        EXPECT_EQ(AboutStartGeometry(c.mode, rest, wa, minimum, 25), c.start) << "mode " << c.mode;
}

TEST(AboutPlacement, ReactivationTargetsAndSlideAway)
{
    const QPoint rest(700, 400), moved(100, 50);
    struct Case {
        int mode;
        QPoint target;
    } cases[] = {
        {0, moved},           {1, QPoint(100, 400)}, {5, QPoint(100, 400)}, {3, QPoint(700, 50)},
        {7, QPoint(700, 50)}, {2, rest},             {4, rest},             {6, rest},
        {8, rest},            {9, rest},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AboutFlyTarget(c.mode, moved, rest), c.target) << "mode " << c.mode;

    const QRect cur(700, 400, 456, 201);
    // Mode 3 slides down until its top is at 1080, keeping its size. Mode 0 shrinks in place to
    // the 25-pixel row.
    EXPECT_EQ(AboutLeaveGeometry(3, cur, 1080, 25), QRect(700, 1080, 456, 201));
    EXPECT_EQ(AboutLeaveGeometry(0, cur, 1080, 25), QRect(700, 400, 456, 25));
    // A window already below 1080 is left where it is.
    EXPECT_EQ(AboutLeaveGeometry(5, QRect(700, 1200, 456, 201), 1080, 25), QRect(700, 1200, 456, 201));
}

TEST_F(AboutWindow, FliesToRestAndSlidesAwayBeforeClosing)
{
    SetAboutAnimated(true);
    struct Case {
        int mode;
        bool escapeAtOnce;
    } cases[] = {{3, false}, {0, false}, {9, false}, {1, true}}; // 1: Esc while still flying in
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        SetAboutEntryMode(c.mode);
        bool seen = false;
        QRect lastGeometry;
        WhenAbout([&](TfrmAbout *w) {
            seen = true;
            EXPECT_EQ(w->entryMode(), c.mode);
            // Geometry is taken when the dialog finishes, that is, at the end of the slide-away
            // and not when Esc is pressed.
            QObject::connect(w, &QDialog::finished, [&lastGeometry, w] { lastGeometry = w->geometry(); });
            if (!c.escapeAtOnce) {
                // Waits up to 5 s for the fly-in to end before checking that the window rests
                // exactly at its resting geometry.
                EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isMoving(); }, 5000));
                EXPECT_EQ(w->geometry(), w->restingGeometry());
            }
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_TRUE(w->isLeaving());
            // With animation on, Esc starts the leaving but the window stays visible until the
            // slide ends.
            EXPECT_TRUE(w->isVisible()); // still sliding away
            QTest::keyClick(w, Qt::Key_Escape); // a second Esc changes nothing
        });
        ShowAboutWindow();
        EXPECT_TRUE(seen);
        EXPECT_FALSE(AboutWindowShowing());
        // QRect::bottom() is top + height − 1, so the first row below the screen is bottom() + 1.
        const int screenBottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        // Mode 0 leaves by folding to a short row (25 px, under 40) rather than sliding off the
        // screen.
        if (c.mode == 0)
            EXPECT_LT(lastGeometry.height(), 40);
        else
            EXPECT_GE(lastGeometry.top(), screenBottom);
    }
}
