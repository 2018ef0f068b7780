// The job's progress window as the user works it: Pause holds the job where
// it is and says so, Resume finishes it.
#include "core/texts/LangTexts.h"
#include "gui/collect/JobRunner.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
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
