// The copy/move job as the user runs it from the main window: target choice,
// the checks before the job, the files arriving, the report and what the list
// and the target look like afterwards.
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "core/util/Format.h"
#include "gui/collect/CopyMoveJob.h"
#include "gui/collect/CountWindow.h"
#include "gui/collect/FailureReport.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/QuorLabel.h"
#include "gui/util/FileDialogs.h"

#include "CursorCheck.h"
#include "support/MountedFs.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
std::vector<std::pair<QString, tMsgKind>> g_messages;
bool RecordMsg(const QString &t, tMsgKind k)
{
    g_messages.emplace_back(t, k);
    return false;
}

// Presses the button of that caption in whatever modal window comes up
// (the job's question, its progress window) for as long as it lives; given
// a second caption, only in a window that has a button of that caption too
// (the question's Skip: the progress window's Cancel is left alone).
class tModalButtonPresser {
public:
    explicit tModalButtonPresser(const QString &caption, const QString &beside = {})
    {
        QObject::connect(&m_poll, &QTimer::timeout, [caption, beside] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
            if (!beside.isEmpty()
                && std::none_of(buttons.begin(), buttons.end(), [&](QPushButton *b) { return b->text() == beside; }))
                return;
            for (auto *b : buttons)
                if (b->text() == caption)
                    b->click();
        });
        m_poll.start(20);
    }

private:
    QTimer m_poll;
};

// Whenever a modal window of that class comes up: `look` sees it, then Esc
// closes it.
template <class W>
class tModalWindowReader {
public:
    explicit tModalWindowReader(std::function<void(W *)> look)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, look] {
            if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
                ++seen;
                look(w);
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
        m_poll.start(20);
    }
    int seen = 0;

private:
    QTimer m_poll;
};

// Reads the text of the result window (`look` sees the window too).
class tResultWindowReader : public tModalWindowReader<TfrmCount> {
public:
    explicit tResultWindowReader(std::function<void(TfrmCount *)> look = {})
        : tModalWindowReader([this, look](TfrmCount *w) {
              reported = w->lblTitle->text();
              if (look)
                  look(w);
          })
    {
    }
    QString reported;
};

// One cell of the failure report's list as the view shows it.
QString ReportCell(const TfrmFailures *w, int row, int column)
{
    return w->ListView->model()->index(row, column).data().toString();
}

// Reads the failure report: its heading and its rows (name, folder, reason).
class tFailureReportReader : public tModalWindowReader<TfrmFailures> {
public:
    tFailureReportReader()
        : tModalWindowReader([this](TfrmFailures *w) {
              heading = w->lblTitle->text();
              rows.clear();
              for (int i = 0; i < w->ListView->model()->rowCount(); ++i)
                  rows.push_back({ReportCell(w, i, 0), ReportCell(w, i, 1), ReportCell(w, i, 2)});
          })
    {
    }
    QString heading;
    std::vector<QStringList> rows;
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
    QString saveAs;
    QList<QByteArray> chooseSourceFiles(QWidget *, const tOpenDialogTexts &) override { return files; }
    bool chooseFolder(QWidget *, const QString &, QString &f) override
    {
        f = folder;
        return !folder.isEmpty();
    }
    QString chooseListToSave(QWidget *, const QString &, const QString &) override { return saveAs; }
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

TEST_F(CopyMoveTest, MissingSourcesAreListedInListOrderAndNothingIsCopiedOrMoved)
{
    // A file gone and a file that became a folder are both missing, for a
    // copy (which follows links) and a move (which does not) alike.
    const QByteArray target = listWithTarget({{"s/a", "1"}, {"s/b", "2"}, {"s/c", "3"}});
    const QByteArray c = dir.native() + "/s/c";
    ::unlink((dir.native() + "/s/b").constData());
    ::unlink(c.constData());
    ASSERT_EQ(::mkdir(c.constData(), 0700), 0);
    for (int tag : {0, 1}) {
        SCOPED_TRACE(tag);
        g_messages.clear();
        window->CopyMoveClick(tag);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].first, QStringLiteral("Not found source files:\r        b\r        c\r"));
        EXPECT_EQ(g_messages[0].second, mkError);
        EXPECT_TRUE(QDir(QFile::decodeName(target)).isEmpty());
        EXPECT_EQ(window->model()->rowCount(), 3);
        EXPECT_EQ(::access((dir.native() + "/s/a").constData(), F_OK), 0);
    }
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
    {
        // At the question about b, not in the progress window, which is
        // modal from the start; gone before the next job.
        tModalButtonPresser cancel(QStringLiteral("Cancel"), QStringLiteral("Skip"));
        window->CopyMoveClick(1);
    }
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
    tFailureReportReader report;
    tModalButtonPresser skip(QStringLiteral("Skip")); // the job asks about b: the user skips it
    window->CopyMoveClick(1);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(report.heading, QStringLiteral("These files could not be moved:"));
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].mid(0, 2), (QStringList{"b", dir.path() + "/held/"}));
    EXPECT_FALSE(report.rows[0][2].isEmpty());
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
    const tCopyMoveOutcome out = RunCopyMoveJob(window.get(), false, window->model()->store(), QFile::decodeName(target) + "/");
    LangIndex = langIndex;
    EXPECT_EQ(out.doneCount, 1);
    ASSERT_EQ(out.failed.size(), 1u);
    EXPECT_EQ(out.failed[0].Path, a);
    EXPECT_EQ(out.failed[0].Reason, txtFailListedTwice[1]);
    EXPECT_EQ(ReadWholeFile(target + "/a.txt"), "1");
    EXPECT_EQ(QDir(QFile::decodeName(target)).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A stick refuses some names: one in an old encoding (a Russian name in
// CP1251 from an old archive) is told apart from one with a character
// Windows forbids, in the user's language.
TEST_F(CopyMoveTest, NamesAStickRefusesSayWhyInTheUsersLanguage)
{
    QString why;
    auto fs = tMountedFs::mount(tMountedFs::Kind::ExfatFuse, 0, &why);
    ASSERT_TRUE(fs) << why.toStdString();
    const QByteArray oldEncoding = dir.write("s/\xEE\xF2\xF7\xB8\xF2.txt", "1"); // "отчёт" in CP1251
    const QByteArray colon = dir.write("s/a:b.txt", "2");
    const QByteArray plain = dir.write("s/plain.txt", "3");
    load({oldEncoding, colon, plain});
    ASSERT_EQ(window->model()->rowCount(), 3);
    const int langIndex = LangIndex;
    LangIndex = 1;
    const tCopyMoveOutcome out = RunCopyMoveJob(window.get(), false, window->model()->store(), QFile::decodeName(fs->path()) + "/");
    LangIndex = langIndex;
    EXPECT_EQ(out.doneCount, 1);
    ASSERT_EQ(out.failed.size(), 2u);
    std::map<QByteArray, QString> reasons;
    for (const auto &f : out.failed)
        reasons[f.Path] = f.Reason;
    EXPECT_EQ(reasons[oldEncoding], txtFailNameNotUtf8[1]);
    EXPECT_EQ(reasons[colon], txtFailNameRefused[1]);
}

// A job that does not fit the target is refused before it starts, with both
// sizes in the status bar's units, and nothing is written; what counts is
// what the job writes.
TEST_F(CopyMoveTest, JobThatDoesNotFitTheTargetIsRefusedAndWritesNothing)
{
    QString why;
    auto fs = tMountedFs::mount(tMountedFs::Kind::Tmpfs, 1 << 20, &why);
    ASSERT_TRUE(fs) << why.toStdString();
    const QByteArray target = fs->path() + "/t";
    ASSERT_EQ(::mkdir(target.constData(), 0755), 0);
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(target.constData(), &vfs), 0);
    ASSERT_EQ(quint64(vfs.f_bavail) * vfs.f_frsize, 1u << 20);
    // 600 KiB each: 1.17 MB together, beside the 1.00 MB free.
    load({dir.write("s/a", QByteArray(600 << 10, 'a')), dir.write("s/b", QByteArray(600 << 10, 'b'))});
    chooseTarget(target);
    const int langIndex = LangIndex;
    for (int lang : {0, 1}) {
        g_messages.clear();
        LangIndex = lang;
        window->CopyMoveClick(jtCopy);
        LangIndex = langIndex;
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].first, FormatMsg(txtNoRoomOnTarget[lang], {"1.17 MB", "1.00 MB"}));
        EXPECT_EQ(g_messages[0].second, mkError);
    }
    EXPECT_TRUE(QDir(QFile::decodeName(target)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(window->model()->rowCount(), 2);
    EXPECT_FALSE(window->mnUndo->isEnabled());

    // A disk image far larger than the target, with little data in it: the
    // job writes only its data, which the target (keeping holes) takes, so
    // the check does not refuse it for its size.
    const QByteArray image = dir.write("s/disk.img", "boot");
    ASSERT_EQ(::truncate(image.constData(), 256ll << 20), 0);
    struct stat st {};
    ASSERT_EQ(::stat(image.constData(), &st), 0);
    if (st.st_blocks * 512 >= st.st_size)
        GTEST_SKIP() << "the test's folder keeps no holes";
    window->ClearClick();
    load({image});
    chooseTarget(target);
    g_messages.clear();
    window->CopyMoveClick(jtCopy);
    EXPECT_TRUE(g_messages.empty()) << g_messages[0].first.toStdString();
    struct stat copy {};
    ASSERT_EQ(::stat((target + "/disk.img").constData(), &copy), 0);
    EXPECT_EQ(copy.st_size, 256ll << 20);
    EXPECT_LT(copy.st_blocks * 512, 1 << 20);
    QFile made(QFile::decodeName(target + "/disk.img"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.read(4), QByteArray("boot"));
}

// The report window: every failed file with its folder and reason, copied to
// the clipboard and saved as text with the names byte for byte.
TEST_F(CopyMoveTest, FailureReportListsEveryFileAndCopiesAndSavesTheList)
{
    const QByteArray folder = dir.native() + "/s/";
    const std::vector<tFailedFile> files = {
        {folder + "a.txt", QStringLiteral("Permission denied")},
        {folder + "\xff\xfe.bin", QString::fromUtf8(txtFailChangedDuringCopy.s[1])},
    };
    TfrmFailures w(window.get(), QStringLiteral("These files could not be copied:"), files);
    w.show();
    ASSERT_EQ(w.ListView->model()->rowCount(), 2);
    EXPECT_EQ(ReportCell(&w, 0, 0), QStringLiteral("a.txt"));
    EXPECT_EQ(ReportCell(&w, 0, 1), QFile::decodeName(folder));
    EXPECT_EQ(ReportCell(&w, 0, 2), QStringLiteral("Permission denied"));
    EXPECT_EQ(ReportCell(&w, 1, 0), QFile::decodeName("\xff\xfe.bin"));
    EXPECT_EQ(ReportCell(&w, 1, 2), QString::fromUtf8(txtFailChangedDuringCopy.s[1]));
    const QStringList header = {Tr(txtColFileName), Tr(txtColFolder), Tr(txtColReason)};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(w.ListView->model()->headerData(c, Qt::Horizontal).toString(), header[c]);

    const QByteArray text = "These files could not be copied:\n"
                            "a.txt\t" + folder + "\tPermission denied\n"
                            "\xff\xfe.bin\t" + folder + "\t" + txtFailChangedDuringCopy.s[1] + "\n";
    QTest::mouseClick(w.btnCopy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(text));
    dialogs.saveAs = dir.path() + QStringLiteral("/report.txt");
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    EXPECT_EQ(ReadWholeFile(QFile::encodeName(dialogs.saveAs)), text);
    EXPECT_TRUE(g_messages.empty());
}

// Ctrl+Z undoes the last job only: its copies go, a copy changed since stays
// and is listed with the reason; then there is nothing left to undo.
TEST_F(CopyMoveTest, UndoOfACopyRemovesItsUnchangedCopiesAndListsAChangedOne)
{
    const QByteArray first = listWithTarget({{"s/a", "1"}, {"s/b", "2"}, {"s/c", "3"}});
    EXPECT_FALSE(window->mnUndo->isEnabled());
    window->CopyMoveClick(jtCopy);
    const QByteArray target = dir.mkdir("t2");
    chooseTarget(target);
    window->CopyMoveClick(jtCopy);
    ASSERT_TRUE(window->mnUndo->isEnabled());
    dir.write("t2/b", "changed after the job");

    tFailureReportReader report;
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(report.heading, QString::fromUtf8(txtNotUndoneFiles.s[0]));
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0], (QStringList{"b", dir.path() + "/t2/", QString::fromUtf8(txtUndoChanged.s[0])}));
    EXPECT_EQ(QDir(dir.path() + "/t2").entryList(QDir::Files | QDir::Hidden), QStringList{"b"});
    EXPECT_EQ(ReadWholeFile(target + "/b"), "changed after the job");
    // The job before it stays done, and the sources are untouched.
    EXPECT_EQ(QDir(QFile::decodeName(first)).entryList(QDir::Files), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(ReadWholeFile(dir.native() + "/s/b"), "2");
    EXPECT_EQ(window->model()->rowCount(), 3);
    EXPECT_FALSE(window->mnUndo->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(report.seen, 1);
}

// A move from a tmpfs onto the disk is undone through the engine, one job per
// folder the files came from: each file back in its folder (renamed where its
// name was taken since) and in the list again; one changed in the target since
// stays there and is listed.
TEST_F(CopyMoveTest, UndoOfAMoveAcrossFileSystemsBringsTheFilesBack)
{
    QString why;
    auto fs = tMountedFs::mount(tMountedFs::Kind::Tmpfs, 16 << 20, &why);
    ASSERT_TRUE(fs) << why.toStdString();
    const QByteArray one = fs->path() + "/one", two = fs->path() + "/two";
    ASSERT_EQ(::mkdir(one.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(two.constData(), 0755), 0);
    const QByteArray a = one + "/a.txt", b = one + "/b.txt", c = two + "/c.txt";
    for (const auto &[path, data] : {std::pair{a, "A"}, std::pair{b, "B"}, std::pair{c, "C"}}) {
        QFile f(QFile::decodeName(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(data) == 1);
    }
    const QByteArray target = dir.mkdir("t");
    load({a, b, c});
    chooseTarget(target);
    window->CopyMoveClick(jtMove);
    ASSERT_EQ(window->model()->rowCount(), 0);
    ASSERT_FALSE(QFile::exists(QFile::decodeName(a)));
    dir.write("t/c.txt", "changed after the job");
    {
        QFile taken(QFile::decodeName(a)); // a new file took a's old name
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly) && taken.write("new a") == 5);
    }

    tFailureReportReader report;
    window->mnUndo->trigger();
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0], (QStringList{"c.txt", dir.path() + "/t/", QString::fromUtf8(txtUndoChanged.s[0])}));
    EXPECT_EQ(ReadWholeFile(one + "/a (2).txt"), "A");
    EXPECT_EQ(ReadWholeFile(a), "new a");
    EXPECT_EQ(ReadWholeFile(b), "B");
    EXPECT_FALSE(QFile::exists(QFile::decodeName(c)));
    EXPECT_EQ(QDir(QFile::decodeName(target)).entryList(QDir::Files | QDir::Hidden), QStringList{"c.txt"});
    QStringList rows;
    for (const FileRow &r : window->model()->rows())
        rows << r.Caption;
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"a (2).txt", "b.txt"}));
    EXPECT_FALSE(window->mnUndo->isEnabled());
}

// Many copies are removed behind a window that can stop it: whether Cancel
// lands before the last removal or not, every copy is either gone and counted
// or still there and listed as not undone for the cancel, never both or
// neither; those left are undone by the next Undo.
TEST_F(CopyMoveTest, AnUndoStoppedPartWayAccountsForEveryCopy)
{
    constexpr int Files = 2000;
    QList<QByteArray> paths;
    for (int i = 0; i < Files; ++i)
        paths << dir.write("s/f" + QByteArray::number(i), "x");
    const QByteArray target = dir.mkdir("t");
    load(paths);
    chooseTarget(target);
    window->CopyMoveClick(jtCopy);
    ASSERT_EQ(QDir(QFile::decodeName(target)).entryList(QDir::Files).size(), Files);

    tFailureReportReader report;
    {
        tModalButtonPresser cancel(QString::fromUtf8(txtCancel.s[0]));
        window->mnUndoClick();
    }
    QStringList left = QDir(QFile::decodeName(target)).entryList(QDir::Files);
    QStringList listed;
    for (const QStringList &row : report.rows) {
        EXPECT_EQ(row[2], SysErrorText(ECANCELED));
        listed << row[0];
    }
    left.sort();
    listed.sort();
    EXPECT_EQ(listed, left);
    EXPECT_EQ(report.seen, left.isEmpty() ? 0 : 1);
    EXPECT_EQ(window->mnUndo->isEnabled(), !left.isEmpty());

    window->mnUndoClick();
    EXPECT_TRUE(QDir(QFile::decodeName(target)).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(report.seen, left.isEmpty() ? 0 : 1);
    EXPECT_FALSE(window->mnUndo->isEnabled());
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/s")).entryList(QDir::Files).size(), Files); // the originals stay
}

// A cancelled undo of a move, in its checks or in the move back: each file is
// back in its folder or still in the target and listed, and those left are
// moved back by the next Undo.
TEST_F(CopyMoveTest, AnUndoOfAMoveStoppedPartWayLeavesTheRestToUndo)
{
    QString why;
    auto fs = tMountedFs::mount(tMountedFs::Kind::Tmpfs, 32 << 20, &why);
    ASSERT_TRUE(fs) << why.toStdString();
    constexpr int Files = 2000;
    QList<QByteArray> paths;
    for (int folder = 0; folder < 4; ++folder) {
        const QByteArray from = fs->path() + "/d" + QByteArray::number(folder);
        ASSERT_EQ(::mkdir(from.constData(), 0755), 0);
        for (int i = folder; i < Files; i += 4) {
            paths << from + "/f" + QByteArray::number(i);
            QFile f(QFile::decodeName(paths.back()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
        }
    }
    const QByteArray target = dir.mkdir("t");
    load(paths);
    chooseTarget(target);
    window->CopyMoveClick(jtMove);
    ASSERT_EQ(QDir(QFile::decodeName(target)).entryList(QDir::Files).size(), Files);
    auto back = [&] {
        int n = 0;
        for (const QByteArray &p : paths)
            n += QFile::exists(QFile::decodeName(p));
        return n;
    };

    tFailureReportReader report;
    {
        tModalButtonPresser cancel(QString::fromUtf8(txtCancel.s[0]));
        window->mnUndoClick();
    }
    const QStringList left = QDir(QFile::decodeName(target)).entryList(QDir::Files);
    EXPECT_EQ(back() + left.size(), Files);
    EXPECT_EQ(qsizetype(report.rows.size()), left.size());
    EXPECT_EQ(window->mnUndo->isEnabled(), !left.isEmpty());

    window->mnUndoClick();
    EXPECT_EQ(back(), Files);
    EXPECT_TRUE(QDir(QFile::decodeName(target)).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(window->model()->rowCount(), Files);
    EXPECT_FALSE(window->mnUndo->isEnabled());
}

// Files of the same name from two folders are numbered in the target; the
// undo of the move gives each its own name back in its own folder.
TEST_F(CopyMoveTest, UndoOfAMoveGivesEachFileItsNameBack)
{
    const QByteArray a = dir.write("s1/x.txt", "one"), b = dir.write("s2/x.txt", "two");
    const QByteArray target = dir.mkdir("t");
    load({a, b});
    chooseTarget(target);
    window->CopyMoveClick(jtMove);
    ASSERT_EQ(QDir(QFile::decodeName(target)).entryList(QDir::Files, QDir::Name), (QStringList{"x (2).txt", "x.txt"}));

    window->mnUndoClick();
    EXPECT_EQ(ReadWholeFile(a), "one");
    EXPECT_EQ(ReadWholeFile(b), "two");
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/s2")).entryList(QDir::Files), QStringList{"x.txt"});
    EXPECT_TRUE(QDir(QFile::decodeName(target)).entryList(QDir::Files).isEmpty());
    QStringList rows;
    for (const FileRow &r : window->model()->rows())
        rows << r.Caption;
    EXPECT_EQ(rows, (QStringList{"x.txt", "x.txt"}));
}
} // namespace
