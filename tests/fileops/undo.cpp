// Undoing a copy touches only copies still exactly as the job left them,
// and only while their originals are still there.
#include "fileops/JobUndo.h"
#include "FileOpSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fotest;

TEST(JobUndo, CopyUndoRemovesOnlyUnchangedCopiesOfOriginalsStillThere)
{
    QTemporaryDir tmp;
    const QByteArray root = tmp.path().toUtf8();
    const QByteArray src = makeDir(root + "/src"), target = makeDir(root + "/t");
    const char *const names[] = {"same", "rewritten", "touched", "replaced", "removed", "original-gone", "linked"};
    std::vector<QByteArray> sources;
    for (const char *n : names) {
        sources.push_back(src + "/" + n);
        ASSERT_TRUE(writeFile(sources.back(), QByteArray("data of ") + n));
        // Times in the past, as most files have: a copy keeps them.
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, sources.back().constData(), old, 0), 0);
    }
    const QByteArray link = root + "/link-to-linked";
    ASSERT_EQ(::symlink(sources.back().constData(), link.constData()), 0);
    sources.back() = link; // a copy reads through it
    sources.push_back(src + "/never-there");

    const tFileOpResult result = runJob(tFileOpKind::Copy, sources, target);
    const tJobRecord record = RecordOfJob(result);
    ASSERT_EQ(record.Files.size(), std::size(names)); // the missing source did nothing
    for (const tPublishedFile &f : record.Files) {
        struct stat st {};
        ASSERT_EQ(::lstat(f.FinalPath.constData(), &st), 0);
        EXPECT_EQ(FileStampOf(st), f.Stamp) << f.FinalPath.constData();
    }
    auto copyOf = [&](const char *n) { return target + "/" + n; };
    ASSERT_TRUE(writeFile(copyOf("rewritten"), "DATA OF REWRITTEN"));
    const struct timespec later[2] = {{1000000001, 0}, {1000000001, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, copyOf("touched").constData(), later, 0), 0);
    ASSERT_EQ(::unlink(copyOf("replaced").constData()), 0);
    ASSERT_TRUE(writeFile(copyOf("replaced"), "data of replaced"));
    ASSERT_EQ(::unlink(copyOf("removed").constData()), 0);
    ASSERT_EQ(::unlink((src + "/original-gone").constData()), 0);

    const std::pair<tUndoCheck, int> want[] = {
        {tUndoCheck::Ready, 0}, {tUndoCheck::Changed, 0}, {tUndoCheck::Changed, 0}, {tUndoCheck::Changed, 0},
        {tUndoCheck::Gone, 0}, {tUndoCheck::OriginalGone, 0}, {tUndoCheck::Ready, 0},
    };
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        const QByteArray before = readFile(record.Files[i].FinalPath);
        EXPECT_EQ(UndoCopy(record.Files[i]), want[i]);
        if (want[i].first == tUndoCheck::Ready)
            EXPECT_FALSE(exists(record.Files[i].FinalPath));
        else
            EXPECT_EQ(readFile(record.Files[i].FinalPath), before); // kept as it was (or still missing)
    }
    EXPECT_EQ(listDir(target), (std::vector<QByteArray>{"original-gone", "replaced", "rewritten", "touched"}));
    EXPECT_EQ(readFile(src + "/same"), "data of same"); // originals untouched
}

// Where the target keeps times of its own (WebDAV, FTP, KIO's SMB worker),
// the server may still move a copy's time after the job saw it. A copy of
// the job's size is then known by its data: it goes while it holds exactly
// its original's bytes, and stays when other bytes of the same size replaced
// them. A copy whose time was its original's goes by its stamp as before.
TEST(JobUndo, WhereTheServerMadeUpTheTimeACopyIsKnownByItsData)
{
    QTemporaryDir tmp;
    const QByteArray root = tmp.path().toUtf8();
    const QByteArray src = makeDir(root + "/src"), target = makeDir(root + "/t");
    const char *const names[] = {"same", "other bytes", "stamped"};
    std::vector<QByteArray> sources;
    for (const char *n : names) {
        sources.push_back(src + "/" + n);
        ASSERT_TRUE(writeFile(sources.back(), content(7, 3 << 20)));
    }
    tJobRecord record = RecordOfJob(runJob(tFileOpKind::Copy, sources, target));
    ASSERT_EQ(record.Files.size(), std::size(names));
    // As the engine records copies on such a target: their times its own.
    record.Files[0].Stamp.OwnTime = record.Files[1].Stamp.OwnTime = true;
    QByteArray other = content(7, 3 << 20);
    other[other.size() - 1] = char(other[other.size() - 1] ^ 1);
    ASSERT_TRUE(writeFile(target + "/other bytes", other));
    for (const tPublishedFile &f : record.Files) {
        const struct timespec later[2] = {{0, UTIME_OMIT}, {f.Stamp.MTimeNs / 1000000000 + 3, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, f.FinalPath.constData(), later, 0), 0);
    }
    EXPECT_EQ(UndoCopy(record.Files[0]).first, tUndoCheck::Ready);
    EXPECT_EQ(UndoCopy(record.Files[1]).first, tUndoCheck::Changed);
    EXPECT_EQ(UndoCopy(record.Files[2]).first, tUndoCheck::Changed);
    EXPECT_EQ(listDir(target), (std::vector<QByteArray>{"other bytes", "stamped"}));
}

// A move within one file system is recorded with the file's own stamp, and
// the files group by the folder each came from, in list order.
TEST(JobUndo, MovedFilesGroupByTheFolderEachCameFrom)
{
    QTemporaryDir tmp;
    const QByteArray root = tmp.path().toUtf8();
    const QByteArray a = makeDir(root + "/a"), b = makeDir(root + "/b"), target = makeDir(root + "/t");
    std::vector<QByteArray> sources = {a + "/1", b + "/2", a + "/3", b + "/4"};
    for (const QByteArray &s : sources)
        ASSERT_TRUE(writeFile(s, s));
    struct stat before {};
    ASSERT_EQ(::lstat(sources[0].constData(), &before), 0);
    const tJobRecord record = RecordOfJob(runJob(tFileOpKind::Move, sources, target));
    ASSERT_EQ(record.Files.size(), 4u);
    EXPECT_EQ(record.Operation, tFileOpKind::Move);
    EXPECT_EQ(record.Files[0].Stamp, FileStampOf(before));
    EXPECT_EQ(CheckForUndo(record.Files[0], tFileOpKind::Move), tUndoCheck::Ready);
    const auto groups = GroupByOriginalFolder(record.Files, {0, 1, 2, 3});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first, a + "/");
    EXPECT_EQ(groups[0].second, (std::vector<int>{0, 2}));
    EXPECT_EQ(groups[1].first, b + "/");
    EXPECT_EQ(groups[1].second, (std::vector<int>{1, 3}));
}
