// The copy/move job as the user runs it from the main window: target choice,
// the checks before the job, the files arriving, the report and what the list
// and the target look like afterwards.
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "gui/collect/CopyMoveJob.h"
#include "gui/collect/CountWindow.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/QuorLabel.h"
#include "gui/util/FileDialogs.h"

#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
std::vector<std::pair<QString, tMsgKind>> g_messages;
bool RecordMsg(const QString &t, tMsgKind k)
{
    g_messages.emplace_back(t, k);
    return false;
}

// Presses the button of that caption in whatever modal window comes up
// (the job's question, its progress window) for as long as it lives.
class tModalButtonPresser {
public:
    explicit tModalButtonPresser(const QString &caption)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [caption] {
            if (QWidget *w = QApplication::activeModalWidget())
                for (auto *b : w->findChildren<QPushButton *>())
                    if (b->text() == caption)
                        b->click();
        });
        m_poll.start(20);
    }

private:
    QTimer m_poll;
};

class tScriptedDialogs : public tFileDialogs {
public:
    QList<QByteArray> files;
    QString folder;
    QList<QByteArray> chooseSourceFiles(QWidget *, const tOpenDialogTexts &) override { return files; }
    bool chooseFolder(QWidget *, const QString &, QString &f) override
    {
        f = folder;
        return !folder.isEmpty();
    }
};

class CopyMoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        SetMsgHook(&RecordMsg);
        SetFileDialogs(&dialogs);
        SetProgramFilePathForTest(dir.path() + QStringLiteral("/prog/kovrin-files"));
        QDir().mkpath(dir.path() + QStringLiteral("/prog"));
        LoadSettings();
        Show = false;
        window = std::make_unique<TfrmKovrin>();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        SetFileDialogs(nullptr);
        SetMsgHook(nullptr);
    }
    void load(const QList<QByteArray> &files)
    {
        dialogs.files = files;
        window->OpenClick();
        g_messages.clear();
    }
    void chooseTarget(const QByteArray &folder)
    {
        dialogs.folder = QFile::decodeName(folder);
        window->TargetClick();
    }
    tTempDir dir;
    tScriptedDialogs dialogs;
    std::unique_ptr<TfrmKovrin> window;
};

TEST_F(CopyMoveTest, CopyRenamesCollisionsKeepsTheListAndForgetsTheTarget)
{
    const QByteArray a1 = dir.write("s1/notes.txt", "one");
    const QByteArray a2 = dir.write("s2/notes.txt", "two");
    const QByteArray a3 = dir.write("s3/notes.txt", "three");
    const QByteArray target = dir.mkdir("target");
    dir.write("target/notes.txt", "already there");
    load({a1, a2, a3});
    chooseTarget(target);
    ASSERT_EQ(g_messages.size(), 1u); // the folder is not empty: a notice only
    EXPECT_EQ(g_messages[0].first, QStringLiteral("The folder is not empty"));
    EXPECT_EQ(window->edTarget->text(), QFile::decodeName(target) + QLatin1Char('/'));
    ASSERT_TRUE(window->btnGo->isEnabled());

    window->CopyMoveClick(0);
    QStringList names = QDir(QFile::decodeName(target)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(names, (QStringList{"notes (2).txt", "notes (3).txt", "notes (4).txt", "notes.txt"}));
    EXPECT_EQ(ReadWholeFile(target + "/notes.txt"), QByteArray("already there"));
    QSet<QByteArray> contents;
    for (const char *n : {"/notes (2).txt", "/notes (3).txt", "/notes (4).txt"})
        contents.insert(ReadWholeFile(target + n));
    EXPECT_EQ(contents, (QSet<QByteArray>{"one", "two", "three"}));
    EXPECT_EQ(window->model()->rowCount(), 3);
    EXPECT_TRUE(window->edTarget->text().isEmpty());
    EXPECT_FALSE(window->btnGo->isEnabled());
    EXPECT_TRUE(window->mnShow->isEnabled()); // Show is off
}

TEST_F(CopyMoveTest, MoveEmptiesTheListAndTheResultWindowCounts)
{
    const QByteArray a = dir.write("s1/a.bin", "A");
    const QByteArray b = dir.write("s2/b.bin", "B");
    const QByteArray target = dir.mkdir("t");
    load({a, b});
    chooseTarget(target);
    Show = true;
    QString reported;
    // The result window is modal: a timer reads it and closes it with Esc.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *w = qobject_cast<TfrmCount *>(QApplication::activeModalWidget())) {
            reported = w->lblTitle->text();
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    poll.start(20);
    window->CopyMoveClick(1);
    EXPECT_EQ(reported, QStringLiteral("Moved to 2 file(s)."));
    EXPECT_EQ(window->model()->rowCount(), 0);
    EXPECT_EQ(window->lblFiles->text(), QStringLiteral("0"));
    EXPECT_EQ(ReadWholeFile(target + "/a.bin"), QByteArray("A"));
    EXPECT_EQ(::access(a.constData(), F_OK), -1);
    EXPECT_FALSE(window->mnShow->isEnabled());
}

TEST_F(CopyMoveTest, DoNotShowToggleIsStoredAtOnceAndStopsTheReports)
{
    const QByteArray target = dir.mkdir("t");
    load({dir.write("s/a", "1")});
    chooseTarget(target);
    Show = true;
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *w = qobject_cast<TfrmCount *>(QApplication::activeModalWidget())) {
            ++shown;
            QTest::mouseClick(w->lblShow, Qt::LeftButton); // do not show this again: stored at once
            LoadSettings();
            EXPECT_FALSE(Show);
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    poll.start(20);
    window->CopyMoveClick(0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(window->mnShow->isEnabled());
    // The next job reports nothing; the menu item turns the reports back on.
    chooseTarget(target);
    window->CopyMoveClick(0);
    EXPECT_EQ(shown, 1);
    window->mnShowClick();
    EXPECT_TRUE(Show);
    EXPECT_FALSE(window->mnShow->isEnabled());
}

TEST_F(CopyMoveTest, GoMenuNearTheRightEdgeEndsAtTheEdge)
{
    EXPECT_EQ(PopupBelowButtonPos(QPoint(900, 500), 1024, true, 226), QPoint(798, 500));
    EXPECT_EQ(PopupBelowButtonPos(QPoint(100, 500), 1024, true, 226), QPoint(100, 500));
    EXPECT_EQ(PopupBelowButtonPos(QPoint(900, 500), 1024, false, 226), QPoint(900, 500));
}

TEST_F(CopyMoveTest, MissingSourceIsListedAndNothingIsCopied)
{
    const QByteArray a = dir.write("s/a", "1");
    const QByteArray b = dir.write("s/b", "2");
    const QByteArray c = dir.write("s/c", "3");
    const QByteArray target = dir.mkdir("t");
    load({a, b, c});
    chooseTarget(target);
    ::unlink(b.constData());
    window->CopyMoveClick(0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].first, QStringLiteral("Not found source files:\r        b\r"));
    EXPECT_EQ(g_messages[0].second, mkError);
    EXPECT_TRUE(QDir(QFile::decodeName(target)).isEmpty());
    EXPECT_EQ(window->model()->rowCount(), 3);
}

TEST_F(CopyMoveTest, TargetThatIsASourceFolderOrItsAliasIsRefused)
{
    const QByteArray a = dir.write("Src/a", "1");
    const QByteArray alias = dir.native() + "/alias";
    ASSERT_EQ(::symlink((dir.native() + "/Src").constData(), alias.constData()), 0);
    load({a});
    for (const QByteArray &t : {dir.native() + "/Src", alias}) {
        g_messages.clear();
        chooseTarget(t);
        g_messages.clear();
        window->CopyMoveClick(0);
        ASSERT_EQ(g_messages.size(), 1u) << t.constData();
        EXPECT_EQ(g_messages[0].first, QStringLiteral("The name of the source folder and target the are the same."));
        EXPECT_TRUE(window->edTarget->text().isEmpty());
        EXPECT_FALSE(window->btnGo->isEnabled());
    }
    // On this file system /x/Src and /x/src are different folders.
    const QByteArray other = dir.mkdir("src");
    g_messages.clear();
    chooseTarget(other);
    window->CopyMoveClick(0);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(ReadWholeFile(other + "/a"), QByteArray("1"));
}

TEST_F(CopyMoveTest, CancelInTheErrorQuestionAbortsAndKeepsListAndTarget)
{
    const QByteArray a = dir.write("s/a", "1");
    const QByteArray b = dir.write("s/b", "2");
    const QByteArray target = dir.mkdir("t");
    load({a, b});
    chooseTarget(target);
    ::unlink(a.constData());
    tModalButtonPresser cancel(QStringLiteral("Cancel")); // the question's or the progress window's
    const tCopyMoveOutcome out =
        RunCopyMoveJob(window.get(), true, window->model()->rows(), QFile::decodeName(target) + "/");
    EXPECT_TRUE(out.aborted);
    // What the window does with an aborted job: the cancel message, nothing changed.
    g_messages.clear();
    ShowCopyMoveAborted(out);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].second, mkError);
    EXPECT_EQ(window->model()->rowCount(), 2);
}

TEST_F(CopyMoveTest, PartlyFailedMoveCountsOnlyWhatMovedAndKeepsTheRest)
{
    const QByteArray a = dir.write("s/a", "1");
    const QByteArray b = dir.write("s/b", "2");
    const QByteArray target = dir.mkdir("t");
    load({a, b});
    chooseTarget(target);
    // b vanishes after the window's presence check: the job must report it,
    // not hide it, and count only what really moved.
    ::unlink(b.constData());
    std::vector<FileRow> rows = window->model()->rows();
    // The job asks what to do about b: the user skips it.
    tModalButtonPresser skip(QStringLiteral("Skip"));
    tCopyMoveOutcome out = RunCopyMoveJob(window.get(), true, rows, QFile::decodeName(target) + "/");
    EXPECT_FALSE(out.aborted);
    EXPECT_EQ(out.doneCount, 1);
    ASSERT_EQ(out.failed.size(), 1);
    EXPECT_TRUE(out.failed[0].startsWith(QStringLiteral("b: ")));
    ReportCopyMoveResult(out, true);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_TRUE(g_messages[0].first.startsWith(QStringLiteral("These files could not be moved:\r        b: ")));
}
} // namespace
