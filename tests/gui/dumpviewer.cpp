// The dump viewer window on real files, driven while its modal loop runs.
#include "CursorCheck.h"
#include "support/TempDir.h"
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "gui/texts/Messages.h"
#include "gui/ui/FindDialog.h"
#include "gui/viewer/Calculator.h"
#include "gui/viewer/DumpViewer.h"
#include "gui/viewer/HexView.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <climits>
#include <csignal>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QFile>
#include <unistd.h>
#include <QToolButton>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct tRecorded {
    QString text;
    tMsgKind kind;
};
std::vector<tRecorded> Messages;
std::vector<bool> Answers; // answers given in order; No when they run out

bool Recorder(const QString &text, tMsgKind kind)
{
    Messages.push_back({text, kind});
    if (Answers.empty())
        return false;
    const bool a = Answers.front();
    Answers.erase(Answers.begin());
    return a;
}

// Runs ShowFileDump and hands the window, once it shows the viewer stage,
// to `drive`; the window is closed afterwards if the drive left it open.
void RunViewer(const QByteArray &path, const std::function<void(TfrmFlDumpER &)> &drive)
{
    Messages.clear();
    SetMsgHook(&Recorder);
    bool driven = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *w = qobject_cast<TfrmFlDumpER *>(QApplication::activeModalWidget());
        if (!w || driven || !DumpActivated || w->PageControl->currentWidget() != w->tbsViewer)
            return;
        driven = true;
        drive(*w);
        if (QApplication::activeModalWidget() == w)
            w->CloseClick();
    });
    poll.start(20);
    ShowFileDump(path, false);
    SetMsgHook(nullptr);
    EXPECT_TRUE(driven);
}

// Runs the event loop until the condition holds (false after the time-out).
bool WaitFor(const std::function<bool()> &condition, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Types the text into the Find dialog and asks for the search.
void Find(TfrmFlDumpER &w, const QString &text, bool matchCase)
{
    QTest::keyClick(w.ATBinHex, Qt::Key_F, Qt::ControlModifier);
    w.FindDialog->setFindText(text);
    w.FindDialog->setMatchCase(matchCase);
    emit w.FindDialog->find();
    QCoreApplication::processEvents(); // the posted close of the dialog
}

QByteArray Content()
{
    QByteArray c;
    for (int i = 0; i < 400; ++i)
        c += char('a' + i % 26);
    c.replace(100, 6, "needle");
    c.replace(150, 6, "NEEDLE");
    c.replace(300, 6, "needle");
    return c;
}

} // namespace

TEST(DumpViewer, OpensInHexModeAndSwitchesToBinary)
{
    Language = 0;
    tTempDir dir;
    const QByteArray path = dir.write("dump.bin", Content());
    RunViewer(path, [&](TfrmFlDumpER &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Viewing file in hexadecimal / binary format"));
        EXPECT_EQ(w.ATBinHex->mode(), vbmodeHex);
        EXPECT_FALSE(w.pmHex->isEnabled());
        EXPECT_TRUE(w.pmBin->isEnabled());
        EXPECT_FALSE(w.pmAgain->isEnabled());
        EXPECT_EQ(w.ATBinHex->layout().lineCount(), 25);
        EXPECT_TRUE(w.ATBinHex->lineText(1).startsWith(QStringLiteral("00000010")));

        w.pmBin->trigger();
        EXPECT_EQ(w.ATBinHex->mode(), vbmodeBinary);
        EXPECT_TRUE(w.pmHex->isEnabled());
        EXPECT_FALSE(w.pmBin->isEnabled());
        EXPECT_EQ(w.ATBinHex->lineText(0), QString::fromLatin1(Content().left(80)));
        EXPECT_EQ(w.ATBinHex->layout().lineCount(), 5);

        w.pmHex->trigger();
        EXPECT_EQ(w.ATBinHex->layout().bytesPerLine(), 16);
        EXPECT_FALSE(w.pmHex->isEnabled());
        EXPECT_TRUE(Messages.empty());
    });
}

TEST(DumpViewer, ProgramsWaitCursorWhileAFileOpensAndItsArrowAfter)
{
    Language = 0;
    tTempDir dir;
    const QByteArray path = dir.write("dump.bin", Content());
    RunViewer(path, [&](TfrmFlDumpER &w) {
        const QList<QWidget *> viewer{&w, w.PanelPageControl, w.pnlViewer, w.pnlStatus, w.pnlPath,
                                      w.ATBinHex->viewport()};
        for (QWidget *x : viewer)
            EXPECT_TRUE(ShowsCursorSlot(x, crArrow3D)) << x->metaObject()->className();
        w.ShowStage(TfrmFlDumpER::stStarting);
        for (QWidget *x : {static_cast<QWidget *>(&w), w.PanelPageControl, w.pnlStarting, w.pnlStatus, w.pnlPath})
            EXPECT_TRUE(ShowsCursorSlot(x, crWait3D)) << x->metaObject()->className();
        w.ShowStage(TfrmFlDumpER::stViewer);
        for (QWidget *x : viewer)
            EXPECT_TRUE(ShowsCursorSlot(x, crArrow3D)) << x->metaObject()->className();
    });
}

TEST(DumpViewer, FindSelectsTheMatchAndF3Continues)
{
    Language = 0;
    tTempDir dir;
    const QByteArray path = dir.write("find.bin", Content());
    DumpSearchStart = 77; // a find always begins at the top
    RunViewer(path, [&](TfrmFlDumpER &w) {
        QTest::keyClick(w.ATBinHex, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(DumpFindDialogOpen);
        EXPECT_TRUE(w.FindDialog->isVisible());
        EXPECT_TRUE(w.pmAgain->isEnabled());
        EXPECT_EQ(DumpSearchStart, 0);
        w.FindDialog->setFindText(QStringLiteral("needle"));
        w.FindDialog->setMatchCase(false);
        emit w.FindDialog->find();
        EXPECT_EQ(w.ATBinHex->selStart(), 100);
        EXPECT_EQ(w.ATBinHex->selLength(), 6);
        EXPECT_EQ(DumpSearchStart, 101);
        QCoreApplication::processEvents(); // the posted close of the dialog
        EXPECT_FALSE(DumpFindDialogOpen);

        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        EXPECT_EQ(w.ATBinHex->selStart(), 150); // match case off: upper case found
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        EXPECT_EQ(w.ATBinHex->selStart(), 300);
        EXPECT_TRUE(Messages.empty());

        // The end: the question, Cancel keeps the selection and the start.
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].kind, mkConfirm);
        EXPECT_EQ(Messages[0].text,
                  QStringLiteral("Cannot find text «needle».\r\rSearch again from “TOP” information?"));
        EXPECT_EQ(w.ATBinHex->selStart(), 300);
        EXPECT_EQ(DumpSearchStart, 301);

        // Yes starts over from the top.
        Answers = {true};
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        EXPECT_EQ(Messages.size(), 2u);
        EXPECT_EQ(w.ATBinHex->selStart(), 100);

        // Match case on: only the lower-case ones.
        w.FindDialog->setMatchCase(true);
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        EXPECT_EQ(w.ATBinHex->selStart(), 300);

        // Ctrl+C copies the selection as text.
        QTest::keyClick(w.ATBinHex, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("needle"));

        // A text that occurs nowhere: Yes asks again, Cancel ends.
        Messages.clear();
        Answers = {true};
        w.FindDialog->setFindText(QStringLiteral("absent"));
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        EXPECT_EQ(Messages.size(), 2u);
        EXPECT_EQ(w.ATBinHex->selStart(), 300);
        EXPECT_EQ(DumpSearchStart, 0);

        QTest::keyClick(w.ATBinHex, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
}

TEST(DumpViewer, ToolsMenuSetsCopyByTheSelection)
{
    Language = 0;
    tTempDir dir;
    const QByteArray path = dir.write("copy.bin", Content());
    RunViewer(path, [&](TfrmFlDumpER &w) {
        QApplication::clipboard()->setText(QStringLiteral("before"));
        emit w.pmTools->aboutToShow();
        EXPECT_FALSE(w.pmCopy->isEnabled());
        QTest::keyClick(w.ATBinHex, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
        w.ATBinHex->setSelection(2, 3, false);
        emit w.pmTools->aboutToShow();
        EXPECT_TRUE(w.pmCopy->isEnabled());
        w.pmCopy->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cde"));
    });
}

TEST(DumpViewer, VanishedFileIsReportedAndTheViewerStillShows)
{
    Language = 0;
    tTempDir dir;
    const QByteArray path = dir.native() + "/gone.bin";
    RunViewer(path, [&](TfrmFlDumpER &w) {
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].kind, mkError);
        EXPECT_EQ(Messages[0].text, QStringLiteral("Cannot open file: ") + QString::fromUtf8(path));
        EXPECT_EQ(w.PageControl->currentWidget(), w.tbsViewer);
        EXPECT_EQ(w.ATBinHex->layout().lineCount(), 0);
    });
}

TEST(DumpViewer, MinimumWidthFollowsLanguageAndOpenButton)
{
    tTempDir dir;
    const QByteArray path = dir.write("w.bin", "x");
    for (int lang : {0, 1}) {
        Language = lang;
        RunViewer(path, [&](TfrmFlDumpER &w) {
            EXPECT_EQ(w.minimumWidth(), lang == 0 ? 302 : 411);
            EXPECT_EQ(w.minimumHeight(), 121);
            EXPECT_FALSE(w.pnlOpen_E->isVisible());
            EXPECT_FALSE(w.pnlOpen_R->isVisible());
            EXPECT_EQ(w._Notebook->currentIndex(), lang);
            EXPECT_EQ(w.btnClose_E->text(), txtClose[lang]);
            EXPECT_EQ(w.pmAgain->text(), txtSearchAgain[lang] + QStringLiteral("   "));
            w.resize(100, 50);
            EXPECT_GE(w.width(), w.minimumWidth());
        });
    }
    Language = 0;
}

TEST(DumpViewer, LongPathIsShortenedWithTheFullPathAsTooltip)
{
    Language = 0;
    tTempDir dir;
    const QByteArray deep = "a-rather-long-folder-name/another-long-folder-name/yet-another-folder/and-more/"
                            "still-going-deeper/final-folder-of-the-path";
    const QByteArray path = dir.write(deep + "/file.bin", "data");
    RunViewer(path, [&](TfrmFlDumpER &w) {
        w.resize(400, 300);
        QCoreApplication::processEvents();
        EXPECT_NE(w.lblPath->text(), QString::fromUtf8(path));
        EXPECT_TRUE(w.lblPath->text().endsWith(QStringLiteral("file.bin")));
        EXPECT_TRUE(w.lblPath->toolTip().contains(QString::fromUtf8(path)));
    });
    const QByteArray shortPath = dir.write("s.bin", "x");
    RunViewer(shortPath, [&](TfrmFlDumpER &w) {
        w.resize(1600, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.lblPath->text(), QString::fromUtf8(shortPath));
        EXPECT_TRUE(w.lblPath->toolTip().isEmpty());
    });
}

// Stand-ins for the desktop's calculators: each writes its name and
// arguments to a log and waits until it is told to end.
class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override { m_path = qgetenv("PATH"); }
    void TearDown() override
    {
        // A detached program runs in a session of its own: its whole group
        // ends, the stand-in and its sleep.
        for (qint64 pid : started) {
            const pid_t group = ::getpgid(pid_t(pid));
            if (group > 0 && group != ::getpgrp())
                ::kill(-group, SIGTERM);
        }
        qputenv("PATH", m_path);
    }
    void install(const QStringList &names)
    {
        const QByteArray sleep = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("sleep")));
        for (const QString &n : names) {
            // The sleep keeps none of the test's output open: a leftover
            // would hold the test runner until it ended.
            const QByteArray script = "#!/bin/sh\necho \"" + n.toUtf8() + " $*\" >> '" + dir.native()
                + "/log'\ntrap 'kill $! 2>/dev/null; exit 0' TERM\n" + sleep
                + " 300 </dev/null >/dev/null 2>&1 &\nwait\n";
            const QByteArray file = dir.write("bin/" + n.toUtf8(), script);
            QFile::setPermissions(QFile::decodeName(file), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", dir.native() + "/bin");
    }
    qint64 show()
    {
        const qint64 pid = ShowCalculator();
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }
    // The log once it holds n lines (the calculators write it as they start).
    QStringList log(int n)
    {
        QElapsedTimer t;
        t.start();
        QStringList lines;
        do {
            QFile f(dir.path() + QStringLiteral("/log"));
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.size() >= n)
                break;
            QTest::qWait(20);
        } while (t.elapsed() < 10000);
        return lines;
    }
    static bool ended(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray s = stat.readAll();
        return s.mid(s.lastIndexOf(')') + 2, 1) == "Z";
    }
    tTempDir dir;
    std::vector<qint64> started;

private:
    QByteArray m_path;
};

TEST_F(CalculatorTest, NoneInstalledStartsNothing)
{
    install({});
    EXPECT_FALSE(FindCalculator());
    EXPECT_EQ(show(), 0);
}

TEST_F(CalculatorTest, OneThatStillRunsIsNotStartedAgainAndAnEndedOneIs)
{
    install({QStringLiteral("galculator"), QStringLiteral("xcalc")});
    const qint64 first = show();
    ASSERT_GT(first, 0);
    EXPECT_EQ(log(1), QStringList{QStringLiteral("galculator ")}); // the first found, no mode argument
    EXPECT_EQ(show(), 0);
    EXPECT_EQ(show(), 0);
    ::kill(pid_t(first), SIGTERM);
    QElapsedTimer t;
    t.start();
    while (!ended(first) && t.elapsed() < 10000)
        QTest::qWait(20);
    ASSERT_TRUE(ended(first));
    EXPECT_GT(show(), 0);
    EXPECT_EQ(log(2).size(), 2);
}

TEST_F(CalculatorTest, GnomeCalculatorOpensInProgrammerModeAndIsStartedAgainToComeForward)
{
    install({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc")});
    ASSERT_GT(show(), 0);
    // A running one is brought forward by a second start, which hands over to it.
    ASSERT_GT(show(), 0);
    EXPECT_EQ(log(2), (QStringList{QStringLiteral("gnome-calculator --mode=programming"),
                                   QStringLiteral("gnome-calculator --mode=programming")}));
}

TEST(HexView, ScrollsThroughMoreLinesThanTheScrollBarCounts)
{
    // A sparse file of 64 GiB: four thousand million lines of sixteen bytes.
    tTempDir dir;
    const QByteArray path = dir.write("sparse.bin", QByteArray());
    const qint64 size = 64LL << 30;
    ASSERT_EQ(::truncate(path.constData(), size), 0);
    tHexView view;
    view.resize(700, 400);
    view.show();
    ASSERT_TRUE(view.openFile(path));
    const qint64 lines = view.layout().lineCount();
    EXPECT_EQ(lines, size / 16);
    EXPECT_GT(lines, qint64(INT_MAX));

    view.setSelection(size - 100, 4, true);
    EXPECT_EQ(view.topLine(), qMin(view.layout().lineOf(size - 100) - tHexView::TextSearchIndent,
                                   lines - view.visibleLines()));
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    EXPECT_TRUE(view.lineText(view.topLine()).startsWith(QStringLiteral("FFFFFF"))); // nine offset digits past 4 GiB
    EXPECT_EQ(view.layout().offsetDigits(), 9);

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    EXPECT_NEAR(double(view.topLine()), double(lines - view.visibleLines()) / 2, double(lines) / (1 << 29));
    view.verticalScrollBar()->setValue(0);
    EXPECT_EQ(view.topLine(), 0);

    // Keyboard steps move by exact lines even where the bar cannot.
    view.setTopLine(3000000000LL);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view.topLine(), 3000000001LL);
}

TEST(HexView, PaintFollowsTheLatestCodePageAndFont)
{
    // The glyphs are looked up once per code page: a reopen under another
    // code page must paint what a new control paints under it.
    tTempDir dir;
    const QByteArray path = dir.write("cp.bin", "\xC0\xC1\xE0\xE9 abc \xA8\xB8");
    const int saved = CodePageState;
    auto paint = [](tHexView &v) {
        QImage img(v.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        v.viewport()->render(&img);
        return img;
    };
    CodePageState = 0; // 1252
    tHexView reused;
    reused.resize(700, 120);
    reused.show();
    ASSERT_TRUE(reused.openFile(path));
    const QImage western = paint(reused);
    CodePageState = 1; // 1251
    ASSERT_TRUE(reused.openFile(path));
    const QImage reopened = paint(reused);
    tHexView fresh;
    fresh.resize(700, 120);
    fresh.show();
    ASSERT_TRUE(fresh.openFile(path));
    EXPECT_NE(reopened, western);
    EXPECT_EQ(reopened, paint(fresh));

    // The bold face has the same cells as the regular one: what was painted
    // in the regular face must not stand in for it.
    QFont bold = reused.font();
    bold.setBold(true);
    reused.setFont(bold);
    fresh.setFont(bold);
    tHexView boldOnly;
    boldOnly.setFont(bold);
    boldOnly.resize(700, 120);
    boldOnly.show();
    ASSERT_TRUE(boldOnly.openFile(path));
    EXPECT_NE(paint(reused), reopened);
    EXPECT_EQ(paint(reused), paint(boldOnly));
    CodePageState = saved;
}

TEST(HexView, PaintsEveryCharacterAsTextDrawnAtItsCellWould)
{
    // A proportional face: W, m and @ are wider than the cell and reach into
    // the blanks beside them; the other letters fit their cells. The page
    // must look as if each character were drawn as text at its cell.
    tTempDir dir;
    QByteArray content;
    for (int i = 0; i < 6; ++i)
        content += "W m @ abc.,;xyz ";
    const QByteArray path = dir.write("wide.bin", content);
    tHexView view;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(20);
    view.setFont(f);
    view.resize(900, 200);
    view.show();
    ASSERT_TRUE(view.openFile(path));
    view.setMode(vbmodeBinary);
    for (int round = 0; round < 2; ++round) { // the cells painted fresh, then taken from the cache
        QImage shown(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::white);
        view.viewport()->render(&shown);

        QImage expected(shown.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(view.palette().color(QPalette::Base));
        QPainter p(&expected);
        p.setFont(f);
        p.setPen(view.palette().color(QPalette::Text));
        const QFontMetrics fm(f);
        const int cell = fm.horizontalAdvance(QLatin1Char('0'));
        for (qint64 line = 0; line < view.layout().lineCount(); ++line)
            for (int i = 0; i < view.layout().lineLength(line); ++i) {
                const QChar c = QLatin1Char(content[int(view.layout().lineStart(line)) + i]);
                p.drawText(4 + i * cell, int(line) * fm.height() + fm.ascent(), QString(c));
            }
        p.end();
        EXPECT_EQ(shown, expected) << "round " << round;
    }
}

TEST(DumpViewer, LargeFileIsSearchedOnAWorkerThatCanBeCancelled)
{
    // 16 GiB of nothing: the search would take many seconds.
    Language = 1;
    tTempDir dir;
    const QByteArray path = dir.write("huge.bin", QByteArray());
    ASSERT_EQ(::truncate(path.constData(), 16LL << 30), 0);
    RunViewer(path, [&](TfrmFlDumpER &w) {
        for (bool byEsc : {false, true}) {
            SCOPED_TRACE(byEsc ? "Esc" : "Cancel button");
            if (byEsc)
                QTest::keyClick(w.ATBinHex, Qt::Key_F3);
            else
                Find(w, QStringLiteral("needle"), false);
            ASSERT_TRUE(w.ATBinHex->isSearching());
            EXPECT_TRUE(w.pnlSearch->isVisible());
            EXPECT_EQ(w.lblSearch->text(), QStringLiteral("Идёт поиск..."));
            EXPECT_EQ(w.btnSearchCancel->text(), txtCancel[1]);

            // The window's thread goes on: timers fire, progress arrives,
            // the view scrolls; another search request is dropped.
            int ticks = 0;
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
            tick.start(10);
            // Progress may come before the third tick, so wait for both.
            EXPECT_TRUE(WaitFor([&] { return w.prbSearch->value() > 0 && ticks >= 3; }));
            ASSERT_TRUE(w.ATBinHex->isSearching());
            QTest::keyClick(w.ATBinHex, Qt::Key_Down, Qt::ControlModifier);
            EXPECT_EQ(w.ATBinHex->topLine(), byEsc ? 2 : 1);
            QTest::keyClick(w.ATBinHex, Qt::Key_F3);
            EXPECT_TRUE(w.ATBinHex->isSearching());

            if (byEsc)
                QTest::keyClick(w.ATBinHex, Qt::Key_Escape);
            else
                QTest::mouseClick(w.btnSearchCancel, Qt::LeftButton);
            EXPECT_FALSE(w.ATBinHex->isSearching());
            EXPECT_FALSE(w.pnlSearch->isVisible());
            EXPECT_TRUE(w.isVisible()); // Esc stopped the search, not the window
            EXPECT_EQ(w.ATBinHex->selLength(), 0);
            EXPECT_EQ(DumpSearchStart, 0);
            QTest::qWait(50); // nothing arrives late
            EXPECT_TRUE(Messages.empty());
            EXPECT_FALSE(w.pnlSearch->isVisible());
        }
        // A search running when the window closes ends with it.
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        ASSERT_TRUE(w.ATBinHex->isSearching());
        w.CloseClick();
        EXPECT_FALSE(w.ATBinHex->isSearching());
        EXPECT_TRUE(Messages.empty());
    });
    Language = 0;
}

TEST(DumpViewer, WorkerSearchSelectsMatchesAndAsksToStartOverAtTheEnd)
{
    Language = 0;
    tTempDir dir;
    const QByteArray path = dir.write("big.bin", QByteArray());
    const qint64 first = (20LL << 20) + 5, second = 40LL << 20;
    ASSERT_EQ(::truncate(path.constData(), 64LL << 20), 0);
    {
        QFile f(QFile::decodeName(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(first);
        f.write("needle");
        f.seek(second);
        f.write("NEEDLE");
    }
    RunViewer(path, [&](TfrmFlDumpER &w) {
        auto idle = [&] { return !w.ATBinHex->isSearching(); };
        Find(w, QStringLiteral("needle"), false);
        EXPECT_TRUE(w.ATBinHex->isSearching());
        ASSERT_TRUE(WaitFor(idle));
        EXPECT_EQ(w.ATBinHex->selStart(), first);
        EXPECT_EQ(w.ATBinHex->selLength(), 6);
        EXPECT_EQ(DumpSearchStart, first + 1);
        EXPECT_FALSE(w.pnlSearch->isVisible());

        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        ASSERT_TRUE(WaitFor(idle));
        EXPECT_EQ(w.ATBinHex->selStart(), second);
        EXPECT_TRUE(Messages.empty());

        // Past the last one: the question; Yes searches again from the top.
        Answers = {true};
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        ASSERT_TRUE(WaitFor(idle));
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].kind, mkConfirm);
        EXPECT_EQ(Messages[0].text,
                  QStringLiteral("Cannot find text «needle».\r\rSearch again from “TOP” information?"));
        EXPECT_EQ(w.ATBinHex->selStart(), first);
        EXPECT_EQ(DumpSearchStart, first + 1);

        // Ctrl+F while a search runs stops it: the new find starts at the top.
        DumpSearchStart = first + 1;
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        ASSERT_TRUE(w.ATBinHex->isSearching());
        Find(w, QStringLiteral("needle"), false);
        ASSERT_TRUE(WaitFor(idle));
        EXPECT_EQ(w.ATBinHex->selStart(), first);
        EXPECT_EQ(DumpSearchStart, first + 1);
        EXPECT_EQ(Messages.size(), 1u);

        // Match case: only the lower-case one; past it, No keeps everything.
        w.FindDialog->setMatchCase(true);
        QTest::keyClick(w.ATBinHex, Qt::Key_F3);
        ASSERT_TRUE(WaitFor(idle));
        EXPECT_EQ(Messages.size(), 2u);
        EXPECT_EQ(w.ATBinHex->selStart(), first);
        EXPECT_EQ(DumpSearchStart, first + 1);
    });
}
