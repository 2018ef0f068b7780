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

#include "CursorCheck.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

// Reads the text of the result window whenever one comes up (`look` sees
// the window too) and closes it with Esc.
class tResultWindowReader {
public:
    explicit tResultWindowReader(std::function<void(TfrmCount *)> look = {})
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, look] {
            if (auto *w = qobject_cast<TfrmCount *>(QApplication::activeModalWidget())) {
                reported = w->lblTitle->text();
                if (look)
                    look(w);
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
        m_poll.start(20);
    }
    QString reported;

private:
    QTimer m_poll;
};

// Keeps the files of a folder from being moved away while it lives, also
// for root: the folder is made append-only (nothing may leave it); for any
// other user it is made read-only.
class tUnmovableFolder {
public:
    explicit tUnmovableFolder(const QByteArray &folder) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_ok = ::chmod(folder.constData(), 0555) == 0;
            return;
        }
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_APPEND_FL;
            m_ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~tUnmovableFolder() { release(); }
    bool ok() const { return m_ok; }
    void release()
    {
        if (!m_ok)
            return;
        m_ok = false;
        if (::geteuid() != 0) {
            ::chmod(m_folder.constData(), 0755);
            return;
        }
        const int fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_APPEND_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }

private:
    QByteArray m_folder;
    bool m_ok = false;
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
    // The files (path below the test folder, content) listed and the empty
    // folder "t" chosen as target; the messages so far forgotten.
    QByteArray listWithTarget(std::initializer_list<std::pair<QByteArray, QByteArray>> files)
    {
        QList<QByteArray> paths;
        for (const auto &[path, content] : files)
            paths << dir.write(path, content);
        const QByteArray target = dir.mkdir("t");
        load(paths);
        chooseTarget(target);
        g_messages.clear();
        return target;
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

TEST_F(CopyMoveTest, MoveEmptiesTheListAndTheResultWindowCountsUnderTheProgramsCursors)
{
    const QByteArray a = dir.write("s1/a.bin", "A");
    const QByteArray b = dir.write("s2/b.bin", "B");
    const QByteArray target = dir.mkdir("t");
    load({a, b});
    chooseTarget(target);
    Show = true;
    tResultWindowReader result([](TfrmCount *w) {
        // The program's arrow on the window and its panels, the hand on what
        // can be clicked.
        for (QWidget *arrow : {static_cast<QWidget *>(w), static_cast<QWidget *>(w->lblTitle),
                               static_cast<QWidget *>(w->imgTitle)})
            EXPECT_TRUE(ShowsCursorSlot(arrow, crArrow3D)) << arrow->metaObject()->className();
        for (QWidget *hand : {static_cast<QWidget *>(w->lblShow), static_cast<QWidget *>(w->imgShow),
                              static_cast<QWidget *>(w->btnClose)})
            EXPECT_TRUE(ShowsCursorSlot(hand, crHand3D)) << hand->metaObject()->className();
    });
    window->CopyMoveClick(1);
    EXPECT_EQ(result.reported, QStringLiteral("Moved to 2 file(s)."));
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
    const QByteArray target = listWithTarget({{"s/a", "1"}, {"s/b", "2"}, {"s/c", "3"}});
    ::unlink((dir.native() + "/s/b").constData());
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
    const QByteArray target = listWithTarget({{"s/a", "1"}, {"s/b", "2"}});
    // The target goes away after it was chosen: every file fails, the job asks.
    ASSERT_EQ(::rmdir(target.constData()), 0);
    tModalButtonPresser cancel(QStringLiteral("Cancel")); // the question's or the progress window's
    window->CopyMoveClick(0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].first, SysErrorText(ECANCELED));
    EXPECT_EQ(g_messages[0].second, mkError);
    EXPECT_EQ(window->model()->rowCount(), 2);
    EXPECT_EQ(window->edTarget->text(), QFile::decodeName(target) + QLatin1Char('/'));
    EXPECT_TRUE(window->btnGo->isEnabled());
}

TEST_F(CopyMoveTest, CancelledMoveTakesOutTheRowsOfMovedFilesAndKeepsTheTarget)
{
    const QByteArray target = listWithTarget({{"free/a", "1"}, {"held/b", "2"}, {"held/c", "3"}});
    const QByteArray b = dir.native() + "/held/b";
    tUnmovableFolder held(dir.native() + "/held");
    if (!held.ok())
        GTEST_SKIP() << "cannot keep files from being moved on this file system";
    tModalButtonPresser cancel(QStringLiteral("Cancel")); // at the question about b
    window->CopyMoveClick(1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].first, SysErrorText(ECANCELED));
    EXPECT_EQ(ReadWholeFile(target + "/a"), QByteArray("1"));
    EXPECT_EQ(::access(b.constData(), F_OK), 0);
    // a moved and left the list; b and c stay, and so does the target.
    ASSERT_EQ(window->model()->rowCount(), 2);
    EXPECT_EQ(window->model()->row(0).Caption, QStringLiteral("b"));
    EXPECT_EQ(window->model()->row(1).Caption, QStringLiteral("c"));
    EXPECT_EQ(window->lblFiles->text(), QStringLiteral("2"));
    EXPECT_EQ(window->edTarget->text(), QFile::decodeName(target) + QLatin1Char('/'));
    // The next job finds nothing missing.
    g_messages.clear();
    held.release();
    window->CopyMoveClick(1);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(window->model()->rowCount(), 0);
}

TEST_F(CopyMoveTest, PartlyFailedMoveCountsOnlyWhatMovedAndKeepsTheRest)
{
    const QByteArray target = listWithTarget({{"free/a", "1"}, {"held/b", "2"}});
    const QByteArray b = dir.native() + "/held/b";
    tUnmovableFolder held(dir.native() + "/held");
    if (!held.ok())
        GTEST_SKIP() << "cannot keep files from being moved on this file system";
    Show = true;
    tResultWindowReader result;
    tModalButtonPresser skip(QStringLiteral("Skip")); // the job asks about b: the user skips it
    window->CopyMoveClick(1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_TRUE(g_messages[0].first.startsWith(QStringLiteral("These files could not be moved:\r        b: ")))
        << g_messages[0].first.toStdString();
    EXPECT_EQ(result.reported, QStringLiteral("Moved to 1 file(s)."));
    EXPECT_EQ(ReadWholeFile(target + "/a"), QByteArray("1"));
    EXPECT_EQ(::access(b.constData(), F_OK), 0);
    ASSERT_EQ(window->model()->rowCount(), 1);
    EXPECT_EQ(window->model()->row(0).Caption, QStringLiteral("b"));
    EXPECT_TRUE(window->edTarget->text().isEmpty()); // a finished job forgets the target
}

TEST_F(CopyMoveTest, FileListedTwiceArrivesOnceAndTheSecondRowSaysWhyInTheUsersLanguage)
{
    const QByteArray a = dir.write("s/a.txt", "1");
    const QByteArray target = dir.mkdir("t");
    load({a, a});
    ASSERT_EQ(window->model()->rowCount(), 2);
    const int langIndex = LangIndex;
    LangIndex = 1;
    const tCopyMoveOutcome out = RunCopyMoveJob(window.get(), false, window->model()->rows(), QFile::decodeName(target) + "/");
    LangIndex = langIndex;
    EXPECT_EQ(out.doneCount, 1);
    ASSERT_EQ(out.failed.size(), 1);
    EXPECT_EQ(out.failed[0], QStringLiteral("a.txt: ") + txtFailListedTwice[1]);
    EXPECT_EQ(ReadWholeFile(target + "/a.txt"), "1");
    EXPECT_EQ(QDir(QFile::decodeName(target)).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
} // namespace
