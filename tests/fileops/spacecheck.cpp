// The look at the target before a job: what the job will write, rounded to
// the target's blocks, beside what the target has free, and the files a
// FAT32 target cannot hold — on real, freshly mounted file systems.
#include "fileops/SpaceCheck.h"
#include "FileOpSupport.h"
#include "support/MountedFs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <functional>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace fotest;
using Kind = tMountedFs::Kind;

namespace {

std::unique_ptr<tMountedFs> mountFresh(Kind kind, quint64 size)
{
    QString reason;
    auto fs = tMountedFs::mount(kind, size, &reason);
    if (!fs)
        ADD_FAILURE() << tMountedFs::kindName(kind) << ": " << reason.toStdString();
    return fs;
}

QByteArray sparseFile(const QByteArray &path, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
}

// The check as the job asks it, from each source's status as the job's
// first look takes it: a copy reads through a link, a move takes the link.
tSpaceCheck CheckTargetSpace(tFileOpKind kind, const std::vector<QByteArray> &sources, const QByteArray &target)
{
    std::vector<struct stat> stats(sources.size());
    std::vector<char> found(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        found[i] = (kind == tFileOpKind::Copy ? ::stat(sources[i].constData(), &stats[i])
                                              : ::lstat(sources[i].constData(), &stats[i])) == 0;
    return ::CheckTargetSpace(kind, stats, found, target);
}

} // namespace

// Each file takes whole blocks of the target; a file listed twice and a move
// within the target's file system add nothing; a link is followed by a copy.
TEST(SpaceCheck, NeedsWholeTargetBlocksForWhatIsWritten)
{
    auto fs = mountFresh(Kind::Tmpfs, 1 << 20);
    ASSERT_TRUE(fs);
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(fs->path().constData(), &vfs), 0);
    const quint64 block = vfs.f_frsize;
    ASSERT_GT(block, 1u);
    const QByteArray target = makeDir(fs->path() + "/t");

    QTemporaryDir disk;
    const QByteArray d = disk.path().toUtf8();
    const QByteArray one = d + "/one", full = d + "/full", over = d + "/over", empty = d + "/empty";
    ASSERT_TRUE(writeFile(one, "x"));
    ASSERT_TRUE(writeFile(full, QByteArray(int(block), 'f')));
    ASSERT_TRUE(writeFile(over, QByteArray(int(block) + 1, 'o')));
    ASSERT_TRUE(writeFile(empty, {}));
    const QByteArray link = d + "/link";
    ASSERT_EQ(::symlink(over.constData(), link.constData()), 0);
    const QByteArray local = fs->path() + "/local";
    ASSERT_TRUE(writeFile(local, QByteArray(int(block) * 3, 'l')));

    struct Case {
        const char *what;
        tFileOpKind kind;
        std::vector<QByteArray> sources;
        quint64 blocks;
    };
    const Case cases[] = {
        {"sizes round up", tFileOpKind::Copy, {one, full, over, empty}, 1 + 1 + 2 + 0},
        {"a file listed twice counts once", tFileOpKind::Copy, {one, one}, 1},
        {"a copy reads through a link", tFileOpKind::Copy, {link}, 2},
        {"a copy of a file already on the target", tFileOpKind::Copy, {local}, 3},
        {"a move within the target's file system writes nothing", tFileOpKind::Move, {local}, 0},
        {"a move from elsewhere writes it all", tFileOpKind::Move, {one, over, local}, 1 + 2},
        {"a missing source is left to the job", tFileOpKind::Copy, {d + "/gone", one}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const tSpaceCheck check = CheckTargetSpace(c.kind, c.sources, target);
        ASSERT_TRUE(check.Known);
        EXPECT_EQ(check.Needed, c.blocks * block);
        EXPECT_TRUE(check.TooLarge.empty());
        EXPECT_TRUE(check.fits());
        EXPECT_LE(check.Free, 1u << 20);
        EXPECT_GT(check.Free, 1u << 19);
    }

    // More than the target holds: refused, by both figures.
    const QByteArray big = d + "/big";
    ASSERT_TRUE(writeFile(big, QByteArray(2 << 20, 'b')));
    const tSpaceCheck tooMuch = CheckTargetSpace(tFileOpKind::Copy, {one, big}, target);
    EXPECT_EQ(tooMuch.Needed, block + (2u << 20));
    EXPECT_FALSE(tooMuch.fits());
    // A target that cannot be examined is left to the job.
    const tSpaceCheck unknown = CheckTargetSpace(tFileOpKind::Copy, {big}, d + "/no-such-folder");
    EXPECT_FALSE(unknown.Known);
    EXPECT_TRUE(unknown.fits());
}

// The job writes only the data of a file with holes. A target that keeps
// holes needs only the blocks under that data: a file far larger than the
// target, with little data, fits it. A target that does not keep them
// (exFAT) needs the whole size. A source replaced since the job's look
// counts by the size that look saw.
TEST(SpaceCheck, AFileWithHolesCountsByItsDataWhereTheTargetKeepsHoles)
{
    auto tmpfs = mountFresh(Kind::Tmpfs, 1 << 20);
    auto exfat = mountFresh(Kind::ExfatFuse, 16ull << 20);
    ASSERT_TRUE(tmpfs && exfat);
    const QByteArray target = makeDir(tmpfs->path() + "/t");
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(target.constData(), &vfs), 0);
    const quint64 block = vfs.f_frsize;

    // 64 MiB with data in three places: the start, the middle (across a
    // block border) and the very end. Made on the tmpfs, which keeps holes
    // wherever the disk under /tmp is.
    const QByteArray sparse = makeDir(tmpfs->path() + "/s") + "/sparse.img";
    const qint64 size = 64ll << 20;
    const int fd = ::open(sparse.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray piece(100, 'd');
    for (const qint64 at : {qint64(0), (32ll << 20) - 50, size - 100})
        ASSERT_EQ(::pwrite(fd, piece.constData(), size_t(piece.size()), at), piece.size());
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(sparse.constData(), &st), 0);
    ASSERT_LT(st.st_blocks * 512, size) << "the source has no holes";
    const QByteArray dense = makeDir(tmpfs->path() + "/d") + "/dense";
    ASSERT_TRUE(writeFile(dense, QByteArray(100, 'x')));

    const auto check = [](tFileOpKind kind, const std::vector<QByteArray> &sources, const QByteArray &to, bool paths) {
        std::vector<struct stat> stats(sources.size());
        std::vector<char> found(sources.size(), 1);
        for (size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(::stat(sources[i].constData(), &stats[i]), 0);
        std::function<QByteArray(size_t)> pathOf;
        if (paths)
            pathOf = [&sources](size_t i) { return sources[i]; };
        return ::CheckTargetSpace(kind, stats, found, to, pathOf);
    };
    struct Case {
        const char *what;
        QByteArray target;
        bool paths;
        quint64 needed;
        bool fits;
    };
    const Case cases[] = {
        {"holes kept: the data's blocks", target, true, 4 * block + block, true},
        {"no paths to look at: the size", target, false, quint64(size) + block, false},
        {"exFAT keeps no holes: the size", exfat->path(), true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const tSpaceCheck got = check(tFileOpKind::Copy, {sparse, dense}, c.target, c.paths);
        ASSERT_TRUE(got.Known);
        if (c.needed)
            EXPECT_EQ(got.Needed, c.needed);
        else
            EXPECT_GE(got.Needed, quint64(size));
        EXPECT_EQ(got.fits(), c.fits);
    }

    // Replaced by a file without holes after the look: counted by the size
    // the look saw, since the job writes what it finds then.
    std::vector<struct stat> stats(1);
    ASSERT_EQ(::stat(sparse.constData(), &stats[0]), 0);
    const QByteArray moved = sparse + ".old";
    ASSERT_EQ(::rename(sparse.constData(), moved.constData()), 0);
    ASSERT_TRUE(writeFile(sparse, "now small"));
    const tSpaceCheck replaced = ::CheckTargetSpace(tFileOpKind::Copy, stats, std::vector<char>(1, 1), target,
                                                    [&sparse](size_t) { return sparse; });
    EXPECT_EQ(replaced.Needed, quint64(size));
}

// FAT32 holds files up to 4 GiB - 1 byte: a larger one is named before the
// job, the largest that fits is not. Other targets take both.
TEST(SpaceCheck, FilesTooLargeForFat32AreNamed)
{
    QTemporaryDir disk;
    const QByteArray d = disk.path().toUtf8();
    const QByteArray small = d + "/small";
    ASSERT_TRUE(writeFile(small, "s"));
    const QByteArray largest = sparseFile(d + "/largest", 0xFFFFFFFFll);
    const QByteArray huge = sparseFile(d + "/huge", 0x100000000ll);
    for (const Kind kind : {Kind::FatFuse, Kind::ExfatFuse}) {
        SCOPED_TRACE(tMountedFs::kindName(kind));
        auto fs = mountFresh(kind, 64ull << 20);
        if (!fs)
            continue;
        const tSpaceCheck check = CheckTargetSpace(tFileOpKind::Copy, {small, huge, largest}, fs->path());
        ASSERT_TRUE(check.Known);
        if (kind == Kind::FatFuse) {
            EXPECT_EQ(check.TooLarge, std::vector<int>{1});
        } else {
            EXPECT_TRUE(check.TooLarge.empty());
            EXPECT_FALSE(check.fits()); // 4 GiB onto 64 MiB
        }
    }
}

// fusefat reports a size of nothing, all of it taken. Taken at its word the
// check refused every job onto such a stick; a file system that reports no
// size is left to the job, which fails only what does not fit.
TEST(SpaceCheck, ATargetThatReportsNoSizeIsLeftToTheJob)
{
    auto fs = mountFresh(Kind::FatFuse, 64ull << 20);
    ASSERT_TRUE(fs);
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(fs->path().constData(), &vfs), 0);
    ASSERT_EQ(vfs.f_blocks, 0u) << "fusefat reports its size now; this case needs another driver";
    QTemporaryDir disk;
    const QByteArray small = disk.path().toUtf8() + "/small";
    ASSERT_TRUE(writeFile(small, "s"));
    const tSpaceCheck check = CheckTargetSpace(tFileOpKind::Copy, {small}, fs->path());
    EXPECT_TRUE(check.Known);
    EXPECT_FALSE(check.SpaceKnown);
    EXPECT_TRUE(check.fits());
}
