// The message window, the window frame and the sounds, on real offscreen
// windows. Modal windows are driven from timers that act on the active modal
// widget, as a user would.
#include "core/texts/LangTexts.h"
#include "gui/texts/MessageWindow.h"
#include "gui/texts/Messages.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/util/KovrinWindow.h"
#include "gui/util/Sound.h"
#include "gui/util/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the first modal window that satisfies `pick`, polling the
// event loop; gives up (and reports) after half a minute, which only a
// window that never comes takes on a busy machine.
void WhenModal(std::function<bool(QWidget *)> pick, std::function<void(QWidget *)> act, int triesLeft = 3000)
{
    // Each attempt is a fresh 10 ms single-shot timer, so 3000 attempts make about 30 seconds; the
    // timers still fire inside a modal window's own event loop, which is why they must be queued
    // before the blocking call.
    QTimer::singleShot(10, [=] {
        // activeModalWidget gives the topmost modal window, so a window opened over another is
        // found once pick rejects the lower one.
        QWidget *w = QApplication::activeModalWidget();
        if (w && pick(w)) {
            act(w);
            return;
        }
        if (triesLeft > 0)
            WhenModal(pick, act, triesLeft - 1);
        else
            ADD_FAILURE() << "no modal window appeared";
    });
}

bool IsMsg(QWidget *w) { return qobject_cast<TfrmQuorMsg *>(w) != nullptr; }

// Must be called before ShowMsg, since ShowMsg only returns after the message window has closed.
void WhenMsg(std::function<void(TfrmQuorMsg *)> act)
{
    WhenModal(IsMsg, [act](QWidget *w) { act(static_cast<TfrmQuorMsg *>(w)); });
}

// A mouse event at a screen position (the widget may move under the mouse).
void SendMouse(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The local position is worked out from the global one when the event is sent, so after the
    // window has moved under a drag, the same global point maps to a new local point.
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Expected form: the header, then each item on its own line behind 8 spaces, each line ending in
// \r; past maxLines one indented ellipsis line ends the text. Example: three items with a limit of
// 2 give a, b, then the ellipsis line, which has no \r.
TEST(ListMsgBody, ShowsUpToMaxLinesAndMarksTheRestWithAnEllipsisLine)
{
    const QString h = QStringLiteral("Missing:");
    const QString ind(8, QLatin1Char(' '));
    const QStringList two{QStringLiteral("a"), QStringLiteral("b")};
    const QStringList three{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const QString ab = h + "\r" + ind + "a\r" + ind + "b\r";
    EXPECT_EQ(ListMsgBody(two, h, 3), ab);                                   // fewer
    EXPECT_EQ(ListMsgBody(two, h, 2), ab);                                   // exactly
    EXPECT_EQ(ListMsgBody(three, h, 2), ab + ind + QString::fromUtf8("… … …")); // more
    // An empty list still yields the header and its line end.
    EXPECT_EQ(ListMsgBody({}, h, 13), h + "\r");
}

TEST(MessageWindow, EachKindShowsItsButtonsAndOnlyYesAnswersTrue)
{
    Language = 0;
    struct KindCase {
        tMsgKind kind;
        bool hasYes;
        const tLangText *closeCaption;
    } cases[] = {
        {mkInformation, false, &txtClose}, {mkError, false, &txtClose},     {mkConfirm, true, &txtCancel},
        {mkQuestion, true, &txtNo},        {mkExitQuestion, true, &txtCancel}, {mkRefusal, false, &txtClose},
    };
    // Yes is tried only for kinds that show a Yes button; the other three ways are tried for every
    // kind.
    enum How { Esc, CloseBox, CloseButton, Yes };
    for (const KindCase &c : cases) {
        for (How how : {Esc, CloseBox, CloseButton, Yes}) {
            if (how == Yes && !c.hasYes)
                continue;
            bool seen = false;
            // Queued before ShowMsg, which blocks; the checks run while the window is up.
            WhenMsg([&](TfrmQuorMsg *m) {
                seen = true;
                EXPECT_EQ(m->btnOk->isVisible(), c.hasYes) << int(c.kind);
                EXPECT_TRUE(m->btnClose->isVisible());
                EXPECT_EQ(m->btnClose->text(), TrL(*c.closeCaption)) << int(c.kind);
                if (c.hasYes) {
                    EXPECT_EQ(m->btnOk->text(), TrL(txtYes));
                }
                // MsgActivated is true only while a message window is showing.
                EXPECT_TRUE(MsgActivated);
                switch (how) {
                case Esc: QTest::keyClick(m, Qt::Key_Escape); break;
                case CloseBox: m->captionBar()->closeButton()->click(); break;
                case CloseButton: QTest::mouseClick(m->btnClose, Qt::LeftButton); break;
                case Yes: QTest::mouseClick(m->btnOk, Qt::LeftButton); break;
                }
            });
            const bool answer = ShowMsg(QStringLiteral("Text\rsecond line"), c.kind);
            EXPECT_TRUE(seen);
            // Only Yes answers true; Escape, the close box and the close button all answer false,
            // even where the close button reads Cancel or No.
            EXPECT_EQ(answer, how == Yes) << "kind " << int(c.kind) << " way " << int(how);
            EXPECT_EQ(MsgAnswer, answer);
            EXPECT_FALSE(MsgActivated); // cleared after the showing
        }
    }
}

TEST(MessageWindow, EmptyTextGivesTheMinimumWindowCentred)
{
    QRect geo;
    QSize clientOfPanel;
    QPoint buttonsAt;
    WhenMsg([&](TfrmQuorMsg *m) {
        geo = m->frameGeometry();
        clientOfPanel = m->pnlGeneralPanel->size();
        buttonsAt = m->pnlButton->pos();
        m->reject();
    });
    ShowMsg(QString(), mkInformation);
    // With no text the frame takes its minimum size of 218 by 114 and is centred in the primary
    // work area.
    EXPECT_EQ(geo.size(), QSize(218, 114));
    const tPoint32 c = CenterInWorkArea(PrimaryWorkArea(), 218, 114);
    EXPECT_EQ(geo.topLeft(), QPoint(c.X, c.Y));
    // the buttons sit in the bottom right corner of the panel
    EXPECT_EQ(buttonsAt, QPoint(clientOfPanel.width() - 175, clientOfPanel.height() - 30));
}

TEST(MessageWindow, GrowsWithItsTextAndBreaksLinesAtCarriageReturns)
{
    QSize one, three;
    QString shown;
    WhenMsg([&](TfrmQuorMsg *m) {
        one = m->size();
        m->reject();
    });
    // Sixty W characters on one line need more than the 218-pixel minimum width.
    ShowMsg(QString(60, QLatin1Char('W')), mkInformation);
    WhenMsg([&](TfrmQuorMsg *m) {
        three = m->size();
        shown = m->lblTitle->text();
        const QLabel *l = m->lblTitle;
        // The window is sized from the label: height is the label bottom plus 40, the caption and
        // four edge widths; width is the label right plus 8 and four edge widths, but never below
        // 218.
        EXPECT_EQ(m->height(), l->height() + l->y() + 40 + CaptionHeight + 4 * EdgeWidth);
        EXPECT_EQ(m->width(), qMax(218, l->width() + l->x() + 8 + 4 * EdgeWidth));
        m->reject();
    });
    // Both \r and \r\n become a single line break, so this text shows exactly two \n characters
    // and no \r.
    ShowMsg(QString(60, QLatin1Char('W')) + "\rline 2\r\nline 3", mkInformation);
    EXPECT_GT(one.width(), 218);
    EXPECT_GT(three.height(), one.height());
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 2);
    EXPECT_FALSE(shown.contains(QLatin1Char('\r')));
}

TEST(MessageWindow, F1OpensAboutOverTheMessageWhichStaysLaidOut)
{
    bool aboutSeen = false, stillOpen = false, stillActivated = false;
    QPoint before, after;
    WhenMsg([&](TfrmQuorMsg *m) {
        // Moving the window by hand makes a second layout visible, since layout would centre it
        // again.
        m->move(7, 9); // a user moved it: a second layout would centre it again
        before = m->pos();
        // Queued before F1 is pressed because the key click blocks until About closes; any modal
        // window other than the message counts as About.
        WhenModal([m](QWidget *w) { return w != m; },
                  [&](QWidget *about) {
                      aboutSeen = true;
                      // Escape should close About; close() is a fallback, so that the blocking F1
                      // call returns either way.
                      QTest::keyClick(about, Qt::Key_Escape);
                      if (about->isVisible())
                          about->close();
                  });
        m->activateWindow();
        QTest::keyClick(m, Qt::Key_F1); // returns when the About window has closed
        QApplication::processEvents();
        stillOpen = m->isVisible();
        // The message is still up, so MsgActivated must still be set after About has closed.
        stillActivated = MsgActivated;
        after = m->pos();
        m->reject();
    });
    ShowMsg(QStringLiteral("Press F1"), mkQuestion);
    EXPECT_TRUE(aboutSeen);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(stillActivated);
    EXPECT_EQ(after, before);
}

TEST(SysErrorText, IsTheSystemTextWithoutTrailingFullStopsOrBlanks)
{
    const QString t = SysErrorText(ENOENT);
    EXPECT_FALSE(t.isEmpty());
    EXPECT_FALSE(t.endsWith(QLatin1Char('.')));
    EXPECT_EQ(t, t.trimmed());
    // Trailing blanks and full stops are stripped from the system text; ErrCancelled gives the
    // ECANCELED text.
    EXPECT_EQ(SysErrorText(ErrCancelled), QString::fromLocal8Bit(strerror(ECANCELED)).remove(QRegularExpression("[\\s.]+$")));

    QString shown;
    WhenMsg([&](TfrmQuorMsg *m) {
        shown = m->lblTitle->text();
        m->reject();
    });
    // An error message has no Yes button, so the call answers false; the window shows exactly the
    // system text and sets MsgSystemText.
    EXPECT_FALSE(ShowSysErrorMsg(ErrCancelled, mkError));
    EXPECT_TRUE(MsgSystemText);
    EXPECT_EQ(shown, SysErrorText(ErrCancelled));
}

TEST(Sound, EmbeddedSoundsPlayOnTheDummyDeviceAndUnknownNamesDoNot)
{
    // The sounds are played only on the dummy audio driver, which must come from the environment.
    ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), QByteArray("dummy"));
    EXPECT_TRUE(PlayResourceSound(QStringLiteral("QuorIncorrec")));
    // Sound names are looked up without regard to case; path-like names and empty names are
    // refused.
    EXPECT_TRUE(PlayResourceSound(QStringLiteral("quorabout")));   // case does not matter
    EXPECT_TRUE(PlayResourceSound(QStringLiteral("QUORRUNNING")));
    EXPECT_FALSE(PlayResourceSound(QStringLiteral("QuorNothing")));
    EXPECT_FALSE(PlayResourceSound(QStringLiteral("../sounds/quorabout")));
    EXPECT_FALSE(PlayResourceSound(QString()));
}

TEST(WindowFrame, CaptionOrBorderDoubleClickRunsAboutAndNeverMaximisesOrResizes)
{
    // Both sizable and fixed frames must behave the same.
    for (const bool sizable : {true, false}) {
        tFramedDialog dlg(nullptr, biMinimize | biMaximize, sizable);
        int abouts = 0;
        dlg.frame()->setAboutAction([&] { ++abouts; });
        dlg.resize(300, 200);
        dlg.show();
        QTest::mouseDClick(dlg.captionBar(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
        EXPECT_EQ(abouts, 1);
        // Each edge and a corner of the border.
        for (const QPoint p : {QPoint(1, 100), QPoint(298, 100), QPoint(150, 198), QPoint(150, 1), QPoint(299, 199)})
            QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_EQ(abouts, 6) << sizable;
        // Inside the border it is no About action.
        QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
        EXPECT_EQ(abouts, 6);
        // Although the frame offers a maximize button, double clicks neither maximize the window
        // nor resize it.
        EXPECT_FALSE(dlg.isMaximized());
        EXPECT_EQ(dlg.size(), QSize(300, 200));
    }
}

TEST(WindowFrame, DraggingAnEdgeOfASizableWindowResizesIt)
{
    tFramedDialog dlg(nullptr, 0, true);
    dlg.resize(300, 200);
    dlg.show();
    dlg.move(100, 100);
    QApplication::processEvents();
    const QPoint edge = dlg.mapToGlobal(QPoint(298, 100));
    SendMouse(&dlg, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    // A one-pixel move stays below the drag threshold.
    SendMouse(&dlg, QEvent::MouseMove, edge + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dlg.size(), QSize(300, 200)); // a twitch of the hand is no resize
    // Forty pixels to the right widen the window from 300 to 340; its height stays 200.
    SendMouse(&dlg, QEvent::MouseMove, edge + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(&dlg, QEvent::MouseButtonRelease, edge + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dlg.size(), QSize(340, 200));
}

TEST(WindowFrame, WindowMenuCarriesAboutWith2024FullOrReduced)
{
    QMainWindow main;
    // A sizable main window with minimize and maximize gets the full window menu.
    InstallWindowFrame(&main, biMinimize | biMaximize, true);
    AddSystemMenuAbout(&main);
    std::unique_ptr<QMenu> full(CreateWindowMenu(&main));
    QStringList texts;
    QAction *about = nullptr;
    for (QAction *a : full->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The About entry is found by its command data, not by its text.
        if (a->data().toInt() == AboutCommand)
            about = a;
    }
    EXPECT_EQ(texts, QStringList({"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "-", "&Close", "-", "&About..."}));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("&About..."));

    tFramedDialog dlg;
    int abouts = 0;
    dlg.frame()->setAboutAction([&] { ++abouts; });
    // Reducing the menu leaves Move, Close and About.
    ReduceSystemMenu(&dlg);
    std::unique_ptr<QMenu> reduced(CreateWindowMenu(&dlg));
    texts.clear();
    for (QAction *a : reduced->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"&Move", "&Close", "-", "&About..."}));
    // Triggering the last entry runs the about action set on the frame.
    reduced->actions().last()->trigger();
    EXPECT_EQ(abouts, 1);
    EXPECT_EQ(reduced->actions().last()->data().toInt(), 2024);
}

TEST(WindowFrame, DraggingTheCaptionMovesTheWindowAndTheEndPullsItIntoTheWorkArea)
{
    tFramedDialog dlg;
    dlg.resize(300, 200);
    dlg.show();
    dlg.move(100, 100);
    QApplication::processEvents();
    tCaptionBar *bar = dlg.captionBar();
    const QPoint grab = bar->mapToGlobal(QPoint(50, 10));
    SendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, grab + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    // Offscreen no window manager moves the window, so it follows the mouse exactly: 100 + 30 and
    // 100 + 20.
    EXPECT_EQ(dlg.pos(), QPoint(130, 120)); // follows the mouse where no window manager moves it
    SendMouse(bar, QEvent::MouseMove, grab + QPoint(-400, 20), Qt::NoButton, Qt::LeftButton);
    // While the drag lasts nothing is clamped: x becomes 100 − 400 = −300.
    EXPECT_EQ(dlg.pos(), QPoint(-300, 120));
    SendMouse(bar, QEvent::MouseButtonRelease, grab + QPoint(-400, 20), Qt::LeftButton, Qt::NoButton);
    const QRect g = dlg.frameGeometry();
    // On release FitToWorkArea pulls the window back in, so its left edge lands at x 0.
    const tPoint32 fit = FitToWorkArea(PrimaryWorkArea(), -300, 120, g.width(), g.height());
    EXPECT_EQ(dlg.pos(), QPoint(fit.X, fit.Y));
    EXPECT_EQ(dlg.x(), 0);
}

TEST(QuorBitBtn, HoverShowsTheMoveLookAndLeavingRestoresTheSavedOne)
{
    TQuorBitBtn b(QStringLiteral("Go"));
    b.setFontColor(Qt::red);
    b.setFontStyle(0);
    b.setFontColorMove(QColor(0, 128, 128));
    b.setFontStyleMove(fsBold);
    // Entering switches to the move colour and style and saves the normal ones.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.fontColor(), QColor(0, 128, 128));
    EXPECT_TRUE(b.font().bold());
    b.setFontColorMove(Qt::yellow); // takes effect at the next entering only
    EXPECT_EQ(b.fontColor(), QColor(0, 128, 128));
    // Leaving restores the colour and style saved on entering: red, not bold.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.fontColor(), QColor(Qt::red));
    EXPECT_FALSE(b.font().bold());
}

TEST(DrawIconScaled, ScalesToTheImageHeightKeepingProportions)
{
    // The height becomes the target and the width is scaled by the same ratio, with halves rounded
    // to even.
    EXPECT_EQ(ScaledIconSize(QSize(32, 32), 64), QSize(64, 64));
    EXPECT_EQ(ScaledIconSize(QSize(32, 32), 48), QSize(48, 48));
    EXPECT_EQ(ScaledIconSize(QSize(5, 2), 3), QSize(8, 3)); // 7.5 rounds to the even 8
    EXPECT_EQ(ScaledIconSize(QSize(9, 2), 3), QSize(14, 3)); // 13.5 rounds to the even 14
    EXPECT_EQ(ScaledIconSize(QSize(3, 2), 3), QSize(4, 3));  // 4.5 rounds to the even 4

    // A 32 by 32 icon drawn into a 64 by 48 label becomes a 48 by 48 picture at the label's left,
    // so pixel (47,47) is blue and pixel (50,10) is transparent.
    QPixmap pm(32, 32);
    pm.fill(Qt::blue);
    QLabel img;
    img.resize(64, 48);
    DrawIconScaled(QIcon(pm), &img);
    const QImage drawn = img.pixmap().toImage();
    EXPECT_EQ(drawn.pixelColor(47, 47), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(50, 10).alpha(), 0); // right of the 48 x 48 picture: transparent
}
