// The copy/move engine on real files in temporary folders.
#include "fileops/FileOperation.h"
#include "fileops/TempNames.h"
#include "FileOpSupport.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace fotest;

namespace {

struct Fixture : ::testing::Test {
    // Owns the per-test temporary folder; it and everything under it go away when the fixture is
    // destroyed, so tests leave no files behind.
    QTemporaryDir tmp;
    // Byte path of the temporary folder. Every source folder and the default target are built
    // under it.
    QByteArray root;
    // Default target folder, created empty in SetUp. Tests that need a fresh target per round make
    // their own instead.
    QByteArray target;
    void SetUp() override
    {
        // Without a valid temporary folder, root would be empty and every path would point at the
        // file system root, so the test stops here.
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path().toUtf8();
        target = makeDir(root + "/target");
    }
    // Writes one source file at root/folder/name and returns its full path, creating the folder on
    // first use.
    QByteArray src(const QByteArray &folder, const QByteArray &name, const QByteArray &data)
    {
        // makeDir ignores an existing folder, so many files can share one folder by calling src
        // repeatedly.
        makeDir(root + "/" + folder);
        const QByteArray p = root + "/" + folder + "/" + name;
        // EXPECT rather than ASSERT, because a function returning a value cannot use ASSERT; a
        // failed write still marks the test failed.
        EXPECT_TRUE(writeFile(p, data));
        return p;
    }
    // Thin forward to runJob, so tests in the fixture can write run(...) the same way with or
    // without a decision handler or an injected system.
    static tFileOpResult run(tFileOpKind kind, std::vector<QByteArray> sources, const QByteArray &to,
                             FileOperationJob::DecisionHandler decide = {},
                             std::shared_ptr<tFileOpSystem> sys = {})
    {
        return runJob(kind, std::move(sources), to, std::move(decide), std::move(sys));
    }
};

// A write path that runs out of space after a number of bytes.
struct NoSpaceAfter : tFileOpSystem {
    // Bytes still allowed to be written. Atomic because the job may write from more than one
    // worker thread.
    std::atomic<qint64> left;
    explicit NoSpaceAfter(qint64 bytes) : left(bytes) {}
    // Reports that cloning is unsupported, so the job cannot share extents and must copy data.
    int clone(int, int) override { errno = EOPNOTSUPP; return -1; }
    ssize_t copyRange(int, int, size_t) override { errno = EXDEV; return -1; } // force the write path
    // Passes writes through until the budget runs out, then fails every later write with ENOSPC.
    ssize_t write(int fd, const void *b, size_t n) override
    {
        if (left <= 0) {
            errno = ENOSPC;
            return -1;
        }
        // Caps each write at the remaining budget. A write that straddles the limit comes back
        // short, and the next call then fails. For example, with 7 bytes left a 64 KiB write
        // returns 7, and the following write gets ENOSPC.
        const ssize_t w = tFileOpSystem::write(fd, b, size_t(std::min<qint64>(qint64(n), left.load())));
        if (w > 0)
            left -= w;
        return w;
    }
};

} // namespace

// The numbering keeps the extension, including the known double ones, and keeps names within the
// usual 255-byte limit.
TEST(FileOpNames, CollisionNameKeepsExtensionAndFitsIn255Bytes)
{
    struct Case { QByteArray name; int n; QByteArray want; };
    // 125 two-byte letters plus "abc" make 253 bytes; with ".gz" the name is 256 bytes, already
    // over the limit. The expected result keeps 124 letters, 248 bytes, plus " (2).gz", 7 bytes,
    // for exactly 255.
    const QByteArray utf8Stem = QString(QStringLiteral("ж")).repeated(125).toUtf8() + "abc"; // 253 bytes
    // n = 1 returns the name unchanged, and n >= 2 inserts " (n)" before the extension. The 251-x
    // case is 255 bytes long, so adding " (2)" forces the stem down by 4 bytes to 247. In the "a."
    // case the 253-byte extension cannot be kept, so the whole 254-byte name is treated as the
    // stem and cut to 251 bytes.
    const Case cases[] = {
        {"report.txt", 1, "report.txt"},
        {"report.txt", 2, "report (2).txt"},
        {"report.txt", 13, "report (13).txt"},
        {"backup.tar.gz", 2, "backup (2).tar.gz"},
        {"backup.TAR.XZ", 3, "backup (3).TAR.XZ"},
        {"photo.jpeg.gz", 2, "photo.jpeg (2).gz"},  // not a known inner extension
        {"a.b.c", 2, "a.b (2).c"},
        {".bashrc", 2, ".bashrc (2)"},               // a leading dot is not an extension
        {".config.tar.gz", 2, ".config (2).tar.gz"},
        {"Makefile", 2, "Makefile (2)"},
        {"ends.", 2, "ends. (2)"},
        {"-rf", 2, "-rf (2)"},
        {QByteArray(251, 'x') + ".txt", 2, QByteArray(247, 'x') + " (2).txt"},
        {"a." + QByteArray(252, 'e'), 2, "a." + QByteArray(249, 'e') + " (2)"}, // extension too long to keep
        {utf8Stem + ".gz", 2, QString(QStringLiteral("ж")).repeated(124).toUtf8() + " (2).gz"},
    };
    for (const auto &c : cases) {
        const QByteArray got = CollisionName(c.name, c.n);
        EXPECT_EQ(got, c.want) << c.name.constData();
        // Checked for every case, not only the long ones, so any numbering that grows a name past
        // 255 bytes fails here.
        EXPECT_LE(got.size(), 255);
    }
    EXPECT_EQ(NameExtension("backup.tar.gz"), ".tar.gz");
    EXPECT_EQ(NameExtension("x.gz"), ".gz");
    // A name that is only a leading dot plus text has no extension, matching the ".bashrc (2)"
    // case above.
    EXPECT_EQ(NameExtension(".profile"), "");
}

// The comparison resolves both paths to the folders they name where they exist, and falls back to
// comparing the exact text where they do not.
TEST_F(Fixture, SameDirectoryComparesTheRealFolderAndExactNames)
{
    // Two folders whose names differ only in letter case both exist, so on a case-sensitive file
    // system they are separate folders.
    const QByteArray a = makeDir(root + "/A");
    makeDir(root + "/a");
    // alias is an absolute symbolic link to A, used to show that a link and its target count as
    // the same folder.
    ASSERT_EQ(::symlink(a.constData(), (root + "/alias").constData()), 0);
    struct Case { QByteArray x, y; bool same; const char *why; };
    const Case cases[] = {
        {a, root + "/a", false, "letter case differs: another folder here"},
        {root + "/alias", a, true, "a symbolic link to the folder"},
        {root + "/alias/", a + "/", true, "the link with trailing slashes"},
        {a + "/", a, true, "a trailing slash"},
        {a + "//", a, true, "two trailing slashes"},
        {root + "/A/../A", a, true, "a dot-dot detour"},
        {root + "/missing", root + "/missing/", true, "a missing folder: the same text"},
        {root + "/missing", a, false, "a missing folder against a real one"},
        {root + "/missing", root + "/other missing", false, "two missing folders"},
        {a, "", false, "an empty path"},
    };
    // Each case is run both ways round, because the comparison must be symmetric.
    for (const Case &c : cases) {
        EXPECT_EQ(SameDirectory(c.x, c.y), c.same) << c.why;
        EXPECT_EQ(SameDirectory(c.y, c.x), c.same) << c.why << " (swapped)";
    }
}

// Each source named like an existing target file gets the next free number, and that number keeps
// rising across sources.
TEST_F(Fixture, CopyNeverOverwritesAndNumbersEachCollision)
{
    const QByteArray existing = "already in the target";
    // A resident same.txt forces the first incoming same.txt to become "same (2).txt".
    ASSERT_TRUE(writeFile(target + "/same.txt", existing));
    std::vector<QByteArray> sources = {
        src("one", "same.txt", "first"), src("two", "same.txt", "second"), src("three", "same.txt", "third"),
        src("one", "pack.tar.gz", "p1"), src("two", "pack.tar.gz", "p2"),
    };
    // Unusual permissions on the first source, to check that the copy keeps them.
    ASSERT_EQ(::chmod(sources[0].constData(), 0640), 0);
    // In utimensat order, the first entry is the access time and the second the modification time.
    // The test later checks the modification time down to the nanosecond.
    const struct timespec old[2] = {{1000000000, 0}, {1234567890, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, sources[0].constData(), old, 0), 0);

    const tFileOpResult r = run(tFileOpKind::Copy, sources, target);
    EXPECT_FALSE(r.Aborted);
    ASSERT_EQ(r.count(tFileOpStatus::Done), 5);
    EXPECT_EQ(readFile(target + "/same.txt"), existing);
    // FinalPath reports the numbered name actually written, not the source's name.
    EXPECT_EQ(r.Files[0].FinalPath, target + "/same (2).txt");
    EXPECT_EQ(readFile(target + "/same (2).txt"), "first");
    // The numbers follow list order: "one" takes (2), "two" takes (3) and "three" takes (4).
    EXPECT_EQ(readFile(target + "/same (3).txt"), "second");
    EXPECT_EQ(readFile(target + "/same (4).txt"), "third");
    EXPECT_EQ(readFile(target + "/pack.tar.gz"), "p1");
    EXPECT_EQ(readFile(target + "/pack (2).tar.gz"), "p2");
    // Six entries: the resident same.txt, three numbered copies and two pack files. Any leftover
    // temporary file would make seven.
    EXPECT_EQ(listDir(target).size(), 6u); // no temporary left behind
    for (const auto &s : sources)
        EXPECT_TRUE(exists(s)); // a copy keeps its sources

    struct stat st {};
    ASSERT_EQ(::stat((target + "/same (2).txt").constData(), &st), 0);
    // Only the permission bits are compared, which leaves out the file-type bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
}

// Names that are not UTF-8, that contain a newline, that look like an option, or that are 255
// bytes long still travel byte for byte, and each still gets a numbered twin.
TEST_F(Fixture, OddNamesSurviveCopyAndMove)
{
    const QByteArray names[] = {
        QByteArray("bad\xff\xfe name.bin"), // not UTF-8
        QByteArray("line\nbreak.txt"),
        QByteArray("-rf"),
        QByteArray(251, 'L') + ".dat", // 255 bytes
    };
    for (tFileOpKind kind : {tFileOpKind::Copy, tFileOpKind::Move}) {
        SCOPED_TRACE(kind == tFileOpKind::Copy ? "copy" : "move");
        // A separate target per kind, so the copy round's results do not collide with the move
        // round's.
        const QByteArray to = makeDir(root + (kind == tFileOpKind::Copy ? "/tc" : "/tm"));
        std::vector<QByteArray> sources;
        unsigned seed = 0;
        for (const auto &n : names) {
            // Each name twice, from two folders: the second is renamed.
            sources.push_back(src("x" + QByteArray::number(int(kind)), n, content(seed++, 100)));
            sources.push_back(src("y" + QByteArray::number(int(kind)), n, content(seed++, 100)));
        }
        const tFileOpResult r = run(kind, sources, to);
        ASSERT_EQ(r.count(tFileOpStatus::Done), int(sources.size()));
        // Restarting the seed replays the same content sequence, so each name can be matched with
        // the bytes written for it.
        seed = 0;
        for (const auto &n : names) {
            EXPECT_EQ(readFile(to + "/" + n), content(seed++, 100)) << n.toHex().constData();
            // The expected second name comes from CollisionName itself. For the 255-byte name this
            // is a trimmed stem, not a simple append.
            const QByteArray second = CollisionName(n, 2);
            EXPECT_LE(second.size(), 255);
            EXPECT_EQ(readFile(to + "/" + second), content(seed++, 100)) << second.toHex().constData();
        }
        // One target entry per source means no temporary file was left and nothing was dropped.
        EXPECT_EQ(listDir(to).size(), sources.size());
        for (const auto &s : sources)
            EXPECT_EQ(exists(s), kind == tFileOpKind::Copy);
    }
}

// A missing source fails only itself: the handler is asked once and the neighbours on either side
// still finish.
TEST_F(Fixture, SourceDeletedBeforeItsTurnFailsOnlyThatFile)
{
    // The middle source is removed before any job runs, so its open fails with ENOENT.
    std::vector<QByteArray> sources = {src("s", "a", "A"), src("s", "b", "B"), src("s", "c", "C")};
    ::unlink(sources[1].constData());
    // The copy round keeps files a and c, so they are still there for the move round that follows.
    for (tFileOpKind kind : {tFileOpKind::Copy, tFileOpKind::Move}) {
        const QByteArray to = makeDir(root + "/t" + QByteArray::number(int(kind)));
        int asked = 0;
        // Skip marks the file Failed and lets the job continue; the handler receives the list
        // index, the errno and the step.
        const tFileOpResult r = run(kind, sources, to, [&](const tFileOpError &e) {
            ++asked;
            EXPECT_EQ(e.Index, 1);
            EXPECT_EQ(e.Error, ENOENT);
            EXPECT_EQ(e.Step, tFileOpStep::OpenSource);
            return tFileOpDecision::Skip;
        });
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(r.Aborted);
        EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Done);
        EXPECT_EQ(r.Files[1].Status, tFileOpStatus::Failed);
        EXPECT_EQ(r.Files[1].Error, ENOENT);
        EXPECT_FALSE(r.Files[1].Reason.isEmpty());
        EXPECT_EQ(r.Files[2].Status, tFileOpStatus::Done);
        EXPECT_EQ(listDir(to), (std::vector<QByteArray>{"a", "c"}));
    }
}

// Each case feeds a fixed sequence of answers to the handler. at() throws if the job asks more
// often than the case expects.
TEST_F(Fixture, DecisionsRetrySkipSkipAllAndCancel)
{
    struct Case {
        std::vector<tFileOpDecision> answers;
        int asked;
        std::vector<tFileOpStatus> want;
        bool aborted;
    };
    using D = tFileOpDecision;
    using S = tFileOpStatus;
    // Sources 1, 2 and 3 are missing; a Retry restores the missing file first.
    const Case cases[] = {
        {{D::Retry, D::Retry, D::Retry}, 3, {S::Done, S::Done, S::Done, S::Done, S::Done}, false},
        {{D::Skip, D::Skip, D::Skip}, 3, {S::Done, S::Failed, S::Failed, S::Failed, S::Done}, false},
        {{D::Skip, D::SkipAll}, 2, {S::Done, S::Failed, S::Failed, S::Failed, S::Done}, false},
        {{D::Cancel}, 1, {S::Done, S::Failed, S::NotDone, S::NotDone, S::NotDone}, true},
    };
    // A round number gives each case its own source and target folders.
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(round);
        const QByteArray folder = "d" + QByteArray::number(round);
        const QByteArray to = makeDir(root + "/to" + QByteArray::number(round++));
        std::vector<QByteArray> sources;
        for (int i = 0; i < 5; ++i)
            sources.push_back(src(folder, "f" + QByteArray::number(i), QByteArray::number(i)));
        // Files 1 to 3 are removed, while 0 and 4 stay present to show what happens around the
        // failures.
        for (int i = 1; i <= 3; ++i)
            ::unlink(sources[i].constData());
        int asked = 0;
        const tFileOpResult r = run(tFileOpKind::Copy, sources, to, [&](const tFileOpError &e) {
            // A Retry first rewrites the missing file with its index as content, which is what the
            // Done check below reads back.
            const D d = c.answers.at(asked++);
            if (d == D::Retry)
                writeFile(e.Source, QByteArray::number(e.Index));
            return d;
        });
        // With SkipAll, the third missing file is failed without a question, so only 2 questions
        // are asked. With Cancel, one question ends the job: files after index 1 stay NotDone even
        // though file 4 exists.
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(r.Aborted, c.aborted);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(r.Files[i].Status, c.want[i]) << i;
            if (c.want[i] == S::Done) {
                EXPECT_EQ(readFile(to + "/f" + QByteArray::number(i)), QByteArray::number(i));
            }
        }
    }
}

TEST_F(Fixture, InjectedNoSpaceFailsThatFileAndLeavesNothingOfIt)
{
    std::vector<QByteArray> sources = {src("s", "small", content(1, 1000)), src("s", "big", content(2, 5 << 20)),
                                       src("s", "after", content(3, 1000))};
    // Room for the small file and part of the big one. The seam counts bytes
    // written and cannot see a copy dropped to give its room back, as the
    // job does when a later file took the room first (a real full file
    // system shows that, below): so one copy worker, in list order.
    auto sys = std::make_shared<NoSpaceAfter>(1000 + (1 << 20) + 7);
    std::vector<tFileOpError> errors;
    tFileOpRequest req;
    req.Sources = sources;
    req.Target = target;
    req.System = sys;
    // One worker, so files are written in list order, as the comment above explains.
    req.Threads = 1;
    FileOperationJob job(req);
    job.setDecisionHandler([&](const tFileOpError &e) {
        errors.push_back(e);
        // Raising the budget inside the handler lets "after" fit once big has been skipped.
        sys->left = 1 << 30; // space was freed: the rest fits
        return tFileOpDecision::Skip;
    });
    const tFileOpResult r = job.run();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Index, 1);
    EXPECT_EQ(errors[0].Error, ENOSPC);
    EXPECT_EQ(errors[0].Step, tFileOpStep::CopyData);
    EXPECT_EQ(r.Files[1].Status, tFileOpStatus::Failed);
    // "big" is absent, not partly written: the job leaves nothing of a file that failed during its
    // data copy.
    EXPECT_EQ(listDir(target), (std::vector<QByteArray>{"after", "small"}));
    EXPECT_EQ(readFile(target + "/after"), content(3, 1000));
}

// A 1 MiB tmpfs holds the two 300 KiB files but not the 2 MiB one. Being its own mount, it makes
// the move cross file systems.
TEST_F(Fixture, FullTmpfsTargetFailsTheFileThatDoesNotFit)
{
    SmallFs fs("1m");
    if (!fs.mounted)
        GTEST_SKIP() << fs.why;
    std::vector<QByteArray> sources = {src("s", "fits", content(1, 300 << 10)), src("s", "huge", content(2, 2 << 20)),
                                       src("s", "also fits", content(3, 300 << 10))};
    std::vector<int> errs;
    const tFileOpResult r = run(tFileOpKind::Move, sources, fs.path, [&](const tFileOpError &e) {
        errs.push_back(e.Error);
        return tFileOpDecision::Skip;
    });
    EXPECT_EQ(errs, (std::vector<int>{ENOSPC}));
    EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Done);
    EXPECT_EQ(r.Files[1].Status, tFileOpStatus::Failed);
    EXPECT_EQ(r.Files[2].Status, tFileOpStatus::Done);
    EXPECT_EQ(listDir(fs.path), (std::vector<QByteArray>{"also fits", "fits"}));
    EXPECT_EQ(readFile(fs.path + "/fits"), content(1, 300 << 10));
    // A move whose copy failed leaves its source untouched.
    EXPECT_EQ(readFile(sources[1]), content(2, 2 << 20)); // the one that failed stays where it was
    EXPECT_FALSE(exists(sources[0]));
    EXPECT_FALSE(exists(sources[2]));
}

TEST_F(Fixture, AFullTargetIsFilledInListOrder)
{
    // Four copies of which three fit: the workers write them all at once, and
    // whichever finds the target full, the last one in the list is the one
    // that did not fit, as with one thread. Several rounds give the workers
    // several chances to finish in another order.
    SmallFs fs("1m");
    if (!fs.mounted)
        GTEST_SKIP() << fs.why;
    // Four 300 KiB files total 1200 KiB, more than the 1 MiB file system; any three of them, 900
    // KiB, fit.
    std::vector<QByteArray> sources;
    for (int i = 0; i < 4; ++i)
        sources.push_back(src("s", "f" + QByteArray::number(i), content(i, 300 << 10)));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Each round writes into its own subfolder of the small file system. The files are removed
        // at the end of the round so the next round has the full room again.
        const QByteArray to = fs.path + "/r" + QByteArray::number(round);
        ASSERT_EQ(::mkdir(to.constData(), 0755), 0);
        std::vector<int> asked;
        const tFileOpResult r = run(tFileOpKind::Copy, sources, to, [&](const tFileOpError &e) {
            asked.push_back(e.Index);
            return tFileOpDecision::Skip;
        });
        // Only index 3 is reported, whichever worker actually hit the full file system.
        EXPECT_EQ(asked, std::vector<int>{3});
        EXPECT_EQ(listDir(to), (std::vector<QByteArray>{"f0", "f1", "f2"}));
        for (const QByteArray &f : listDir(to))
            ASSERT_EQ(::unlink((to + "/" + f).constData()), 0);
    }
}

// A move on one file system renames in place, numbers collisions like a copy, and records stamps
// for later comparison.
TEST_F(Fixture, MoveWithinOneFileSystemRenamesInPlace)
{
    ASSERT_TRUE(writeFile(target + "/m.txt", "resident"));
    std::vector<QByteArray> sources = {src("p", "m.txt", "p"), src("q", "m.txt", "q"), src("p", "other", "o")};
    struct stat before {};
    ASSERT_EQ(::stat(sources[0].constData(), &before), 0);
    // A source that already lies in the target counts as Done and keeps its own path.
    const QByteArray already = target + "/m.txt"; // a file that already lies in the target stays as it is
    sources.push_back(already);
    const tFileOpResult r = run(tFileOpKind::Move, sources, target);
    // Four Done results: p/m.txt, q/m.txt, p/other and the resident m.txt itself.
    ASSERT_EQ(r.count(tFileOpStatus::Done), 4);
    EXPECT_EQ(readFile(target + "/m.txt"), "resident");
    EXPECT_EQ(readFile(target + "/m (2).txt"), "p");
    EXPECT_EQ(readFile(target + "/m (3).txt"), "q");
    EXPECT_EQ(r.Files[3].FinalPath, already);
    struct stat after {};
    ASSERT_EQ(::stat((target + "/m (2).txt").constData(), &after), 0);
    // The same inode proves a rename happened, not a copy followed by a delete.
    EXPECT_EQ(after.st_ino, before.st_ino); // renamed, not copied
    EXPECT_FALSE(exists(sources[0]));
    EXPECT_FALSE(exists(sources[1]));
    EXPECT_EQ(listDir(target).size(), 4u);
    // Each Published stamp must equal FileStampOf of an lstat of the final path, because that is
    // the value later comparisons rely on.
    for (const tFileOpOutcome &o : r.Files) { // what undo will compare with
        struct stat st {};
        ASSERT_EQ(::lstat(o.FinalPath.constData(), &st), 0);
        EXPECT_EQ(o.Published, FileStampOf(st)) << o.FinalPath.constData();
    }
}

// A 64 MiB tmpfs gives a second file system, so the moves copy and then delete. The test checks
// both directions.
TEST_F(Fixture, CrossDeviceMoveBothWaysRemovesOnlyCopiedSources)
{
    SmallFs fs("64m");
    if (!fs.mounted)
        GTEST_SKIP() << fs.why;
    // disk -> tmpfs
    std::vector<QByteArray> sources = {src("s", "one", content(1, 3 << 20)), src("s", "two", content(2, 10))};
    // A relative link named "link" that points to "one".
    ASSERT_EQ(::symlink("one", (root + "/s/link").constData()), 0);
    sources.push_back(root + "/s/link");
    // A resident "two" on the tmpfs makes the moved "two" arrive as "two (2)".
    ASSERT_TRUE(writeFile(fs.path + "/two", "resident"));
    tFileOpResult r = run(tFileOpKind::Move, sources, fs.path);
    ASSERT_EQ(r.count(tFileOpStatus::Done), 3);
    EXPECT_EQ(readFile(fs.path + "/one"), content(1, 3 << 20));
    EXPECT_EQ(readFile(fs.path + "/two"), "resident");
    EXPECT_EQ(readFile(fs.path + "/two (2)"), content(2, 10));
    char link[64] = {};
    // readlink returns the 3 bytes of "one" and adds no terminator; the zero-filled buffer is what
    // lets STREQ work.
    ASSERT_EQ(::readlink((fs.path + "/link").constData(), link, sizeof link), 3); // the link itself moved
    EXPECT_STREQ(link, "one");
    for (const auto &s : sources)
        EXPECT_FALSE(exists(s));
    // tmpfs -> disk
    const QByteArray back = makeDir(root + "/back");
    r = run(tFileOpKind::Move, {fs.path + "/one", fs.path + "/two (2)"}, back);
    ASSERT_EQ(r.count(tFileOpStatus::Done), 2);
    EXPECT_EQ(readFile(back + "/one"), content(1, 3 << 20));
    EXPECT_EQ(readFile(back + "/two (2)"), content(2, 10));
    // Only "link" and the resident "two" remain, so the sources moved back were removed from the
    // tmpfs.
    EXPECT_EQ(listDir(fs.path), (std::vector<QByteArray>{"link", "two"}));
}

// A copy follows the link and writes a regular file, while a move carries the link itself and
// leaves its target alone.
TEST_F(Fixture, SymlinkIsCopiedAsItsFileAndMovedAsTheLink)
{
    const QByteArray real = src("s", "real.txt", "data");
    ASSERT_EQ(::symlink(real.constData(), (root + "/s/alias.txt").constData()), 0);
    const QByteArray alias = root + "/s/alias.txt";
    tFileOpResult r = run(tFileOpKind::Copy, {alias}, target);
    ASSERT_EQ(r.count(tFileOpStatus::Done), 1);
    struct stat st {};
    ASSERT_EQ(::lstat((target + "/alias.txt").constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(target + "/alias.txt"), "data");

    const QByteArray to = makeDir(root + "/moved");
    r = run(tFileOpKind::Move, {alias}, to);
    ASSERT_EQ(r.count(tFileOpStatus::Done), 1);
    ASSERT_EQ(::lstat((to + "/alias.txt").constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(exists(alias));
    EXPECT_TRUE(exists(real));
}

// A folder and a FIFO are each refused with NotAFile, and nothing reaches the target.
TEST_F(Fixture, FolderAndSpecialFileAreRefused)
{
    makeDir(root + "/s");
    const QByteArray folder = makeDir(root + "/s/folder");
    const QByteArray fifo = root + "/s/fifo";
    // Opening a FIFO for reading blocks until a writer appears, so the job has to recognise it
    // without waiting on it.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0); // opening it must not hang the job
    const tFileOpResult r = run(tFileOpKind::Copy, {folder, fifo}, target);
    EXPECT_EQ(r.Files[0].Step, tFileOpStep::NotAFile);
    EXPECT_EQ(r.Files[1].Step, tFileOpStep::NotAFile);
    EXPECT_TRUE(listDir(target).empty());
}

// Runs something before every call on the data path (copy_file_range or
// write), as another program or the user could at that moment.
struct OnDataCall : tFileOpSystem {
    // Runs before each data-path call with the 1-based call number, counted across copy_file_range
    // and write together.
    std::function<void(int call)> before;
    // Atomic because data calls may come from several worker threads.
    std::atomic<int> calls{0};
    ssize_t copyRange(int in, int out, size_t len) override
    {
        before(++calls);
        return tFileOpSystem::copyRange(in, out, len);
    }
    ssize_t write(int fd, const void *b, size_t n) override
    {
        before(++calls);
        return tFileOpSystem::write(fd, b, n);
    }
};

// A sync that fails once: the copies of that batch cannot be trusted.
struct FailingSync : tFileOpSystem {
    // How many more syncfs calls fail with EIO; once it reaches zero, calls go through to the real
    // sync.
    int failures;
    // Optional hook run at the start of every syncfs call, including the ones that fail.
    std::function<void()> before;
    explicit FailingSync(int n) : failures(n) {}
    int syncfs(int fd) override
    {
        if (before)
            before();
        if (failures > 0) {
            --failures;
            errno = EIO;
            return -1;
        }
        return tFileOpSystem::syncfs(fd);
    }
};

TEST_F(Fixture, FailedSyncDropsTheBatchAndRetryCopiesAgain)
{
    std::vector<QByteArray> sources = {src("s", "a", "A"), src("s", "b", "B")};
    std::vector<tFileOpError> errors;
    auto sys = std::make_shared<FailingSync>(1);
    tFileOpResult r = run(tFileOpKind::Copy, sources, target, [&](const tFileOpError &e) {
        errors.push_back(e);
        return tFileOpDecision::Skip;
    }, sys);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Step, tFileOpStep::Sync);
    // Both files were written before one shared sync, so that one failure covers a batch of 2.
    // Skip fails both and removes their copies.
    EXPECT_EQ(errors[0].BatchFiles, 2);
    EXPECT_EQ(r.count(tFileOpStatus::Failed), 2);
    EXPECT_TRUE(listDir(target).empty());

    // Re-arms one failure on the same object. This time Retry makes the job sync again, and that
    // sync succeeds.
    sys->failures = 1;
    r = run(tFileOpKind::Copy, sources, target, [&](const tFileOpError &) { return tFileOpDecision::Retry; }, sys);
    EXPECT_EQ(r.count(tFileOpStatus::Done), 2);
    EXPECT_EQ(listDir(target), (std::vector<QByteArray>{"a", "b"}));
}

TEST_F(Fixture, CrossDeviceMoveKeepsSourceThatChangedOrWhoseSyncFailed)
{
    SmallFs fs("16m");
    if (!fs.mounted)
        GTEST_SKIP() << fs.why;
    std::vector<QByteArray> sources = {src("s", "steady", "S"), src("s", "busy", "B")};
    // Zero failures: only the hook acts in the first half of the test.
    auto sys = std::make_shared<FailingSync>(0);
    // At each sync, "busy" is rewritten with new content. The job must notice this before deleting
    // the source across file systems.
    sys->before = [&] { writeFile(sources[1], "B, written meanwhile"); };
    tFileOpResult r = run(tFileOpKind::Move, sources, fs.path, {}, sys);
    EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Done);
    EXPECT_EQ(r.Files[1].Status, tFileOpStatus::Failed);
    // SourceChanged: the copy was dropped and the changed source kept; the unchanged "steady"
    // moved normally.
    EXPECT_EQ(r.Files[1].Step, tFileOpStep::SourceChanged);
    EXPECT_EQ(readFile(sources[1]), "B, written meanwhile");
    EXPECT_EQ(listDir(fs.path), std::vector<QByteArray>{"steady"});
    EXPECT_FALSE(exists(sources[0]));

    sys->before = nullptr;
    // In the second half, the one sync of a single-file move fails, and the source stays in place.
    sys->failures = 1;
    r = run(tFileOpKind::Move, {sources[1]}, fs.path, {}, sys);
    EXPECT_EQ(r.Files[0].Step, tFileOpStep::Sync);
    EXPECT_TRUE(exists(sources[1]));
    EXPECT_EQ(listDir(fs.path), std::vector<QByteArray>{"steady"});
}

// start runs the job without blocking the test, wait blocks until it ends, and result then returns
// the outcome. Progress arrives through the handler.
TEST_F(Fixture, StartedJobReportsProgressAndFinishes)
{
    std::vector<QByteArray> sources;
    // Twenty files of 1 MiB each, so the final report should carry 20 << 20 = 20971520 bytes in
    // total.
    for (int i = 0; i < 20; ++i)
        sources.push_back(src("s", "f" + QByteArray::number(i), content(i, 1 << 20)));
    tFileOpRequest req;
    req.Sources = sources;
    req.Target = target;
    FileOperationJob job(req);
    std::atomic<int> reports{0};
    tFileOpProgress last;
    job.setProgressHandler([&](const tFileOpProgress &p) {
        ++reports;
        last = p;
    });
    job.start();
    job.wait();
    const tFileOpResult r = job.result();
    EXPECT_EQ(r.count(tFileOpStatus::Done), 20);
    EXPECT_GE(reports.load(), 2);
    // The last report must come from the Finished phase and hold full totals.
    EXPECT_EQ(last.Phase, tFileOpPhase::Finished);
    EXPECT_EQ(last.FilesDone, 20);
    EXPECT_EQ(last.BytesTotal, 20ll << 20);
    EXPECT_EQ(last.BytesDone, last.BytesTotal);
}

TEST_F(Fixture, WithoutRenamingATakenNameFailsAndAMissingTargetFailsEveryFile)
{
    ASSERT_TRUE(writeFile(target + "/taken", "resident"));
    const std::vector<QByteArray> sources = {src("s", "taken", "new"), src("s", "free", "F")};
    for (tFileOpKind kind : {tFileOpKind::Copy, tFileOpKind::Move}) {
        tFileOpRequest req;
        req.Operation = kind;
        req.Sources = sources;
        req.Target = target;
        // Without renaming, a taken name fails the file with EEXIST and leaves both the resident
        // file and the source untouched.
        req.RenameOnCollision = false;
        const tFileOpResult r = FileOperationJob(req).run();
        EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Failed);
        EXPECT_EQ(r.Files[0].Error, EEXIST);
        EXPECT_EQ(readFile(target + "/taken"), "resident");
        EXPECT_EQ(readFile(sources[0]), "new");
        EXPECT_EQ(r.Files[1].Status, tFileOpStatus::Done);
        ::unlink((target + "/free").constData());
        // The move round removed sources[1], so it is written again to keep the sources complete.
        if (kind == tFileOpKind::Move) {
            ASSERT_TRUE(writeFile(sources[1], "F"));
        }
    }
    // A missing target fails every file at OpenTarget with ENOENT.
    const tFileOpResult r = run(tFileOpKind::Copy, sources, root + "/no such folder");
    for (const auto &o : r.Files) {
        EXPECT_EQ(o.Status, tFileOpStatus::Failed);
        EXPECT_EQ(o.Step, tFileOpStep::OpenTarget);
        EXPECT_EQ(o.Error, ENOENT);
    }
}

// The same file listed again, or reached through a hard link, is done once. The repeats fail as
// ListedTwice without asking the handler.
TEST_F(Fixture, SameFileListedTwiceIsDoneOnce)
{
    const QByteArray a = src("s", "a.txt", "A");
    const QByteArray b = src("s", "b.txt", "B");
    const QByteArray hardLink = root + "/s/also a.txt";
    // The hard link shares a's inode, so it counts as the same file as a.
    ASSERT_EQ(::link(a.constData(), hardLink.constData()), 0);
    for (tFileOpKind kind : {tFileOpKind::Copy, tFileOpKind::Move}) {
        SCOPED_TRACE(kind == tFileOpKind::Copy ? "copy" : "move");
        SmallFs fs("8m"); // a move must copy to show it
        if (!fs.mounted)
            GTEST_SKIP() << fs.why;
        const QByteArray to = kind == tFileOpKind::Copy ? target : fs.path;
        int asked = 0;
        // Index 2 repeats a by path and index 3 reaches it through the link; both come after the
        // first a.
        const tFileOpResult r = run(kind, {a, b, a, hardLink}, to, [&](const tFileOpError &) {
            ++asked;
            return tFileOpDecision::Skip;
        });
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Done);
        EXPECT_EQ(r.Files[1].Status, tFileOpStatus::Done);
        for (int i : {2, 3}) {
            EXPECT_EQ(r.Files[i].Status, tFileOpStatus::Failed) << i;
            EXPECT_EQ(r.Files[i].Step, tFileOpStep::ListedTwice) << i;
        }
        EXPECT_EQ(listDir(to), (std::vector<QByteArray>{"a.txt", "b.txt"}));
        EXPECT_EQ(readFile(to + "/a.txt"), "A");
        EXPECT_EQ(exists(a), kind == tFileOpKind::Copy);
        // After the move, the hard link still names the original data, because deleting a's source
        // does not touch its other name.
        EXPECT_TRUE(exists(hardLink)); // another name of the moved file: not listed as done, so kept
    }
}

// When a source changes during its copy, the copy is tried once more. A file that changes on both
// tries fails.
TEST_F(Fixture, SourceChangedDuringTheCopyIsCopiedAgainOnceThenFails)
{
    struct Case { int changes; tFileOpStatus want; };
    // With one change, the second try reads a stable file and ends Done. With two changes, both
    // tries see a change and the file fails.
    for (const Case &c : {Case{1, tFileOpStatus::Done}, Case{2, tFileOpStatus::Failed}}) {
        SCOPED_TRACE(c.changes);
        const QByteArray to = makeDir(root + "/to" + QByteArray::number(c.changes));
        const QByteArray s = src("c" + QByteArray::number(c.changes), "growing.log", content(4, 64 << 10));
        // Rewritten in place, longer, at the first call of each of the first
        // `changes` tries (a try of a small file is one call).
        auto sys = std::make_shared<OnDataCall>();
        // left is captured by value and decremented on each data call, so only the first `changes`
        // calls rewrite the file.
        sys->before = [&, left = c.changes](int) mutable {
            if (left-- > 0)
                writeFile(s, readFile(s) + "appended meanwhile");
        };
        const tFileOpResult r = run(tFileOpKind::Copy, {s}, to, {}, sys);
        EXPECT_EQ(r.Files[0].Status, c.want);
        if (c.want == tFileOpStatus::Done) {
            // The copy must match the source as it is now, which is the version that did not
            // change during the successful try.
            EXPECT_EQ(readFile(to + "/growing.log"), readFile(s)); // the version that held still
        } else {
            EXPECT_EQ(r.Files[0].Step, tFileOpStep::ChangedDuringCopy);
            EXPECT_TRUE(listDir(to).empty());
        }
    }
}

// A sync that runs something in the target first, as another program could
// at that moment (the data's sync is call 1, the names' call 2).
struct BeforeSync : tFileOpSystem {
    // Optional hook given the 1-based call number, counted across syncfs and fsync together.
    std::function<void(int call)> before;
    std::atomic<int> calls{0};
    int syncfs(int fd) override
    {
        if (before)
            before(++calls);
        return tFileOpSystem::syncfs(fd);
    }
    int fsync(int fd) override
    {
        if (before)
            before(++calls);
        return tFileOpSystem::fsync(fd);
    }
};

// A rewrite of the same size with the times put back is still caught: only the change time
// differs, and the source is kept.
TEST_F(Fixture, CrossDeviceMoveKeepsASourceRewrittenWithItsTimeSetBack)
{
    SmallFs fs("8m");
    if (!fs.mounted)
        GTEST_SKIP() << fs.why;
    const QByteArray s = src("s", "edited.txt", "version 1");
    auto sys = std::make_shared<BeforeSync>();
    // Runs before every sync. It saves the times, rewrites the content with the same size, then
    // restores the access and modification times.
    sys->before = [&](int) {
        struct stat st {};
        ::stat(s.constData(), &st);
        writeFile(s, "version 2"); // same size
        const struct timespec back[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, s.constData(), back, 0); // only the change time tells
    };
    const tFileOpResult r = run(tFileOpKind::Move, {s}, fs.path, {}, sys);
    EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Failed);
    EXPECT_EQ(r.Files[0].Step, tFileOpStep::SourceChanged);
    EXPECT_EQ(readFile(s), "version 2");
    EXPECT_TRUE(listDir(fs.path).empty());
}

// Copies that disappear from the target, or are replaced by another file, before the source would
// be deleted keep their sources. This is reported as CopyGone.
TEST_F(Fixture, CrossDeviceMoveKeepsSourcesWhoseCopiesVanishedFromTheTarget)
{
    SmallFs fs("8m");
    if (!fs.mounted)
        GTEST_SKIP() << fs.why;
    const std::vector<QByteArray> sources = {src("s", "one", "1"), src("s", "two", "2"), src("s", "three", "3")};
    auto sys = std::make_shared<BeforeSync>();
    // Only on the second sync call, after the copies have their names: "one" is deleted and "two"
    // is replaced by a different file.
    sys->before = [&](int call) {
        if (call != 2) // the copies are named after the first sync
            return;
        ::unlink((fs.path + "/one").constData());
        ::unlink((fs.path + "/two").constData());
        writeFile(fs.path + "/two", "another file under the same name");
    };
    const tFileOpResult r = run(tFileOpKind::Move, sources, fs.path, {}, sys);
    EXPECT_EQ(r.Files[0].Step, tFileOpStep::CopyGone);
    EXPECT_EQ(r.Files[1].Step, tFileOpStep::CopyGone);
    EXPECT_EQ(r.Files[2].Status, tFileOpStatus::Done);
    EXPECT_EQ(readFile(sources[0]), "1");
    EXPECT_EQ(readFile(sources[1]), "2");
    EXPECT_FALSE(exists(sources[2]));
    // The replacement file under "two" is left as it is.
    EXPECT_EQ(readFile(fs.path + "/two"), "another file under the same name");
}

// When the target folder is renamed mid-job, the copy lands in the folder that was opened, and
// FinalPath names that folder by its new path.
TEST_F(Fixture, FinalPathNamesTheFolderWrittenIntoAfterItWasRenamed)
{
    const QByteArray s = src("s", "f.txt", "F");
    auto sys = std::make_shared<BeforeSync>();
    // At the first sync the target is moved to "renamed", and an empty folder takes the old name.
    sys->before = [&](int call) {
        if (call == 1) {
            ::rename(target.constData(), (root + "/renamed").constData());
            makeDir(target); // a new, empty folder under the typed name
        }
    };
    const tFileOpResult r = run(tFileOpKind::Copy, {s}, target, {}, sys);
    ASSERT_EQ(r.Files[0].Status, tFileOpStatus::Done);
    EXPECT_EQ(r.Files[0].FinalPath, root + "/renamed/f.txt");
    EXPECT_EQ(readFile(root + "/renamed/f.txt"), "F");
    // The new folder under the old name stays empty.
    EXPECT_TRUE(listDir(target).empty());
}

// The job's cleanup removes leftover temporary files and folders of dead jobs on this host and
// boot, and keeps every other one.
TEST_F(Fixture, StaleTemporariesOfDeadJobsAreRemovedOthersKept)
{
    // The child exits at once and is reaped by waitpid, which leaves a process number that no
    // longer runs.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const tTemporaryHost here = ThisTemporaryHost();
    // The boot part of the host identity is expected to be 8 bytes.
    ASSERT_EQ(here.Boot.size(), 8);
    // Without a machine part, a name from another boot cannot be told apart, so whether it is
    // removed depends on this flag.
    const bool knowsMachine = !here.Machine.isEmpty(); // some containers have no machine id
    // Made-up host identities that the test treats as a different boot and a different computer.
    const tTemporaryHost earlierBoot{here.Machine, "0123abcd"}, otherComputer{"89abcdef", "0123abcd"};
    // Process 1 always runs, and the test's own process is alive as well.
    const pid_t running = 1, me = ::getpid();
    struct Case {
        QByteArray name;
        bool kept;
    };
    const Case cases[] = {
        {TemporaryName(dead, 7, here), false},
        {TemporaryName(running, 3, here), true},
        {TemporaryName(me, 9, here), true},
        // Process numbers start again after a reboot: a running process now
        // may carry the number of a job killed by a power cut.
        {TemporaryName(running, 4, earlierBoot), !knowsMachine},
        // A stick or share written by another computer: its job may be running.
        {TemporaryName(dead, 5, otherComputer), true},
        {TemporaryName(running, 6, otherComputer), true},
        // Names from before the computer and boot were part of them.
        {".kovrin-" + QByteArray::number(dead) + "-7.part", false},
        {".kovrin-1-3.part", true},
        // Not temporaries of a job.
        {".kovrin-notes.part", true},
        {".kovrin-" + QByteArray::number(dead) + "-7-xyz.part", true},
        {".kovrin-" + QByteArray::number(dead) + "-7.txt", true},
    };
    // "new.txt" is the file the job copies here, so it belongs in the final listing along with
    // every kept name.
    std::vector<QByteArray> kept{"new.txt"};
    for (const Case &c : cases) {
        ASSERT_TRUE(writeFile(target + "/" + c.name, "partial")) << c.name.constData();
        if (c.kept)
            kept.push_back(c.name);
    }
    // Job folders (FUSE targets) go with everything in them.
    const QByteArray deadFolder = makeDir(target + "/" + TemporaryName(dead, 8, here));
    ASSERT_TRUE(writeFile(deadFolder + "/9", "partial"));
    const tFileOpResult r = run(tFileOpKind::Copy, {src("s", "new.txt", "N")}, target);
    ASSERT_EQ(r.Files[0].Status, tFileOpStatus::Done);
    std::sort(kept.begin(), kept.end());
    // The sorted kept names must equal the listing exactly, so every removed name and the dead
    // folder are gone.
    EXPECT_EQ(listDir(target), kept);
}
