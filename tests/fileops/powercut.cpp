// A power cut in the middle of a copy onto ext4, xfs and btrfs, and onto
// exFAT, FAT32 and NTFS sticks through their FUSE drivers: the job (and the
// stick's driver) is frozen with SIGSTOP at random moments and the target's
// disk image copied as the disk holds it then (what the page cache, or the
// driver, had not written out is lost, as in a cut). On the FAT and exFAT
// sticks the job holds each name with an empty file of its own for a moment
// before it renames the copy over it (see claimsNames). ext4's journal and btrfs's transactions commit every second
// instead of every five and thirty, so that within this short job names reach
// the disk as they would within a longer one: a writer that names files before
// their data is on the disk leaves empty files in these images (cp does on
// btrfs). xfs writes its log when a sync asks for it, so there the names the
// job published before its last sync are the ones at stake. Each copy is
// repaired as a boot would (e2fsck, xfs's log replayed by mounting, btrfs
// check) and mounted: every file under a final name must be whole, never
// empty or partial. A move onto another disk is cut the same way, with the
// sources' disk cut too: every file must be whole on one of the two (a plain
// mv with both disks committing every second, cut 2.5 s after it ended, lost
// all 300 files here: their names reached the target's disk long before
// their data). The moments are seeded; the seed is printed, and
// KOVRIN_POWERCUT_SEED runs the same moments again.
#include "FileOpSupport.h"
#include "support/MountedFs.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

using namespace fotest;
using Kind = tMountedFs::Kind;

namespace {

constexpr int Files = 300;
constexpr int Moments = 5;

// Small and large files: the engine writes the small ones under hidden names,
// the large ones unnamed.
qint64 sizeOf(int i) { return (16 << 10) + qint64(i % 13) * (96 << 10); }

unsigned chooseSeed()
{
    if (const char *s = std::getenv("KOVRIN_POWERCUT_SEED"))
        return unsigned(std::strtoul(s, nullptr, 10));
    return unsigned(std::chrono::system_clock::now().time_since_epoch().count());
}

// What a cut left of one file system: its image, repaired as a boot would
// repair it and mounted.
std::unique_ptr<tMountedFs> afterTheCut(Kind kind, const QByteArray &image)
{
    QByteArray log;
    const int fsck = tMountedFs::repairImage(kind, image, &log);
    EXPECT_LE(fsck, 1) << log.constData(); // 0 clean, 1 repaired
    QString why;
    auto after = tMountedFs::mountImage(kind, image, &why);
    EXPECT_TRUE(after) << why.toStdString();
    return after;
}

// A copy onto a file system of the given kind, or a move onto it from an
// ext4 disk of its own, cut at random moments.
void cutsDuringAJob(Kind kind, const char *options, bool move)
{
    QString why;
    auto fs = tMountedFs::mount(kind, 384ull << 20, &why, options);
    ASSERT_TRUE(fs) << why.toStdString();
    std::unique_ptr<tMountedFs> from;
    if (move) {
        from = tMountedFs::mount(Kind::Ext4, 384ull << 20, &why, "commit=1");
        ASSERT_TRUE(from) << why.toStdString();
    }

    QTemporaryDir tmp;
    const QByteArray root = tmp.path().toUtf8();
    // A copy takes the same sources every time; a move takes fresh ones,
    // synced to their disk before the job, for every run.
    auto sources = [&](const QByteArray &name) {
        const QByteArray dir = makeDir((move ? from->path() : root) + "/" + name);
        QStringList paths;
        for (int i = 0; i < Files; ++i) {
            const QByteArray p = dir + "/f" + QByteArray::number(i);
            EXPECT_TRUE(writeFile(p, content(unsigned(i), sizeOf(i))));
            paths << QString::fromUtf8(p);
        }
        ::sync();
        return paths;
    };
    QStringList copied;
    if (!move)
        copied = sources("src");

    const unsigned seed = chooseSeed();
    std::printf("power-cut seed: %u (KOVRIN_POWERCUT_SEED=%u repeats these moments)\n", seed, seed);
    // Few descriptors: large unnamed copies are parked under hidden names
    // before they are named, the path a long list takes.
    auto startJob = [&](QProcess &job, const QByteArray &target, const QByteArray &name) {
        QStringList a{QString::fromLatin1(move ? "move" : "copy"), QString::fromUtf8(target), QStringLiteral("--slow")};
        a << (move ? sources(name) : copied);
        job.setChildProcessModifier([] {
            const struct rlimit lim {64, 64};
            ::setrlimit(RLIMIT_NOFILE, &lim);
        });
        job.start(QStringLiteral(KOVRIN_HELPER_DIR "/fileop_run"), a);
        return job.waitForStarted();
    };
    // A rehearsal tells how long the job takes here, so that the moments
    // spread over all of it, the naming at the end included.
    qint64 rehearsalMs = 0;
    {
        QProcess rehearsal;
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(startJob(rehearsal, makeDir(fs->path() + "/rehearsal"), "rehearsal"));
        ASSERT_TRUE(rehearsal.waitForFinished(120000));
        rehearsalMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        for (const QByteArray &n : listDir(fs->path() + "/rehearsal"))
            ::unlink((fs->path() + "/rehearsal/" + n).constData());
        ::sync();
    }
    std::mt19937 rng(seed);
    // The cuts are spread over the rehearsal's time. A rehearsal slowed by
    // other work on the machine can outlast the job by so much that the job
    // ends before two cuts: it then runs again, into a folder of its own,
    // with the cuts spread over the time it really took.
    struct Cut {
        QByteArray image;
        QByteArray folder; // the job's target in the image, and its sources' folder on the other disk
        QByteArray sourceImage; // a move's
    };
    std::vector<Cut> cuts;
    qint64 spanMs = rehearsalMs;
    for (int attempt = 0; attempt < 3 && cuts.size() < 2; ++attempt) {
        std::uniform_int_distribution<qint64> at(spanMs / 20, spanMs - spanMs / 20);
        std::vector<qint64> moments;
        for (int i = 0; i < Moments; ++i)
            moments.push_back(at(rng));
        std::sort(moments.begin(), moments.end());
        std::printf("job %lld ms, cuts at %lld %lld %lld %lld %lld ms\n", (long long)spanMs, (long long)moments[0],
                    (long long)moments[1], (long long)moments[2], (long long)moments[3], (long long)moments[4]);

        // The last try's copies go first: the image holds one job's files.
        if (attempt > 0) {
            const QByteArray last = fs->path() + "/target" + QByteArray::number(attempt - 1);
            for (const QByteArray &n : listDir(last))
                ::unlink((last + "/" + n).constData());
            ::sync();
        }
        const QByteArray folder = "target" + QByteArray::number(attempt);
        QProcess job;
        ASSERT_TRUE(startJob(job, makeDir(fs->path() + "/" + folder), folder));
        const auto start = std::chrono::steady_clock::now();
        for (qint64 ms : moments) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
            // Without an event loop QProcess learns of the job's end only when asked.
            if (job.waitForFinished(0) || job.state() != QProcess::Running)
                break;
            ::kill(pid_t(job.processId()), SIGSTOP);
            // Named by its place among the cuts: two moments may fall on the same millisecond.
            const QByteArray image = root + "/cut" + QByteArray::number(attempt) + "-" + QByteArray::number(cuts.size())
                + "-" + QByteArray::number(ms) + ".img";
            // The target's disk first: the sources' disk, taken a moment
            // later, may hold more of what the job had done before it was
            // stopped, never less, which is the harder case for a move.
            bool ok = fs->snapshotImage(image, &why);
            if (ok && move)
                ok = from->snapshotImage(image + ".from", &why);
            ::kill(pid_t(job.processId()), SIGCONT);
            ASSERT_TRUE(ok) << why.toStdString();
            cuts.push_back({image, folder, move ? image + ".from" : QByteArray()});
        }
        job.waitForFinished(120000);
        EXPECT_EQ(job.exitCode(), 0) << job.readAllStandardError().constData();
        spanMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    ASSERT_GE(cuts.size(), 2u) << "the job ended before the cuts three times; seed " << seed;

    // Where the target can neither rename without replacing nor link (FAT and
    // exFAT through FUSE), the job claims a name with an empty file of its own
    // and then renames the copy over it: a cut between the two leaves that
    // empty file under the name. It is allowed there, one at a time, while
    // the whole copy is in a hidden temporary beside it.
    const bool claimsNames = kind == Kind::ExfatFuse || kind == Kind::FatFuse;
    int wholeFiles = 0, hidden = 0, sourcesKept = 0, claims = 0;
    for (const Cut &cut : cuts) {
        SCOPED_TRACE(cut.image.constData());
        auto after = afterTheCut(kind, cut.image);
        ASSERT_TRUE(after);
        const QByteArray there = after->path() + "/" + cut.folder;
        std::vector<char> whole(Files, 0);
        std::vector<QByteArray> hiddenCopies;
        for (const QByteArray &name : listDir(there)) {
            if (!name.startsWith(".kovrin-") || !name.endsWith(".part"))
                continue;
            const QByteArray path = there + "/" + name;
            std::vector<QByteArray> inside = listDir(path); // a job folder, or nothing
            if (inside.empty())
                hiddenCopies.push_back(readFile(path));
            for (const QByteArray &n : inside)
                hiddenCopies.push_back(readFile(path + "/" + n));
        }
        int claimsHere = 0;
        for (const QByteArray &name : listDir(there)) {
            if (name.startsWith(".kovrin-") && name.endsWith(".part")) { // hidden, removed by the next job
                ++hidden;
                continue;
            }
            ASSERT_TRUE(name.startsWith('f')) << "a temporary under a visible name: " << name.constData();
            const int i = name.mid(1).toInt();
            const QByteArray got = readFile(there + "/" + name);
            if (claimsNames && got.isEmpty()
                && std::find(hiddenCopies.begin(), hiddenCopies.end(), content(unsigned(i), sizeOf(i))) != hiddenCopies.end()) {
                ++claimsHere;
                continue;
            }
            EXPECT_EQ(got.size(), sizeOf(i)) << name.constData() << ", seed " << seed;
            EXPECT_TRUE(got == content(unsigned(i), sizeOf(i))) << name.constData() << " holds other data, seed " << seed;
            whole[size_t(i)] = got == content(unsigned(i), sizeOf(i));
            ++wholeFiles;
        }
        EXPECT_LE(claimsHere, 1) << "names claimed at once, seed " << seed;
        claims += claimsHere;
        // A moved file is whole in the target or whole where it was, or both.
        if (move) {
            auto source = afterTheCut(Kind::Ext4, cut.sourceImage);
            ASSERT_TRUE(source);
            for (int i = 0; i < Files; ++i) {
                const QByteArray was = source->path() + "/" + cut.folder + "/f" + QByteArray::number(i);
                if (!exists(was)) {
                    EXPECT_TRUE(whole[size_t(i)]) << "f" << i << " is lost, seed " << seed;
                    continue;
                }
                EXPECT_TRUE(readFile(was) == content(unsigned(i), sizeOf(i))) << was.constData();
                ++sourcesKept;
            }
            source.reset();
            ::unlink(cut.sourceImage.constData());
        }
        after.reset();
        ::unlink(cut.image.constData());
    }
    std::printf("%s %s: %zu cuts, %d files found whole under their names, %d hidden temporaries",
                move ? "move onto" : "copy onto", tMountedFs::kindName(kind), cuts.size(), wholeFiles, hidden);
    if (claimsNames)
        std::printf(", %d names caught claimed", claims);
    if (move)
        std::printf(", %d sources kept", sourcesKept);
    std::printf("\n");
}

} // namespace

TEST(FileOpPowerCut, NoFileUnderAFinalNameIsEmptyOrPartialAfterACut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a loop image";
    const struct {
        Kind kind;
        const char *options;
    } targets[] = {{Kind::Ext4, "commit=1"}, {Kind::Xfs, nullptr}, {Kind::Btrfs, "commit=1"},
                   {Kind::ExfatFuse, nullptr}, {Kind::FatFuse, nullptr}, {Kind::NtfsFuse, nullptr}};
    for (const auto &t : targets) {
        SCOPED_TRACE(tMountedFs::kindName(t.kind));
        if (!tMountedFs::isAvailable(t.kind)) {
            ADD_FAILURE() << tMountedFs::kindName(t.kind) << " cannot be mounted here";
            continue;
        }
        cutsDuringAJob(t.kind, t.options, false);
    }
}

// The sources' disk loses power with the target's (another disk, or a stick
// in the same computer): a file is never gone from both.
TEST(FileOpPowerCut, AMoveToAnotherDiskLosesNoFileInACut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a loop image";
    for (const Kind kind : {Kind::Ext4, Kind::ExfatFuse}) {
        SCOPED_TRACE(tMountedFs::kindName(kind));
        cutsDuringAJob(kind, kind == Kind::Ext4 ? "commit=1" : nullptr, true);
    }
}
