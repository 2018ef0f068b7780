// Verified copies: every copy is read back from the disk and compared with
// what was read from its source. No real file system corrupts data on
// demand, so a copy is damaged through the engine's seam at the moment its
// cached pages are dropped, between the copy and its reading back.
#include "fileops/FileOperation.h"
#include "FileOpSupport.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fotest;

namespace {

// Flips one byte of the copy of the given size, once, on the disk.
struct CorruptOnReadBack : tFileOpSystem {
    qint64 size;
    std::atomic<int> dropped{0};
    std::atomic<bool> done{false};
    explicit CorruptOnReadBack(qint64 s) : size(s) {}
    int fadvise(int fd, off_t off, off_t len, int advice) override
    {
        struct stat st {};
        if (advice == POSIX_FADV_DONTNEED && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            ++dropped;
            if (st.st_size == size && !done.exchange(true)) {
                const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
                const int rw = ::open(path.constData(), O_RDWR | O_CLOEXEC);
                char c = 0;
                if (rw >= 0 && ::pread(rw, &c, 1, size / 2) == 1) {
                    c = char(~c);
                    (void)::pwrite(rw, &c, 1, size / 2);
                    ::fdatasync(rw);
                }
                if (rw >= 0)
                    ::close(rw);
            }
        }
        return tFileOpSystem::fadvise(fd, off, len, advice);
    }
};

} // namespace

// Small (hidden) and large (unnamed) copies and a sparse one, copied and
// moved to another file system: the damaged copy is never published, its
// moved source is kept, the user is asked about it alone; Retry copies it
// again; every other file arrives whole, its holes kept.
TEST(FileOpVerify, ACopyDamagedBeforeItIsReadBackFailsAndIsNeverPublished)
{
    struct Case { tFileOpKind kind; tFileOpDecision answer; };
    for (const Case &c : {Case{tFileOpKind::Copy, tFileOpDecision::Skip}, Case{tFileOpKind::Move, tFileOpDecision::Skip},
                          Case{tFileOpKind::Copy, tFileOpDecision::Retry}}) {
        SCOPED_TRACE(testing::Message() << (c.kind == tFileOpKind::Copy ? "copy" : "move") << ", answer " << int(c.answer));
        QTemporaryDir tmp;
        const QByteArray root = tmp.path().toUtf8();
        makeDir(root + "/s");
        const qint64 sizes[] = {100, 3 << 20, 70001, 5 << 20, 0};
        constexpr int Damaged = 2;
        std::vector<QByteArray> sources;
        for (size_t i = 0; i < std::size(sizes); ++i) {
            sources.push_back(root + "/s/f" + QByteArray::number(int(i)));
            ASSERT_TRUE(writeFile(sources.back(), content(unsigned(i), sizes[i])));
        }
        const QByteArray sparse = root + "/s/sparse";
        ASSERT_TRUE(writeFile(sparse, "start"));
        {
            const int fd = ::open(sparse.constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_EQ(::pwrite(fd, "end", 3, 40 << 20), 3);
            ::close(fd);
        }
        sources.push_back(sparse);
        const std::vector<QByteArray> data = [&] {
            std::vector<QByteArray> d;
            for (const QByteArray &p : sources)
                d.push_back(readFile(p));
            return d;
        }();

        SmallFs fs("64m");
        if (!fs.mounted)
            GTEST_SKIP() << fs.why;
        const QByteArray to = c.kind == tFileOpKind::Copy ? makeDir(root + "/target") : fs.path;
        auto sys = std::make_shared<CorruptOnReadBack>(sizes[Damaged]);
        tFileOpRequest req;
        req.Operation = c.kind;
        req.Sources = sources;
        req.Target = to;
        req.Verify = true;
        req.System = sys;
        FileOperationJob job(req);
        std::vector<tFileOpError> asked;
        job.setDecisionHandler([&](const tFileOpError &e) {
            asked.push_back(e);
            return c.answer;
        });
        const tFileOpResult r = job.run();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Index, Damaged);
        EXPECT_EQ(asked[0].Step, tFileOpStep::Verify);
        EXPECT_FALSE(asked[0].Reason.isEmpty());
        EXPECT_GE(sys->dropped.load(), int(sources.size())); // every copy was read back
        const bool retried = c.answer == tFileOpDecision::Retry;
        for (size_t i = 0; i < sources.size(); ++i) {
            const bool lost = int(i) == Damaged && !retried;
            EXPECT_EQ(r.Files[i].Status, lost ? tFileOpStatus::Failed : tFileOpStatus::Done) << i;
            EXPECT_EQ(exists(sources[i]), lost || c.kind == tFileOpKind::Copy) << i;
            if (!lost) {
                EXPECT_TRUE(readFile(r.Files[i].FinalPath) == data[i]) << i;
            }
        }
        if (!retried) {
            EXPECT_EQ(r.Files[Damaged].Step, tFileOpStep::Verify);
            EXPECT_TRUE(readFile(sources[Damaged]) == data[Damaged]);
        }
        EXPECT_EQ(listDir(to).size(), retried ? sources.size() : sources.size() - 1); // nothing hidden left
        struct stat st {};
        ASSERT_EQ(::stat((to + "/sparse").constData(), &st), 0);
        EXPECT_LT(qint64(st.st_blocks) * 512, 1 << 20); // the holes stayed holes
    }
}
