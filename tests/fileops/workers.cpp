// The engine's copy workers against its naming thread: whatever the workers
// do and in whatever order they finish, the job must end as a job done file
// by file would, and a cancel, a pause or one failed file must leave the
// target and the sources as the list order says.
#include "fileops/FileOperation.h"
#include "FileOpSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/stat.h>
#include <thread>

using namespace fotest;

namespace {

constexpr int Many = 8; // workers in the tests: more than the machine's cores

// Files that collide by name across folders, small ones (hidden copies) and
// large ones (unnamed copies), as lists come.
struct Sources {
    QTemporaryDir tmp;
    QByteArray root = tmp.path().toUtf8();
    std::vector<QByteArray> paths;
    std::vector<QByteArray> data;
    explicit Sources(int count, int folders = 3)
    {
        for (int i = 0; i < count; ++i) {
            const bool same = i % 4 == 0; // one of these in each folder of its own
            const QByteArray folder = makeDir(root + (same ? "/s" + QByteArray::number(i) : "/d" + QByteArray::number(i % folders)));
            const QByteArray name = (same ? QByteArray("same") : "f" + QByteArray::number(i)) + ".dat";
            const qint64 size = i % 7 == 3 ? (1 << 20) + 4096 * i : 100 + 997 * i;
            data.push_back(content(unsigned(i), size));
            paths.push_back(folder + "/" + name);
            EXPECT_TRUE(writeFile(paths.back(), data.back()));
        }
    }
};

// The name a copy must get in an empty target when the files before it are
// all done: its own, numbered after the earlier files of the same name.
QByteArray expectedName(const std::vector<QByteArray> &paths, int i)
{
    auto base = [](const QByteArray &p) { return p.mid(p.lastIndexOf('/') + 1); };
    int before = 0;
    for (int k = 0; k < i; ++k)
        before += base(paths[k]) == base(paths[i]);
    return CollisionName(base(paths[i]), before + 1);
}

// Runs something before every call on the data path, from whichever worker
// makes it; what it returns, when not 0, is the call's error.
struct OnDataCall : tFileOpSystem {
    std::function<int(int call, int in)> before;
    std::atomic<int> calls{0};
    ssize_t copyRange(int in, int out, size_t len) override
    {
        if (const int e = before(++calls, in)) {
            errno = e;
            return -1;
        }
        return tFileOpSystem::copyRange(in, out, len);
    }
    ssize_t write(int fd, const void *b, size_t n) override
    {
        if (const int e = before(++calls, -1)) {
            errno = e;
            return -1;
        }
        return tFileOpSystem::write(fd, b, n);
    }
};

// The files done are a start of the list, each under the name a job done
// file by file would give it and holding its source's data; nothing else
// is in the target; what was not done is untouched at its source.
void expectCutInListOrder(const tFileOpResult &r, const Sources &s, const QByteArray &target, tFileOpKind kind)
{
    const int n = int(s.paths.size());
    int done = 0;
    while (done < n && r.Files[done].Status == tFileOpStatus::Done)
        ++done;
    std::vector<QByteArray> want;
    for (int i = 0; i < n; ++i) {
        if (i >= done) {
            EXPECT_EQ(r.Files[i].Status, tFileOpStatus::NotDone) << i;
            EXPECT_TRUE(readFile(s.paths[i]) == s.data[i]) << "source " << i;
            continue;
        }
        const QByteArray name = expectedName(s.paths, i);
        EXPECT_EQ(r.Files[i].FinalPath, target + "/" + name) << i;
        EXPECT_TRUE(readFile(target + "/" + name) == s.data[i]) << name.constData();
        EXPECT_EQ(exists(s.paths[i]), kind == tFileOpKind::Copy) << i;
        want.push_back(name);
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(listDir(target), want); // no temporary, no job folder, no partial copy
}

tFileOpRequest request(tFileOpKind kind, const std::vector<QByteArray> &sources, const QByteArray &target, int threads,
                       std::shared_ptr<tFileOpSystem> sys = {})
{
    tFileOpRequest r;
    r.Operation = kind;
    r.Sources = sources;
    r.Target = target;
    r.Threads = threads;
    r.System = std::move(sys);
    return r;
}

} // namespace

// One worker or many: the same names, the same failures, the same answers
// asked for, in list order; files already in the target, a file listed
// twice, a missing one and a folder among them.
TEST(FileOpWorkers, ManyWorkersEndAsOneDoes)
{
    Sources s(60);
    std::vector<QByteArray> list = s.paths;
    list.insert(list.begin() + 10, s.paths[3]);                // listed twice
    list.insert(list.begin() + 20, s.root + "/d0/missing.dat"); // gone before the job
    list.insert(list.begin() + 30, s.root + "/d1");             // a folder
    std::map<int, tFileOpResult> results;
    std::map<int, std::vector<int>> asked;
    for (int threads : {1, Many}) {
        const QByteArray to = makeDir(s.root + "/t" + QByteArray::number(threads));
        ASSERT_TRUE(writeFile(to + "/same.dat", "resident"));
        FileOperationJob job(request(tFileOpKind::Copy, list, to, threads));
        job.setDecisionHandler([&, threads](const tFileOpError &e) {
            asked[threads].push_back(e.Index);
            return tFileOpDecision::Skip;
        });
        results[threads] = job.run();
        EXPECT_EQ(readFile(to + "/same.dat"), "resident");
    }
    const tFileOpResult &one = results[1], &many = results[Many];
    EXPECT_EQ(asked[1], (std::vector<int>{20, 30}));
    EXPECT_EQ(asked[Many], asked[1]);
    ASSERT_EQ(one.Files.size(), many.Files.size());
    for (size_t i = 0; i < one.Files.size(); ++i) {
        EXPECT_EQ(many.Files[i].Status, one.Files[i].Status) << i;
        EXPECT_EQ(many.Files[i].Step, one.Files[i].Step) << i;
        const QByteArray a = one.Files[i].FinalPath, b = many.Files[i].FinalPath;
        EXPECT_EQ(b.mid(b.lastIndexOf('/')), a.mid(a.lastIndexOf('/'))) << i;
        if (many.Files[i].Status == tFileOpStatus::Done) {
            EXPECT_TRUE(readFile(b) == readFile(list[i])) << i;
        }
    }
    EXPECT_EQ(many.count(tFileOpStatus::Done), 60);
    EXPECT_EQ(listDir(s.root + "/t" + QByteArray::number(Many)).size(), 61u);
}

// A cancel at any moment, while workers copy files far ahead of the one
// being named: the files done are a start of the list, and nothing half
// copied or copied ahead stays in the target. For a move to another file
// system the sources of exactly those files are gone.
TEST(FileOpWorkers, CancelAtAnyMomentCutsTheListInOrder)
{
    for (tFileOpKind kind : {tFileOpKind::Copy, tFileOpKind::Move}) {
        for (int at : {1, 4, 13, 29, 47}) {
            SCOPED_TRACE(testing::Message() << (kind == tFileOpKind::Copy ? "copy" : "move") << ", cancel at data call " << at);
            Sources s(48);
            SmallFs fs("64m"); // a move copies only across file systems
            if (kind == tFileOpKind::Move && !fs.mounted)
                GTEST_SKIP() << fs.why;
            const QByteArray to = kind == tFileOpKind::Copy ? makeDir(s.root + "/target") : fs.path;
            auto sys = std::make_shared<OnDataCall>();
            FileOperationJob job(request(kind, s.paths, to, Many, sys));
            sys->before = [&job, at](int call, int) {
                if (call == at)
                    job.cancel();
                return 0;
            };
            const tFileOpResult r = job.run();
            EXPECT_TRUE(r.Aborted);
            expectCutInListOrder(r, s, to, kind);
        }
    }
}

// A cancel while the job still looks at the files, before its checks: the
// files it had no look at yet are not missing, so the checks are not asked,
// and the job ends as cancelled with nothing done.
TEST(FileOpWorkers, CancelBeforeTheChecksEndsTheJobUnchecked)
{
    Sources s(48);
    const QByteArray to = makeDir(s.root + "/target");
    tFileOpRequest req = request(tFileOpKind::Copy, s.paths, to, Many);
    int asked = 0;
    req.Check = [&](const std::vector<struct stat> &, const std::vector<char> &) {
        ++asked;
        return true;
    };
    FileOperationJob job(req);
    job.setProgressHandler([&job](const tFileOpProgress &p) {
        if (p.Phase == tFileOpPhase::Scanning)
            job.cancel();
    });
    const tFileOpResult r = job.run();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(r.Aborted);
    EXPECT_FALSE(r.Refused);
    EXPECT_EQ(r.count(tFileOpStatus::Done), 0);
    EXPECT_TRUE(listDir(to).empty());
}

// One file fails in one worker while the others copy on: the user is asked
// about that file alone, in its turn, and the answer holds for it as with one
// thread: skipped, tried again, or the end of the job.
TEST(FileOpWorkers, AFailureInOneWorkerIsAskedInItsTurn)
{
    constexpr int Bad = 13;
    for (tFileOpDecision answer : {tFileOpDecision::Skip, tFileOpDecision::Retry, tFileOpDecision::Cancel}) {
        SCOPED_TRACE(int(answer));
        Sources s(40);
        const QByteArray to = makeDir(s.root + "/target");
        struct stat bad {};
        ASSERT_EQ(::stat(s.paths[Bad].constData(), &bad), 0);
        // The bad file's reads fail until the user answers (a stick put back).
        std::atomic<bool> broken{true};
        auto sys = std::make_shared<OnDataCall>();
        sys->before = [&](int, int in) {
            struct stat st {};
            return broken.load() && in >= 0 && ::fstat(in, &st) == 0 && st.st_ino == bad.st_ino ? EIO : 0;
        };
        FileOperationJob job(request(tFileOpKind::Copy, s.paths, to, Many, sys));
        std::vector<int> asked;
        job.setDecisionHandler([&](const tFileOpError &e) {
            asked.push_back(e.Index);
            EXPECT_EQ(e.Error, EIO);
            EXPECT_EQ(e.Step, tFileOpStep::CopyData);
            broken.store(false);
            return answer;
        });
        const tFileOpResult r = job.run();
        EXPECT_EQ(asked, std::vector<int>{Bad});
        if (answer == tFileOpDecision::Cancel) {
            EXPECT_TRUE(r.Aborted);
            EXPECT_EQ(r.Files[Bad].Status, tFileOpStatus::Failed);
            for (int i = 0; i < Bad; ++i)
                EXPECT_EQ(r.Files[i].Status, tFileOpStatus::Done) << i;
            for (int i = Bad + 1; i < 40; ++i)
                EXPECT_EQ(r.Files[i].Status, tFileOpStatus::NotDone) << i;
            EXPECT_EQ(listDir(to).size(), size_t(Bad));
            continue;
        }
        EXPECT_FALSE(r.Aborted);
        const bool retried = answer == tFileOpDecision::Retry;
        EXPECT_EQ(r.Files[Bad].Status, retried ? tFileOpStatus::Done : tFileOpStatus::Failed);
        EXPECT_EQ(r.count(tFileOpStatus::Done), retried ? 40 : 39);
        EXPECT_EQ(listDir(to).size(), retried ? 40u : 39u);
        for (int i = 0; i < 40; ++i)
            if (r.Files[i].Status == tFileOpStatus::Done) {
                EXPECT_EQ(r.Files[i].FinalPath, to + "/" + expectedName(s.paths, i)) << i;
            }
    }
}

namespace {

// Small blocks that take a moment each, so that a job of a few megabytes
// lasts long enough to be paused in the middle.
struct SlowData : OnDataCall {
    SlowData()
    {
        before = [](int, int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        };
    }
    ssize_t copyRange(int in, int out, size_t len) override { return OnDataCall::copyRange(in, out, std::min<size_t>(len, 4 << 10)); }
};

// Waits until the condition holds, at most a few seconds.
bool eventually(const std::function<bool()> &condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

} // namespace

// A paused job stays where it is: no block copied, no name given, no byte
// counted, however long the pause; resume finishes it; a cancel while paused
// ends it, cut in list order.
TEST(FileOpWorkers, PauseHoldsTheWorkersResumeFinishesCancelEnds)
{
    for (bool cancelWhilePaused : {false, true}) {
        SCOPED_TRACE(cancelWhilePaused ? "cancel while paused" : "resume");
        Sources s(24);
        const QByteArray to = makeDir(s.root + "/target");
        auto sys = std::make_shared<SlowData>();
        tFileOpRequest req = request(tFileOpKind::Copy, s.paths, to, Many, sys);
        FileOperationJob job(req);
        std::atomic<qint64> bytes{0};
        job.setProgressHandler([&](const tFileOpProgress &p) { bytes.store(p.BytesDone); });
        job.start();
        ASSERT_TRUE(eventually([&] { return bytes.load() > 0 || !job.isRunning(); }));
        job.pause();
        EXPECT_TRUE(job.isPaused());
        ASSERT_TRUE(job.isRunning()) << "the job ended before it could be paused";
        // The blocks under way end and are reported; on a busy machine that
        // may take a while, so wait until nothing moves for 300 ms.
        int calls = -1;
        qint64 counted = -1;
        std::vector<QByteArray> names;
        for (int tries = 0; tries < 20; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (sys->calls.load() == calls && bytes.load() == counted && listDir(to) == names)
                break;
            calls = sys->calls.load();
            counted = bytes.load();
            names = listDir(to);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(sys->calls.load(), calls);
        EXPECT_EQ(bytes.load(), counted);
        EXPECT_EQ(listDir(to), names);
        EXPECT_TRUE(job.isRunning());
        if (cancelWhilePaused)
            job.cancel();
        else
            job.resume();
        ASSERT_TRUE(eventually([&] { return !job.isRunning(); })) << "the job did not end";
        job.wait();
        const tFileOpResult r = job.result();
        EXPECT_EQ(r.Aborted, cancelWhilePaused);
        if (!cancelWhilePaused) {
            EXPECT_EQ(r.count(tFileOpStatus::Done), 24);
        }
        expectCutInListOrder(r, s, to, tFileOpKind::Copy);
    }
}

// A job started in the background gives way to the window that shows it:
// its own thread and every copy worker run nicer than the thread that
// started it; a job run on the caller's thread keeps the caller's priority.
// Paused while the user is asked about a failed copy, resumed a moment
// later: the worker, which was told of the answer during the pause and went
// back to sleep, takes the next file after the resume, and the job ends.
TEST(FileOpWorkers, AResumeAfterAPauseDuringAQuestionGoesOn)
{
    Sources s(6);
    const QByteArray to = makeDir(s.root + "/target");
    struct stat first {};
    ASSERT_EQ(::stat(s.paths[0].constData(), &first), 0);
    auto sys = std::make_shared<OnDataCall>();
    sys->before = [&](int, int in) {
        struct stat st {};
        return in >= 0 && ::fstat(in, &st) == 0 && st.st_ino == first.st_ino ? EIO : 0;
    };
    FileOperationJob job(request(tFileOpKind::Copy, s.paths, to, 1, sys));
    std::thread resumer;
    job.setDecisionHandler([&](const tFileOpError &e) {
        EXPECT_EQ(e.Index, 0);
        job.pause();
        resumer = std::thread([&job] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            job.resume();
        });
        return tFileOpDecision::Skip;
    });
    job.start();
    const bool ended = eventually([&] { return !job.isRunning(); });
    if (resumer.joinable())
        resumer.join();
    if (!ended) { // a job that waits for ever cannot even be cancelled
        ADD_FAILURE() << "the job did not go on after the resume";
        std::_Exit(1);
    }
    job.wait();
    const tFileOpResult r = job.result();
    EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Failed);
    EXPECT_EQ(r.count(tFileOpStatus::Done), 5);
}

TEST(FileOpWorkers, ABackgroundJobRunsNicerThanItsWindow)
{
    Sources s(16);
    const QByteArray to = makeDir(s.root + "/target");
    auto sys = std::make_shared<OnDataCall>();
    std::mutex lock;
    std::set<int> workerNice;
    sys->before = [&](int, int) {
        std::lock_guard<std::mutex> g(lock);
        workerNice.insert(::getpriority(PRIO_PROCESS, ::gettid()));
        return 0;
    };
    const int mine = ::getpriority(PRIO_PROCESS, ::gettid());
    FileOperationJob job(request(tFileOpKind::Copy, s.paths, to, Many, sys));
    std::atomic<int> jobNice{mine};
    job.setProgressHandler([&](const tFileOpProgress &) { jobNice.store(::getpriority(PRIO_PROCESS, ::gettid())); });
    job.start();
    ASSERT_TRUE(eventually([&] { return !job.isRunning(); }));
    job.wait();
    EXPECT_EQ(job.result().count(tFileOpStatus::Done), 16);
    EXPECT_GT(jobNice.load(), mine);
    ASSERT_FALSE(workerNice.empty());
    EXPECT_GT(*workerNice.begin(), mine);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, ::gettid()), mine);

    workerNice.clear();
    FileOperationJob here(request(tFileOpKind::Copy, s.paths, makeDir(s.root + "/here"), Many, sys));
    EXPECT_EQ(here.run().count(tFileOpStatus::Done), 16);
    EXPECT_EQ(workerNice, std::set<int>{mine});
}

// A window hands the job its list to build and its outcome to sort: both run
// on the job's thread, the list in place of Sources (here with a name for
// every copy, numbered where taken), the finish before finished() and with
// the whole result, and what it leaves is the result.
TEST(FileOpWorkers, TheListIsMadeAndTheResultFinishedOnTheJobsThread)
{
    Sources s(8);
    const QByteArray to = makeDir(s.root + "/target");
    tFileOpRequest req = request(tFileOpKind::Copy, {}, to, Many);
    const std::thread::id window = std::this_thread::get_id();
    std::thread::id madeOn, finishedOn;
    req.MakeList = [&](std::vector<QByteArray> &sources, std::vector<QByteArray> &names) {
        madeOn = std::this_thread::get_id();
        sources = s.paths;
        names.assign(sources.size(), "copy.txt");
    };
    int doneSeen = -1;
    req.Finish = [&](tFileOpResult &r) {
        finishedOn = std::this_thread::get_id();
        doneSeen = r.count(tFileOpStatus::Done);
        r.Files.resize(1);
    };
    FileOperationJob job(std::move(req));
    std::atomic<bool> finishedFirst{false};
    QObject::connect(&job, &FileOperationJob::finished, [&] { finishedFirst.store(doneSeen == 8); });
    job.start();
    ASSERT_TRUE(eventually([&] { return !job.isRunning(); }));
    job.wait();
    EXPECT_NE(madeOn, window);
    EXPECT_EQ(finishedOn, madeOn);
    EXPECT_TRUE(finishedFirst.load());
    QStringList want{"copy.txt"};
    for (int n = 2; n <= 8; ++n)
        want << QStringLiteral("copy (%1).txt").arg(n);
    want.sort();
    EXPECT_EQ(QDir(QString::fromUtf8(to)).entryList(QDir::Files, QDir::Name), want);
    const tFileOpResult r = job.takeResult();
    ASSERT_EQ(r.Files.size(), 1u);
    EXPECT_EQ(r.Files[0].Source, s.paths[0]);
    EXPECT_TRUE(job.result().Files.empty());
}
