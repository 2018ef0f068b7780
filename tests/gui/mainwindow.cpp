// The main window driven offscreen: loading files through the dialog
// interface, the status bar, duplicate report, busy refusals, the automatic
// Open at the first activation, and the list commands.
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/util/FileDialogs.h"

#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One message as the window would have shown it, recorded with its kind so tests can check both
// the wording and which buttons it would offer.
struct Shown {
    QString text;
    tMsgKind kind;
};
// Every message raised during a test is appended here in order of showing; SetUp empties it, so
// indexes like g_messages[0] count from the start of the test.
std::vector<Shown> g_messages;
// The answer RecordMsg gives to every message; false stands for a refused or cancelled question,
// and tests set it to true to accept.
bool g_answer = false;
// Installed as the message hook, it records and answers at once instead of opening a modal window,
// so code paths that ask the user never block the offscreen run.
bool RecordMsg(const QString &t, tMsgKind k)
{
    g_messages.push_back({t, k});
    return g_answer;
}

// Hands OpenClick a prepared list of paths instead of a modal dialog.
class tScriptedDialogs : public tFileDialogs {
public:
    // One list of paths per dialog call, taken from the front; once empty, the dialog returns an
    // empty list, which the window treats as a cancelled dialog.
    QList<QList<QByteArray>> answers;
    QString folder;
    // Counts every call, including those that return nothing, so a test can tell that a refused
    // OpenClick never reached the dialog.
    int opened = 0;
    // If set, this runs inside the dialog call before the answer is taken.
    std::function<void()> duringOpen;
    QList<QByteArray> chooseSourceFiles(QWidget *, const tOpenDialogTexts &) override
    {
        ++opened;
        if (duringOpen)
            duringOpen();
        return answers.isEmpty() ? QList<QByteArray>{} : answers.takeFirst();
    }
    // An empty folder plays a cancelled folder dialog: it answers false and leaves f untouched.
    bool chooseFolder(QWidget *, const QString &, QString &f) override
    {
        if (folder.isEmpty())
            return false;
        f = folder;
        return true;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    // The hooks are in place before any window is built, and the program path points into this
    // test's fresh temporary directory, so LoadSettings starts without a settings file each time
    // (see IniExisted below).
    void SetUp() override
    {
        g_messages.clear();
        g_answer = false;
        SetMsgHook(&RecordMsg);
        SetFileDialogs(&dialogs);
        SetProgramFilePathForTest(dir.path() + QStringLiteral("/kovrin-files"));
        // Selects the language the expected strings in these tests are written in.
        Language = 0;
        LangIndex = 0;
    }
    void TearDown() override
    {
        // The dialogs object is a fixture member and dies with the fixture, so the global pointer
        // to it must be cleared here.
        SetFileDialogs(nullptr);
        SetMsgHook(nullptr);
    }
    tTempDir dir;
    tScriptedDialogs dialogs;
};

TEST_F(MainWindowTest, LoadShowsRowsStatusAndDuplicateReport)
{
    LoadSettings();
    const QByteArray a = dir.write("x/a.txt", QByteArray(10, 'a'));
    const QByteArray b = dir.write("y/A.TXT", QByteArray(5000, 'b'));
    const QByteArray c = dir.write("y/c.doc", "");
    // Given out of order; the window sorts by name, and c.doc is empty while a and b hold 10 and
    // 5000 bytes.
    dialogs.answers = {{c, a, b}};
    TfrmKovrin w;
    w.show();
    w.OpenClick();
    ASSERT_EQ(w.model()->rowCount(), 3);
    // Name order: a.txt / A.TXT fold equal, so the folder decides.
    EXPECT_EQ(w.model()->row(0).Caption, QStringLiteral("a.txt"));
    EXPECT_EQ(w.model()->row(1).Caption, QStringLiteral("A.TXT"));
    // Only the later of the two names equal under case folding is marked, although their sizes
    // differ (10 against 5000 bytes).
    EXPECT_EQ(w.model()->row(1).StateIndex, DuplicateMark);
    EXPECT_EQ(w.model()->row(2).Caption, QStringLiteral("c.doc"));
    EXPECT_EQ(w.lblFiles->text(), QStringLiteral("3"));
    EXPECT_EQ(w.SortKind, 0);
    EXPECT_FALSE(w.IsBusy);
    EXPECT_EQ(w.PanelPageControl->currentWidget(), w.pnlViewer);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, QStringLiteral("Found duplication 1 file(s)"));
    EXPECT_EQ(g_messages[0].kind, mkInformation);
    // The window's total must agree with the model's sum, and at least one file has content, so it
    // cannot be zero.
    EXPECT_EQ(w.TotalDiskSize, w.model()->totalDiskSize());
    EXPECT_GT(w.TotalDiskSize, 0u);
    EXPECT_TRUE(w.mnDuplicate->isEnabled());
    EXPECT_TRUE(w.mnFind_All->isEnabled());

    // A second load appends: the same file again is marked as well.
    dialogs.answers = {{a}};
    w.OpenClick();
    EXPECT_EQ(w.model()->rowCount(), 4);
    // The order column is zero-padded to four digits.
    EXPECT_EQ(w.model()->row(1).SubItems[siOrder], QStringLiteral("0003"));
    EXPECT_EQ(w.lblFiles->text(), QStringLiteral("4"));
}

// dialogs.answers is left empty, so the dialog answers with an empty list as if the user had
// cancelled it.
TEST_F(MainWindowTest, CancelledDialogChangesNothing)
{
    LoadSettings();
    TfrmKovrin w;
    w.show();
    w.OpenClick();
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(w.lblFiles->text(), QStringLiteral("0"));
    EXPECT_TRUE(g_messages.empty());
    EXPECT_FALSE(w.mnGoAction->isEnabled());
    EXPECT_FALSE(w.mnSelectAll->isEnabled());
}

TEST_F(MainWindowTest, CommandsAreRefusedWhileALoadRuns)
{
    LoadSettings();
    const QByteArray a = dir.write("a", "1");
    TfrmKovrin w;
    w.show();
    // A long load keeps the window responsive; commands that arrive meanwhile
    // (queued clicks, shortcuts) are refused with the busy notice.
    QList<QByteArray> many;
    // 30000 copies make the load long enough that the zero-delay timer below fires while it is
    // still running, because the timer can only fire when the load lets the event loop run.
    for (int i = 0; i < 30000; ++i)
        many << a;
    // The second answer would be used only if the nested OpenClick reached the dialog; opened == 1
    // proves it did not.
    dialogs.answers = {many, {a}};
    bool sawBusy = false;
    // Runs inside the first OpenClick, during the load; IsBusy must already be set at that point.
    QTimer::singleShot(0, &w, [&] {
        sawBusy = w.IsBusy;
        w.OpenClick();
        w.SelectAllClick();
        w.ClearClick();
        w.mnSortingClick(1);
        // A close request during the load is refused rather than carried out, so the window stays
        // visible.
        w.close();
    });
    w.OpenClick();
    ASSERT_TRUE(sawBusy);
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_EQ(w.model()->rowCount(), 30000);
    EXPECT_TRUE(w.isVisible());
    // The first four notices answer OpenClick, SelectAllClick, ClearClick and mnSortingClick in
    // that order; the fifth answers close(), and later messages are not checked.
    std::vector<Shown> busy(g_messages.begin(), g_messages.begin() + 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(busy[i].text, QStringLiteral("Program in the process.\rRequest is ignored."));
    EXPECT_EQ(busy[4].text, QStringLiteral("Abort ignored"));
    EXPECT_EQ(busy[4].kind, mkRefusal);
}

TEST_F(MainWindowTest, FirstActivationOpensTheDialogOnlyWhenSettingsExisted)
{
    // First run: no settings file yet, so no automatic Open; the file is written.
    LoadSettings();
    // The temporary directory is new, so no settings file exists yet.
    EXPECT_FALSE(IniExisted);
    {
        TfrmKovrin w;
        w.show();
        w.activateWindow();
        // The flag shows that first-activation handling has run; the short wait then gives a
        // queued Open a chance to appear, so opened == 0 means something.
        QTRY_VERIFY_WITH_TIMEOUT(w.FirstActivationDone, 5000);
        QTest::qWait(50);
        EXPECT_EQ(dialogs.opened, 0);
    }
    // The first window is gone by now, and the settings file it left behind makes this second load
    // report that the file existed.
    LoadSettings();
    EXPECT_TRUE(IniExisted);
    TfrmKovrin w;
    w.show();
    w.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.opened, 1, 5000);
    // Later activations do not open it again.
    w.activateWindow();
    QTest::qWait(50);
    EXPECT_EQ(dialogs.opened, 1);
}

TEST_F(MainWindowTest, ClosingWithContentAsksAndCancelKeepsTheWindow)
{
    LoadSettings();
    dialogs.answers = {{dir.write("a", "1")}};
    TfrmKovrin w;
    w.show();
    w.OpenClick();
    // Drops the messages from the load so that only the close confirmation is counted.
    g_messages.clear();
    g_answer = false;
    w.ExitClick();
    // Lets the close handling that runs through the event loop finish before the message list is
    // checked.
    QApplication::processEvents();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].kind, mkConfirm);
    EXPECT_EQ(g_messages[0].text,
              QString::fromUtf8("Was detected modification data.\r\rDo you really want to close the program and “Exit”"));
    EXPECT_TRUE(w.isVisible());
    g_answer = true;
    w.ExitClick();
    // The window hides through the event loop, so the check polls instead of testing at once.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 3000);
}

TEST_F(MainWindowTest, EditingCommandsFollowTheirEnablingRules)
{
    LoadSettings();
    QList<QByteArray> files;
    for (const char *n : {"r1", "r2", "r3", "r4"})
        files << dir.write(QByteArray("f/") + n, "x");
    dialogs.answers = {files};
    TfrmKovrin w;
    w.show();
    w.OpenClick();
    ASSERT_EQ(w.model()->rowCount(), 4);
    EXPECT_FALSE(w.mnDelete->isEnabled());
    EXPECT_FALSE(w.mnReverse->isEnabled());
    auto *sm = w.ListView->selectionModel();
    // Rows 0 and 2 are selected, which enables Delete and Reverse.
    sm->select(w.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(w.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(w.mnDelete->isEnabled());
    EXPECT_TRUE(w.mnReverse->isEnabled());
    // Reversing inverts the row selection: of the four rows, {0, 2} becomes {1, 3}.
    w.mnReverseClick();
    QList<int> sel;
    for (const QModelIndex &i : sm->selectedRows())
        sel << i.row();
    // selectedRows gives no fixed order, so the rows are sorted before they are compared.
    std::sort(sel.begin(), sel.end());
    EXPECT_EQ(sel, (QList<int>{1, 3}));
    // Deletes rows 1 and 3 and leaves two rows, after which nothing is selected.
    w.DeleteClick();
    EXPECT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(w.lblFiles->text(), QStringLiteral("2"));
    EXPECT_FALSE(w.mnDelete->isEnabled());
    EXPECT_FALSE(w.mnFind_All->isEnabled()); // fewer than three rows
    w.SelectAllClick();
    EXPECT_EQ(sm->selectedRows().size(), 2);
    w.ClearClick();
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_FALSE(w.mnClear->isEnabled());
    EXPECT_FALSE(w.HasContent);
}
} // namespace
