// Every window shows its texts whole in both languages: for each text a
// window shows (caption, labels, buttons, menu bar), the width its font needs
// against the width the window gives it. The windows are opened through the
// routines the program opens them with.
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "core/texts/ResultTexts.h"
#include "core/util/Format.h"
#include "gui/app/RunningWindow.h"
#include "gui/collect/CountWindow.h"
#include "gui/collect/JobRunner.h"
#include "gui/collect/UndoJob.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/ui/About.h"
#include "gui/ui/FindDialog.h"
#include "gui/util/CaptionBar.h"
#include "gui/util/QtTranslations.h"
#include "gui/viewer/DumpViewer.h"

#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One text that does not fit: `where` names the widget by class and object name, and `needed` and
// `given` are the widths in pixels that the text takes and that the widget has for it.
struct tCut {
    QString where, text;
    int needed, given;
};

// Drops the '&' shortcut markers, which Qt does not draw, so that only the visible characters of a
// button's text are measured.
QString Plain(QString t) { return t.remove(QLatin1Char('&')); }

// Measures multi-line text by its widest line. For example, "ab\nabcd" measures as "abcd". An
// empty text splits into one empty line and gives 0.
int LinesWidth(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// The texts of a shown window that do not fit where they are drawn.
std::vector<tCut> CutTexts(QWidget *window, bool withCaption = true)
{
    std::vector<tCut> cuts;
    // A cut is recorded only when the text needs more than it is given; an exact fit passes.
    auto check = [&](QWidget *w, const QString &text, int needed, int given) {
        if (needed > given)
            cuts.push_back({QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName(),
                            text, needed, given});
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Skips widgets hidden by themselves or by any ancestor up to the window.
        if (!w->isVisibleTo(window))
            continue;
        // A parked page of a stack is not seen.
        bool hidden = false;
        // Climbs from the parent up to, but not including, the window. If some ancestor sits
        // directly in a QStackedWidget and is not that stack's current page, the widget is counted
        // as unseen.
        for (QWidget *p = w->parentWidget(); p && p != window && !hidden; p = p->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget()))
                hidden = stack->currentWidget() != p;
        if (hidden)
            continue;
        // Labels and push buttons are measured with the widget's own font; the caption uses the
        // caption bar's font instead.
        const QFontMetrics fm(w->font());
        if (auto *bar = qobject_cast<tCaptionBar *>(w)) {
            if (!withCaption)
                continue;
            // Icon, title, then the border icons at the right.
            int right = bar->width() - 2;
            // The title's room ends 2 px left of the leftmost border button. For example, a 400 px
            // bar with buttons at x 370, 345 and 320 gives right = min(398, 368, 343, 318) = 318.
            for (QToolButton *b : {bar->closeButton(), bar->maximizeButton(), bar->minimizeButton()})
                if (b)
                    right = qMin(right, b->x() - 2);
            // 3 px margin, plus 20 px when the window has an icon. With the example above and an
            // icon, the title is given 318 - 23 = 295 px.
            const int left = 3 + (window->windowIcon().isNull() ? 0 : 20);
            check(w, window->windowTitle(), QFontMetrics(bar->captionFont()).horizontalAdvance(window->windowTitle()),
                  right - left);
        } else if (w->objectName() == QLatin1String("qt_menubar_ext_button")) {
            // A visible overflow button means some menu bar items did not fit. It is recorded as
            // needing 1 px against 0, so it always counts as a cut.
            check(w, QStringLiteral("menu bar items"), 1, 0); // items hidden behind the overflow button
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            // Word-wrapped labels fit by growing in height, and rich text is not measured as plain
            // lines, so both are left out. The need is the widest line plus the margin on both
            // sides plus any positive indent.
            if (!l->text().isEmpty() && !l->wordWrap() && l->textFormat() != Qt::RichText)
                check(w, l->text(), LinesWidth(fm, l->text()) + 2 * l->margin() + qMax(0, l->indent()),
                      l->contentsRect().width());
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            if (b->text().isEmpty())
                continue;
            // The option is filled as for painting, so the style's content rectangle leaves out
            // the frame and padding the button really draws.
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.rect = b->rect();
            opt.text = b->text();
            opt.icon = b->icon();
            opt.iconSize = b->iconSize();
            const int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
            // The icon adds its width plus 4 px of spacing before the text.
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            check(w, b->text(), fm.horizontalAdvance(Plain(b->text())) + icon, room);
        } else if (qobject_cast<QToolButton *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            // The three kinds all derive from QAbstractButton, so the cast holds. Each is judged
            // by its size hint against its actual width.
            const auto *b = static_cast<QAbstractButton *>(w);
            if (!b->text().isEmpty())
                check(w, b->text(), b->sizeHint().width(), b->width());
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            // A group box is judged by its minimum size hint against its width.
            check(w, g->title(), g->minimumSizeHint().width(), g->width());
        }
    }
    return cuts;
}

// Adds one non-fatal failure per cut, so every cut text of a window is reported in the same run.
// withCaption false leaves the caption bar out.
void ExpectWhole(QWidget *window, const std::string &what, bool withCaption = true)
{
    for (const tCut &c : CutTexts(window, withCaption))
        ADD_FAILURE() << what << ": " << c.where.toStdString() << " \"" << c.text.toStdString() << "\" needs "
                      << c.needed << " px, has " << c.given;
}

// Runs `open` and hands the modal window in front to `look` until `look`
// says it has read it (and closed it).
void WhenModal(const std::function<void()> &open, const std::function<bool(QWidget *)> &look)
{
    // `open` usually blocks in the modal window's own event loop. The 20 ms poll runs inside that
    // loop and hands the window to `look`. Once `look` returns true, `done` stops further calls.
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // `look` returns false to be asked again on the next tick, for example while the window is
        // still getting ready.
        if (QWidget *w = QApplication::activeModalWidget(); w && !done)
            done = look(w);
    });
    poll.start(20);
    open();
    EXPECT_TRUE(done);
}

// Parameterised by language index: 0 runs the tests in English, 1 in Russian.
class Fit : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // The program path is set into the temporary folder before the settings are loaded.
        SetProgramFilePathForTest(dir.path() + QStringLiteral("/kovrin-files"));
        LoadSettings();
        Language = LangIndex = lang();
        UseQtTranslations(lang());
        SetAboutAnimated(false);
    }
    void TearDown() override
    {
        // Puts the language back to 0 and Qt's translations with it, so later tests start in
        // English.
        Language = LangIndex = 0;
        UseQtTranslations(0);
    }
    int lang() const { return GetParam(); }
    std::string name(const char *window) const { return std::string(window) + (lang() ? " (Russian)" : " (English)"); }
    tTempDir dir;
};

TEST_P(Fit, MainWindowMenuBarAtItsFirstSize)
{
    // Started in one language, then switched live to the other and back.
    Language = LangIndex = 1 - lang();
    // The window is built in the other language, so that the live switch that follows is measured
    // too.
    TfrmKovrin w;
    w.show();
    // Lets the layout settle before the texts are measured.
    QApplication::processEvents();
    ExpectWhole(&w, name("main window, at start in the other language"));
    w.LanguageClick(lang());
    QApplication::processEvents();
    ExpectWhole(&w, name("main window"));
    w.LanguageClick(1 - lang());
    QApplication::processEvents();
    w.LanguageClick(lang());
    QApplication::processEvents();
    ExpectWhole(&w, name("main window, switched back"));
}

TEST_P(Fit, ResultWindow)
{
    WhenModal([&] { ShowCopyMoveResult(FormatMsg(Tr(txtMovedFiles), {QStringLiteral("1000")})); },
              [&](QWidget *w) {
                  QApplication::setActiveWindow(w); // its first activation sets the caption
                  QApplication::processEvents();
                  EXPECT_EQ(w->windowTitle(), Tr(txtProgramDescription));
                  ExpectWhole(w, name("result window"));
                  // Closing the window ends the modal loop, and with it the call to
                  // ShowCopyMoveResult.
                  static_cast<TfrmCount *>(w)->CloseClick();
                  return true;
              });
}

TEST_P(Fit, MessageWindowOfEachKind)
{
    SetMsgHook(nullptr);
    // Each kind of message window is opened with the same text and rejected once measured.
    for (tMsgKind kind : {mkInformation, mkError, mkConfirm, mkQuestion, mkExitQuestion, mkRefusal}) {
        WhenModal([&] { ShowMsg(Tr(txtProgramBusy), kind); },
                  [&](QWidget *w) {
                      ExpectWhole(w, name("message window, kind ") + std::to_string(kind));
                      static_cast<QDialog *>(w)->reject();
                      return true;
                  });
    }
}

TEST_P(Fit, FindDialog)
{
    // The find dialog is not modal, so it is shown and measured directly.
    tFindDialog d;
    d.setLanguage(lang());
    d.show();
    QApplication::processEvents();
    ExpectWhole(&d, name("find dialog"));
}

TEST_P(Fit, AboutWindow)
{
    WhenModal([] { ShowAboutWindow(); },
              [&](QWidget *w) {
                  ExpectWhole(w, name("About window"));
                  static_cast<QDialog *>(w)->reject();
                  return true;
              });
}

TEST_P(Fit, DumpViewer)
{
    const QByteArray file = dir.write("dump.bin", QByteArray(300, 'x'));
    // The dump viewer is checked both without and with its Open option.
    for (const bool withOpen : {false, true}) {
        WhenModal([&] { ShowFileDump(file, withOpen); },
                  [&](QWidget *w) {
                      auto *v = static_cast<TfrmFlDumpER *>(w);
                      // Returning false keeps the poll waiting until the viewer has opened the
                      // file and shows its viewer page.
                      if (!DumpActivated || v->PageControl->currentWidget() != v->tbsViewer)
                          return false; // still opening the file
                      const std::string what = name(withOpen ? "dump viewer with Open" : "dump viewer");
                      ExpectWhole(w, what);
                      // Its toolbar also at the narrowest the user can make it, where
                      // a long caption is shortened as on any sizable window.
                      v->resize(v->minimumSize());
                      QApplication::processEvents();
                      // The caption is left out here, since at this width it is shortened on
                      // purpose.
                      ExpectWhole(w, what + ", narrowest", false);
                      v->CloseClick();
                      return true;
                  });
    }
}

TEST_P(Fit, AlreadyRunningWindow)
{
    WhenModal([] { ShowAlreadyRunning(); },
              [&](QWidget *w) {
                  ExpectWhole(w, name("already running window"));
                  w->close();
                  return true;
              });
}

TEST_P(Fit, JobProgressWindowAndItsQuestion)
{
    const QByteArray source = dir.write("s/a", "1");
    tFileOpRequest request;
    request.Sources = {source};
    request.Target = dir.native() + "/no such folder"; // every file fails: the job asks
    WhenModal([&] { RunFileOperationWithProgress(nullptr, request); },
              [&](QWidget *w) {
                  // The question window's parent is the progress window. A window without a parent
                  // is the progress window itself, before the question comes.
                  auto *progress = w->parentWidget();
                  if (!progress)
                      return false; // the progress window, before the question comes
                  ExpectWhole(w, name("job question"));
                  ExpectWhole(progress, name("job progress window"));
                  // Pressing Cancel in the question ends the job, and with it
                  // RunFileOperationWithProgress.
                  for (QPushButton *b : w->findChildren<QPushButton *>())
                      if (b->text() == Tr(txtCancel))
                          b->click();
                  return true;
              });
}

TEST_P(Fit, UndoWindowWithEachTitle)
{
    std::atomic<bool> stop{false};
    // One undo window for each of the two titles.
    for (const tLangText *title : {&txtJobUndoing, &txtJobUndoChecking}) {
        tUndoWindow w(nullptr, *title, stop);
        w.update(123456, 200000);
        w.show();
        QApplication::processEvents();
        ExpectWhole(&w, name(("undo window \"" + std::string(title->s[0]) + "\"").c_str()));
    }
}

// Cancelled, with work that does not stop: the notice and its button show.
TEST_P(Fit, UndoWindowWhenItsTargetDoesNotAnswer)
{
    std::atomic<bool> stop{false};
    const auto wait = JobNoAnswerWait;
    // A 1 ms wait lets the no-answer notice come almost at once after Cancel.
    JobNoAnswerWait = std::chrono::milliseconds(1);
    tUndoWindow w(nullptr, txtJobUndoing, stop, [] { return true; });
    w.update(12, 200000);
    w.show();
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == Tr(txtCancel))
            b->click();
    QElapsedTimer clock;
    clock.start();
    QLabel *notice = nullptr;
    // Polls for up to 5 s, in rounds of 10 ms, until the no-answer notice is visible.
    while (!notice && clock.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->isVisible() && l->text() == Tr(txtJobNoAnswer))
                notice = l;
    }
    // The wait is restored before the assertion, so that a failure does not leave the 1 ms wait in
    // place for later tests.
    JobNoAnswerWait = wait;
    ASSERT_TRUE(notice);
    // Cancel must have set the shared stop flag.
    EXPECT_TRUE(stop.load());
    QApplication::processEvents(); // the layout takes the new lines
    ExpectWhole(&w, name("undo window with its target not answering"));
    // The wrapped notice is shown whole.
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
}

// Runs every Fit test once per language and names the instances English and Russian.
INSTANTIATE_TEST_SUITE_P(BothLanguages, Fit, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &i) { return i.param ? "Russian" : "English"; });

} // namespace
