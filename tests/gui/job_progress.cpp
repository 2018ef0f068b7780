// The job's progress window as the user works it: Pause holds the job where
// it is and says so, Resume finishes it; a job stuck on a silent target can
// be left by closing the program.
#include "core/texts/LangTexts.h"
#include "gui/collect/JobRunner.h"

#include "support/MountedFs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Small blocks that take a moment each: the job lasts long enough to be paused.
struct SlowCopy : tFileOpSystem {
    std::atomic<int> calls{0};
    ssize_t copyRange(int in, int out, size_t len) override
    {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return tFileOpSystem::copyRange(in, out, std::min<size_t>(len, 16 << 10));
    }
};

QPushButton *ButtonOf(QWidget *w, const QString &caption)
{
    for (auto *b : w->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

bool ShowsText(QWidget *w, const QString &text)
{
    for (auto *l : w->findChildren<QLabel *>())
        if (l->text() == text)
            return true;
    return false;
}

} // namespace

TEST(JobProgressWindow, PauseHoldsTheJobAndSaysSoResumeFinishesIt)
{
    tTempDir dir;
    tFileOpRequest request;
    for (int i = 0; i < 6; ++i)
        request.Sources.push_back(dir.write("s/f" + QByteArray::number(i), QByteArray(512 << 10, char('a' + i))));
    request.Target = dir.mkdir("t");
    auto sys = std::make_shared<SlowCopy>();
    request.System = sys;

    enum { Running, Paused, Resumed } stage = Running;
    int callsWhenPaused = -1, lastCalls = -1;
    bool heldStill = false, saidPaused = false;
    QElapsedTimer pausedAt, stillSince;
    QWidget *pausedWindow = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (stage == Running && sys->calls.load() > 0) {
            if (QPushButton *pause = ButtonOf(w, Tr(txtJobPause))) {
                pause->click();
                stage = Paused;
                pausedAt.start();
                pausedWindow = w;
            }
        } else if (stage == Paused && callsWhenPaused < 0) {
            // The blocks under way end; on a busy machine that may take a
            // while: the count is taken once it has not moved for 300 ms.
            const int now = sys->calls.load();
            if (now != lastCalls) {
                lastCalls = now;
                stillSince.start();
            } else if (stillSince.elapsed() >= 300 || pausedAt.elapsed() >= 5000) {
                callsWhenPaused = now;
                QTimer::singleShot(500, [&] {
                    heldStill = sys->calls.load() == callsWhenPaused;
                    saidPaused = ShowsText(pausedWindow, Tr(txtJobPaused));
                    if (QPushButton *resume = ButtonOf(pausedWindow, Tr(txtJobResume))) {
                        resume->click();
                        stage = Resumed;
                    }
                });
            }
        }
    });
    poll.start(10);
    const tFileOpResult r = RunFileOperationWithProgress(nullptr, request);
    poll.stop();
    EXPECT_EQ(stage, Resumed);
    EXPECT_TRUE(heldStill) << "the job went on while paused";
    EXPECT_TRUE(saidPaused);
    EXPECT_FALSE(r.Aborted);
    EXPECT_EQ(r.count(tFileOpStatus::Done), 6);
    EXPECT_EQ(QDir(QString::fromUtf8(request.Target)).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

// A share that stops answering in the middle of a job (here its FUSE driver
// is stopped): the job waits in a call to it and cannot stop on Cancel.
// After a while the window says so and offers to close the program, which
// ends the process (here replaced, so that the test goes on).
TEST(JobProgressWindow, AJobWhoseTargetNoLongerAnswersOffersToCloseTheProgram)
{
    QString why;
    auto fs = tMountedFs::mount(tMountedFs::Kind::Sshfs, 0, &why);
    ASSERT_TRUE(fs) << why.toStdString();
    ASSERT_NE(fs->daemonPid(), 0);
    tTempDir dir;
    tFileOpRequest request;
    for (int i = 0; i < 3; ++i)
        request.Sources.push_back(dir.write("s/f" + QByteArray::number(i), QByteArray(256 << 10, char('a' + i))));
    request.Target = fs->path();
    request.Operation = tFileOpKind::Move;

    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{fs->daemonPid()};
    ASSERT_EQ(::kill(fs->daemonPid(), SIGSTOP), 0);

    const auto savedWait = JobNoAnswerWait;
    const auto savedQuit = QuitWhileJobHangs;
    JobNoAnswerWait = std::chrono::milliseconds(300);
    bool quitAsked = false;
    QuitWhileJobHangs = [&] {
        quitAsked = true;
        ::kill(fs->daemonPid(), SIGCONT); // the test goes on: the job may end now
    };
    bool cancelled = false, saidSo = false, quitBeforeCancel = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        QPushButton *quit = ButtonOf(w, Tr(txtJobCloseProgram));
        if (!cancelled) {
            quitBeforeCancel = quit && quit->isVisible();
            if (QPushButton *cancel = ButtonOf(w, Tr(txtCancel))) {
                cancel->click();
                cancelled = true;
            }
        } else if (!quitAsked && quit && quit->isVisible()) {
            saidSo = ShowsText(w, Tr(txtJobNoAnswer));
            quit->click();
        }
    });
    poll.start(10);
    const tFileOpResult r = RunFileOperationWithProgress(nullptr, request);
    poll.stop();
    JobNoAnswerWait = savedWait;
    QuitWhileJobHangs = savedQuit;

    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(quitBeforeCancel) << "offered to close before anything was cancelled";
    EXPECT_TRUE(saidSo);
    EXPECT_TRUE(quitAsked);
    EXPECT_TRUE(r.Aborted);
    // Nothing was lost meanwhile: each source is either still there or moved whole.
    for (size_t i = 0; i < request.Sources.size(); ++i) {
        const QByteArray data(256 << 10, char('a' + int(i)));
        if (r.Files[i].Status == tFileOpStatus::Done)
            EXPECT_EQ(ReadWholeFile(r.Files[i].FinalPath), data);
        else
            EXPECT_EQ(ReadWholeFile(request.Sources[i]), data);
    }
}
