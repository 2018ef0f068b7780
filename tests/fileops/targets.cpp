// The engine on the file systems people copy to, freshly made and mounted:
// ext4, xfs, btrfs and tmpfs in the kernel, exFAT, FAT32 and NTFS through
// FUSE as USB sticks are mounted, SFTP shares through sshfs, a cloud mount
// through rclone, Windows, SFTP, WebDAV and FTP shares as GNOME's and KDE's
// desktops open them, WebDAV through davfs2, and encrypted folders (CryFS,
// gocryptfs, EncFS). Each one lacks something else (unnamed files, rename without
// replace, hard links, letter case, names, sizes, lasting inode numbers,
// times, writes that reach the disk when asked).
#include "fileops/FileOperation.h"
#include "fileops/JobUndo.h"
#include "FileOpSupport.h"
#include "support/MountedFs.h"

#include <QFile>
#include <QTemporaryDir>
#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <atomic>
#include <chrono>
#include <csignal>

using namespace fotest;
using Kind = tMountedFs::Kind;

namespace {

// A fresh file system of that kind; a failure to make one fails the test
// (these machines have every kind) and gives null. KOVRIN_TARGET_KINDS
// ("gvfs-smb,exfat-fuse") keeps the tests to those kinds, for a hunt.
std::unique_ptr<tMountedFs> mountFresh(Kind kind, quint64 size, const QByteArray &options = {})
{
    const QByteArray only = qgetenv("KOVRIN_TARGET_KINDS");
    if (!only.isEmpty() && !only.split(',').contains(tMountedFs::kindName(kind)))
        return nullptr;
    QString reason;
    auto fs = tMountedFs::mount(kind, size, &reason, options);
    if (!fs)
        ADD_FAILURE() << tMountedFs::kindName(kind) << ": " << reason.toStdString();
    return fs;
}

struct Sources {
    QTemporaryDir tmp;
    QByteArray root = tmp.path().toUtf8();
    QByteArray file(const QByteArray &folder, const QByteArray &name, const QByteArray &data, mode_t mode = 0644)
    {
        makeDir(root + "/" + folder);
        const QByteArray p = root + "/" + folder + "/" + name;
        EXPECT_TRUE(writeFile(p, data, mode));
        ::chmod(p.constData(), mode);
        return p;
    }
};

std::vector<QByteArray> visibleNames(const QByteArray &dir)
{
    std::vector<QByteArray> out;
    for (const QByteArray &n : listDir(dir))
        if (!n.startsWith(".Trash") && n != "lost+found" && n != "System Volume Information")
            out.push_back(n);
    return out;
}

// WebDAV and FTP servers keep no time a client gives, and KIO's SMB worker
// gives none: there a copy's time is the server's own. davfs2 shows a time
// given until it forgets it; the server has its own.
bool keepsOwnTimes(Kind kind)
{
    return kind == Kind::GvfsDav || kind == Kind::GvfsFtp || kind == Kind::KioSmb || kind == Kind::Davfs;
}

// A folder in the mounted file system for one part of a test.
QByteArray sub(const tMountedFs &fs, const char *name) { return makeDir(fs.path() + "/" + name); }

// Runs a test's body on a fresh file system of each kind in turn, named in
// its failures. A kind that cannot be made fails the test (see mountFresh),
// and the other kinds still run.
template <class Body>
void onEachKind(std::initializer_list<Kind> kinds, quint64 size, Body &&body)
{
    for (Kind kind : kinds) {
        SCOPED_TRACE(tMountedFs::kindName(kind));
        if (auto fs = mountFresh(kind, size))
            body(*fs, kind);
    }
}

// davfs2 keeps each file in a cache file named after it with 7 characters
// more, so it takes no longer names.
constexpr int DavfsNameMax = 248;

// The longest name a kind takes, in bytes: davfs2's cache, and EncFS's
// names once encrypted, are themselves names of at most 255.
int nameMax(Kind kind) { return kind == Kind::Davfs ? DavfsNameMax : kind == Kind::Encfs ? 175 : 255; }

// davfs2 sends a file to the server some seconds after it was closed (ten,
// unless told otherwise): waits until the server has all of it.
void awaitDavfsUpload(const tMountedFs &fs, const QByteArray &path, const QByteArray &data)
{
    const QByteArray onServer = fs.remotePath() + path.mid(fs.path().size());
    for (int tries = 0; tries < 1500; ++tries) {
        if (readFile(onServer) == data)
            return;
        ::usleep(20000);
    }
    ADD_FAILURE() << path.constData() << " never reached the server";
}

// GVfs's WebDAV folder sends a file to the server after it is closed, while
// the writer goes on; until then the folder does not list it. Asked afresh,
// the folder gives the server's time once the file is there.
void awaitUpload(const QByteArray &path)
{
    for (int tries = 0; tries < 1000; ++tries) {
        struct statx sx {};
        if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_MTIME, &sx) == 0
            && (sx.stx_mtime.tv_sec != 0 || sx.stx_mtime.tv_nsec != 0))
            return;
        ::usleep(20000);
    }
    ADD_FAILURE() << path.constData() << " never reached the server";
}

} // namespace

// Copy and move onto every kind: same names from two folders, names that
// differ only in letter case, a move within the target's own file system.
// Nothing is lost, nothing overwritten, no temporary left, and the data is
// what the file system really stored (checked after a remount). The stamp
// kept for undo is the copy's time as the file system stored it (FAT keeps
// two-second times, which its FUSE driver shows only from the disk).
TEST(FileOpTargets, CopyAndMoveOntoEveryKindOfFileSystem)
{
    for (Kind kind : tMountedFs::allKinds()) {
        SCOPED_TRACE(tMountedFs::kindName(kind));
        const bool ignoresCase = kind == Kind::ExfatFuse || kind == Kind::FatFuse || kind == Kind::GvfsSmb || kind == Kind::KioSmb;
        auto fs = mountFresh(kind, 64ull << 20);
        if (!fs)
            continue;
        Sources s;
        const std::vector<QByteArray> copied = {
            s.file("one", "same.txt", "first"), s.file("two", "same.txt", "second"),
            s.file("one", "Upper.TXT", "upper"), s.file("two", "upper.txt", "lower"),
            s.file("one", "big.bin", content(7, 3 << 20)),
        };
        ASSERT_TRUE(writeFile(sub(*fs, "copy") + "/same.txt", "resident"));
        if (kind == Kind::GvfsDav)
            awaitUpload(fs->path() + "/copy/same.txt");
        const QByteArray copyTo = fs->path() + "/copy";
        tFileOpResult r = runJob(tFileOpKind::Copy, copied, copyTo);
        ASSERT_EQ(r.count(tFileOpStatus::Done), 5) << r.Files[0].Reason.toStdString();
        // What undo later compares with: each copy as it now is, and its time
        // and size as the file system stored them.
        std::vector<tFileStamp> published;
        std::vector<QByteArray> copiedTo;
        for (const tFileOpOutcome &o : r.Files) {
            struct stat st {};
            ASSERT_EQ(::lstat(o.FinalPath.constData(), &st), 0);
            const tFileStamp now = FileStampOf(st);
            EXPECT_TRUE(o.Published.matches(now)) << o.FinalPath.constData();
            EXPECT_EQ(o.Published.OwnTime, keepsOwnTimes(kind))
                << o.FinalPath.constData();
            // FUSE numbers do not last (see the undo test below): left out there.
            EXPECT_EQ(o.Published.Inode == 0, tMountedFs::isFuseKind(kind)) << o.FinalPath.constData();
            published.push_back(o.Published);
            copiedTo.push_back(o.FinalPath);
        }

        // Into the target's file system from the disk, and within it.
        const QByteArray inside = sub(*fs, "inside");
        ASSERT_TRUE(writeFile(inside + "/within.dat", "moved within"));
        if (kind == Kind::GvfsDav)
            awaitUpload(inside + "/within.dat");
        const QByteArray moveTo = sub(*fs, "move");
        ASSERT_TRUE(writeFile(moveTo + "/within.dat", "resident"));
        if (kind == Kind::GvfsDav)
            awaitUpload(moveTo + "/within.dat");
        const std::vector<QByteArray> moved = {s.file("m", "from disk.dat", content(8, 100 << 10)), inside + "/within.dat"};
        r = runJob(tFileOpKind::Move, moved, moveTo);
        ASSERT_EQ(r.count(tFileOpStatus::Done), 2) << r.Files[0].Reason.toStdString() << " / " << r.Files[1].Reason.toStdString();
        EXPECT_EQ(r.Files[1].FinalPath, moveTo + "/within (2).dat");
        for (const QByteArray &m : moved)
            EXPECT_FALSE(exists(m));

        QString err;
        ASSERT_TRUE(fs->remount(&err)) << err.toStdString();
        for (size_t i = 0; i < copiedTo.size(); ++i) {
            struct stat st {};
            ASSERT_EQ(::lstat(copiedTo[i].constData(), &st), 0);
            const tFileStamp now = FileStampOf(st);
            EXPECT_EQ(now.Size, published[i].Size) << copiedTo[i].constData();
            // A server's own time may have moved on as it stored the copy
            // (kio-fuse showed its own guess until it asked the server).
            if (published[i].OwnTime) {
                EXPECT_GE(now.MTimeNs, published[i].MTimeNs) << copiedTo[i].constData();
            } else {
                EXPECT_EQ(now.MTimeNs, published[i].MTimeNs) << copiedTo[i].constData();
            }
        }
        EXPECT_EQ(readFile(copyTo + "/same.txt"), "resident");
        EXPECT_EQ(readFile(copyTo + "/same (2).txt"), "first");
        EXPECT_EQ(readFile(copyTo + "/same (3).txt"), "second");
        EXPECT_EQ(readFile(copyTo + "/Upper.TXT"), "upper");
        EXPECT_EQ(readFile(copyTo + (ignoresCase ? "/upper (2).txt" : "/upper.txt")), "lower");
        EXPECT_EQ(readFile(copyTo + "/big.bin"), content(7, 3 << 20));
        EXPECT_EQ(visibleNames(copyTo).size(), 6u); // no temporary, no placeholder left
        EXPECT_EQ(readFile(moveTo + "/from disk.dat"), content(8, 100 << 10));
        EXPECT_EQ(readFile(moveTo + "/within.dat"), "resident");
        EXPECT_EQ(readFile(moveTo + "/within (2).dat"), "moved within");
        EXPECT_EQ(visibleNames(moveTo).size(), 3u);
    }
}

// Files gathered off a stick or a share onto the disk, as people collect
// photos from a camera card or documents from a NAS: copied, then moved. The
// source side of a FUSE driver has its own ways (times and change times as
// the driver makes them up, numbers that do not last, a WebDAV file sent on
// after it is closed), and none of them may make a file fail or go before
// its copy is safe.
TEST(FileOpTargets, FilesComeOffEveryStickAndShareOntoTheDisk)
{
    onEachKind({Kind::ExfatFuse, Kind::FatFuse, Kind::NtfsFuse, Kind::Sshfs, Kind::SshfsPlain, Kind::Rclone, Kind::GvfsSmb,
                Kind::GvfsSftp, Kind::GvfsDav, Kind::GvfsFtp, Kind::KioSmb, Kind::Davfs, Kind::Gocryptfs, Kind::Cryfs, Kind::Encfs},
               64ull << 20, [&](tMountedFs &fs, Kind kind) {
        const std::vector<std::pair<const char *, QByteArray>> files = {
            {"one/photo.jpg", content(1, 3 << 20)}, {"two/photo.jpg", content(2, 5000)},
            {"two/empty.txt", QByteArray()}, {"two/notes 100%.txt", "notes"}};
        std::vector<QByteArray> list;
        makeDir(fs.path() + "/one");
        makeDir(fs.path() + "/two");
        for (const auto &[name, data] : files) {
            list.push_back(fs.path() + "/" + name);
            ASSERT_TRUE(writeFile(list.back(), data));
            if (kind == Kind::GvfsDav)
                awaitUpload(list.back());
        }
        QTemporaryDir disk;
        const QByteArray copyTo = makeDir(disk.path().toUtf8() + "/copied");
        tFileOpResult r = runJob(tFileOpKind::Copy, list, copyTo);
        ASSERT_EQ(r.count(tFileOpStatus::Done), 4) << r.Files[0].Reason.toStdString() << " / " << r.Files[1].Reason.toStdString();
        const char *const names[] = {"photo.jpg", "photo (2).jpg", "empty.txt", "notes 100%.txt"};
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(r.Files[i].FinalPath, copyTo + "/" + names[i]);
            EXPECT_TRUE(readFile(copyTo + "/" + names[i]) == files[i].second) << names[i];
            EXPECT_TRUE(readFile(list[i]) == files[i].second) << names[i];
        }

        const QByteArray moveTo = makeDir(disk.path().toUtf8() + "/moved");
        r = runJob(tFileOpKind::Move, list, moveTo);
        ASSERT_EQ(r.count(tFileOpStatus::Done), 4) << r.Files[0].Reason.toStdString() << " / " << r.Files[1].Reason.toStdString();
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_TRUE(readFile(moveTo + "/" + names[i]) == files[i].second) << names[i];
            EXPECT_FALSE(exists(list[i])) << names[i];
        }
        EXPECT_EQ(listDir(moveTo).size(), 4u);
    });
}

// FUSE drivers number files only while the system remembers them: exFAT's
// and FAT's give a file another number once it was forgotten, and sshfs
// also gives a copy another number when it is named; a mount made again may
// get another device number. After a job onto each, the system forgets its
// files (a remount, then the caches dropped): undo still finds the copies
// and the moved file as the job left them, and a copy changed since is
// still kept. On the share a move also checks each copy before its source
// goes, whatever its number.
TEST(FileOpTargets, UndoWhereFileNumbersDoNotLast)
{
    onEachKind({Kind::ExfatFuse, Kind::FatFuse, Kind::Sshfs, Kind::SshfsPlain, Kind::GvfsSmb, Kind::GvfsSftp, Kind::GvfsDav,
                Kind::GvfsFtp, Kind::KioSmb, Kind::Davfs}, 0, [&](tMountedFs &fs, Kind kind) {
        Sources s;
        const std::vector<QByteArray> copied = {s.file("c", "kept.txt", "one"), s.file("c", "changed.txt", "two")};
        const std::vector<QByteArray> moved = {s.file("m", "moved.bin", content(3, 200 << 10)),
                                               s.file("m", "rewritten.bin", content(4, 200 << 10))};
        const QByteArray to = sub(fs, "share");
        const tJobRecord copies = RecordOfJob(runJob(tFileOpKind::Copy, copied, to));
        const tFileOpResult r = runJob(tFileOpKind::Move, moved, to);
        ASSERT_EQ(r.count(tFileOpStatus::Done), 2) << r.Files[0].Reason.toStdString();
        const tJobRecord move = RecordOfJob(r);
        ASSERT_EQ(copies.Files.size(), 2u);

        struct stat before {}, after {};
        ASSERT_EQ(::lstat((to + "/kept.txt").constData(), &before), 0);
        // Where the server keeps a time of its own, it may move it later
        // than the job saw (as it does when storing a large copy takes a
        // while): undo then knows the copy and the moved file by their data.
        // (FTP lists times to the minute.)
        const bool ownTimes = keepsOwnTimes(kind);
        ASSERT_EQ(copies.Files[0].Stamp.OwnTime, ownTimes);
        ASSERT_EQ(move.Files[0].Stamp.OwnTime, ownTimes);
        for (const tPublishedFile *f : {&copies.Files[0], &move.Files[0], &move.Files[1]}) {
            if (!ownTimes)
                break;
            // davfs2's upload would otherwise undo what is done on the server here.
            if (kind == Kind::Davfs) {
                const QByteArray sent = f == &copies.Files[0] ? QByteArray("one")
                                                              : content(f == &move.Files[0] ? 3 : 4, 200 << 10);
                awaitDavfsUpload(fs, f->FinalPath, sent);
            }
            const QByteArray onServer = fs.remotePath() + f->FinalPath.mid(fs.path().size());
            // Other data of the same size is another file, whatever its time.
            if (f == &move.Files[1]) {
                QByteArray other = content(4, 200 << 10);
                other[0] = char(other[0] ^ 1);
                ASSERT_TRUE(writeFile(onServer, other));
            }
            const struct timespec later[2] = {{0, UTIME_OMIT}, {f->Stamp.MTimeNs / 1000000000 + 120, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, onServer.constData(), later, 0), 0) << onServer.constData();
        }
        QString err;
        // Another mount takes the device number meanwhile, as other sticks
        // and shares do between a job and its undo. Tests running beside
        // this one mount and unmount too, and may free a lower number just
        // then, which the other mount takes: then once more.
        const bool numberMayLast = tMountedFs::isDesktopShareKind(kind) || kind == Kind::ExfatFuse;
        std::vector<std::unique_ptr<tMountedFs>> others;
        for (int tries = 0; tries < 3; ++tries) {
            ASSERT_TRUE(fs.unmount(&err)) << err.toStdString();
            others.push_back(mountFresh(Kind::Tmpfs, 1 << 20));
            ASSERT_TRUE(fs.remount(&err)) << err.toStdString();
            struct stat mounted {};
            if (numberMayLast || (::stat(fs.path().constData(), &mounted) == 0 && mounted.st_dev != before.st_dev))
                break;
        }
        ::sync();
        QFile forget(QStringLiteral("/proc/sys/vm/drop_caches"));
        ASSERT_TRUE(forget.open(QIODevice::WriteOnly) && forget.write("2") == 1 && forget.flush());
        forget.close();
        ASSERT_EQ(::lstat((to + "/kept.txt").constData(), &after), 0);
        // gvfsd-fuse and kio-fuse number files in the order they are looked
        // up, so the same steps after a remount give the same numbers, which
        // mean nothing there all the same; their mounts may get their old
        // device number back, and exFAT is on its loop device, which may come
        // back the same.
        if (!tMountedFs::isDesktopShareKind(kind)) {
            EXPECT_NE(before.st_ino, after.st_ino) << "the numbers lasted: this tests nothing";
        }
        if (!numberMayLast) {
            EXPECT_NE(before.st_dev, after.st_dev) << "the device number lasted: this tests less";
        }
        ASSERT_TRUE(writeFile(to + "/changed.txt", "changed since"));
        if (kind == Kind::GvfsDav)
            awaitUpload(to + "/changed.txt");
        if (copies.Files[0].Stamp.OwnTime) {
            ASSERT_FALSE(copies.Files[0].Stamp.matches(FileStampOf(after))) << "the server's time did not move";
        }

        EXPECT_EQ(CheckForUndo(move.Files[0], tFileOpKind::Move), tUndoCheck::Ready);
        EXPECT_EQ(CheckForUndo(move.Files[1], tFileOpKind::Move), ownTimes ? tUndoCheck::Changed : tUndoCheck::Ready);
        EXPECT_EQ(UndoCopy(copies.Files[0]).first, tUndoCheck::Ready);
        EXPECT_EQ(UndoCopy(copies.Files[1]).first, tUndoCheck::Changed);
        EXPECT_FALSE(exists(to + "/kept.txt"));
        EXPECT_EQ(readFile(to + "/changed.txt"), "changed since");
    });
}

// A file someone has open in the target keeps its name and its data. The
// FUSE library under sshfs moves an open file aside before a plain rename
// onto its name (and deletes it once closed), so that rename replaces it even
// on a server whose own rename never does; the copy gets the next name.
TEST(FileOpTargets, AFileOpenInTheTargetIsNotReplaced)
{
    onEachKind({Kind::Sshfs, Kind::SshfsPlain, Kind::GvfsSmb, Kind::GvfsSftp, Kind::GvfsFtp, Kind::KioSmb, Kind::Davfs}, 0,
               [&](tMountedFs &fs, Kind kind) {
        Sources s;
        const QByteArray to = sub(fs, "t");
        ASSERT_TRUE(writeFile(to + "/open.txt", "in use"));
        const int fd = ::open((to + "/open.txt").constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The first copy finds how names are given on this share, the second
        // meets the open file.
        const tFileOpResult r =
            runJob(tFileOpKind::Copy, {s.file("c", "first.txt", "first"), s.file("c", "open.txt", "copy")}, to);
        EXPECT_EQ(readFile(to + "/open.txt"), "in use");
        ::close(fd);
        ASSERT_EQ(r.count(tFileOpStatus::Done), 2) << r.Files[0].Reason.toStdString() << " / "
                                                   << r.Files[1].Reason.toStdString();
        EXPECT_EQ(r.Files[1].FinalPath, to + "/open (2).txt");
        EXPECT_EQ(readFile(to + "/open (2).txt"), "copy");
        EXPECT_EQ(readFile(to + "/open.txt"), "in use");
    });
}

// GVfs's WebDAV driver in Debian 12 keeps a server connection for good after
// each rename and stops answering once it has 32, for every program. A job
// onto such a share renames nothing: far more files than that are copied
// there, two of one name among them, and then moved within the share. A job
// still under way after two minutes has hung: the test fails and kills the
// share's driver, which frees the job.
TEST(FileOpTargets, AWebDavShareTakesManyFilesWithoutHanging)
{
    onEachKind({Kind::GvfsDav, Kind::Davfs}, 0, [&](tMountedFs &fs, Kind) {
        auto inTime = [&fs](auto &&job) {
            std::atomic<bool> done{false};
            std::thread t([&] {
                job();
                done = true;
            });
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!done && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const bool inTime = done;
            if (!inTime)
                ::kill(fs.daemonPid(), SIGKILL);
            t.join();
            return inTime;
        };
        Sources s;
        std::vector<QByteArray> copied;
        for (int i = 0; i < 80; ++i)
            copied.push_back(s.file("c", "f" + QByteArray::number(i) + ".txt", "copy " + QByteArray::number(i)));
        copied.push_back(s.file("d", "f0.txt", "another f0"));
        const QByteArray to = sub(fs, "to");
        tFileOpResult r;
        ASSERT_TRUE(inTime([&] { r = runJob(tFileOpKind::Copy, copied, to); })) << "the share stopped answering";
        ASSERT_EQ(r.count(tFileOpStatus::Done), 81) << failuresOf(r);
        EXPECT_EQ(r.Files[80].FinalPath, to + "/f0 (2).txt");
        EXPECT_EQ(readFile(to + "/f0 (2).txt"), "another f0");

        std::vector<QByteArray> moved;
        for (int i = 0; i < 40; ++i)
            moved.push_back(r.Files[i].FinalPath);
        const QByteArray moveTo = sub(fs, "moved");
        ASSERT_TRUE(inTime([&] { r = runJob(tFileOpKind::Move, moved, moveTo); })) << "the share stopped answering";
        ASSERT_EQ(r.count(tFileOpStatus::Done), 40) << r.Files[0].Reason.toStdString();
        for (int i = 0; i < 40; ++i) {
            const QByteArray name = "/f" + QByteArray::number(i) + ".txt";
            EXPECT_EQ(readFile(moveTo + name), "copy " + QByteArray::number(i)) << name.constData();
            EXPECT_FALSE(exists(to + name)) << name.constData();
        }
        EXPECT_EQ(visibleNames(to).size(), 41u);
        EXPECT_EQ(listDir(to).size(), 41u) << "hidden files left";
        EXPECT_EQ(listDir(moveTo).size(), 40u) << "hidden files left";

        // Cancelled in the middle: what stays is what the job reports done,
        // also once the driver has sent on all it was given. The user cancels
        // at the failure of a file that went missing, so the cancel comes at
        // the same point whatever the share's speed (a progress report comes
        // only every 150 ms, and davfs2 takes all these files in less).
        std::vector<QByteArray> larger;
        for (int i = 0; i < 60; ++i)
            larger.push_back(s.file("l", "l" + QByteArray::number(i) + ".bin", content(unsigned(i), 300 << 10)));
        const int gone = 15;
        ASSERT_EQ(::unlink(larger[gone].constData()), 0);
        const QByteArray cancelTo = sub(fs, "cancelled");
        tFileOpRequest req;
        req.Sources = larger;
        req.Target = cancelTo;
        FileOperationJob job(req);
        job.setDecisionHandler([&](const tFileOpError &e) {
            return e.Index == gone ? tFileOpDecision::Cancel : tFileOpDecision::Skip;
        });
        ASSERT_TRUE(inTime([&] { r = job.run(); })) << "the share stopped answering";
        EXPECT_TRUE(r.Aborted);
        std::set<QByteArray> done;
        for (const tFileOpOutcome &o : r.Files)
            if (o.Status == tFileOpStatus::Done) {
                done.insert(o.FinalPath.mid(o.FinalPath.lastIndexOf('/') + 1));
                EXPECT_EQ(readFile(o.FinalPath), readFile(o.Source)) << o.FinalPath.constData();
            }
        for (int i = 0; i < 60; ++i)
            EXPECT_EQ(r.Files[size_t(i)].Status == tFileOpStatus::Done, i < gone) << i;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::vector<QByteArray> there = listDir(cancelTo);
        EXPECT_EQ(std::set<QByteArray>(there.begin(), there.end()), done);
    });
}

// Through sshfs the job names copies whose collision ladders no other copy
// of their batch shares on several threads at once (each name is a round trip
// to the server): by links, or by renames where the server has neither links
// nor renames that replace. Every file must get the very name it gets on a local disk,
// where names are given one after another in list order: names taken before
// the job, the same name from several folders, names that are each other's
// collision names, names alike but for case, compound extensions and trailing
// dots, amid enough plain names that the job names them in several batches.
TEST(FileOpTargets, NamesGivenAtOnceOnAShareAreThoseGivenInTurn)
{
    Sources s;
    std::vector<QByteArray> list;
    const char *const odd[] = {"y.txt", "p100.jpg", "w.", "x.txt", "x.txt", "X.txt", "x (2).txt", "z.tar.gz",
                               "Z.tar.gz", "z (2).tar.gz", "w. (2)", "p7.jpg", "p7 (2).jpg", "x.txt"};
    int nextOdd = 0;
    for (int i = 0; i < 400; ++i) {
        list.push_back(s.file("a" + QByteArray::number(i % 5), "p" + QByteArray::number(i) + ".jpg",
                              "plain " + QByteArray::number(i)));
        if (i % 25 == 24 && nextOdd < int(std::size(odd))) {
            const QByteArray folder = "o" + QByteArray::number(nextOdd);
            list.push_back(s.file(folder, odd[nextOdd], "odd " + QByteArray::number(nextOdd)));
            ++nextOdd;
        }
    }
    ASSERT_EQ(nextOdd, int(std::size(odd)));
    auto takeBefore = [](const QByteArray &dir) {
        for (const char *name : {"y.txt", "p100.jpg", "w. (2)"})
            EXPECT_TRUE(writeFile(dir + "/" + name, "there before"));
    };
    QTemporaryDir local;
    const QByteArray inTurn = makeDir(local.path().toUtf8() + "/t");
    takeBefore(inTurn);
    const tFileOpResult reference = runJob(tFileOpKind::Copy, list, inTurn);
    ASSERT_EQ(reference.count(tFileOpStatus::Done), int(list.size())) << failuresOf(reference);

    onEachKind({Kind::Sshfs, Kind::SshfsPlain}, 0, [&](tMountedFs &fs, Kind) {
        const QByteArray to = sub(fs, "to");
        takeBefore(to);
        const tFileOpResult r = runJob(tFileOpKind::Copy, list, to);
        ASSERT_EQ(r.count(tFileOpStatus::Done), int(list.size())) << failuresOf(r);
        for (size_t i = 0; i < list.size(); ++i) {
            const QByteArray name = r.Files[i].FinalPath.mid(to.size() + 1);
            EXPECT_EQ(name, reference.Files[i].FinalPath.mid(inTurn.size() + 1)) << list[i].constData();
            EXPECT_EQ(readFile(r.Files[i].FinalPath), readFile(list[i])) << name.constData();
        }
        EXPECT_EQ(listDir(to).size(), list.size() + 3) << "hidden files left";
    });
}

// The power goes (or the stick is pulled) right after a job says done: the
// stick's image as its device holds it then has everything the job reported
// done, whole, because a moved file's source is gone by then. A FUSE driver
// keeps much in its own memory and a plain write reaches the device late
// (exFAT loses such files here), so the job has to ask the driver itself.
// Nothing else of the job is left there either.
// The folders were there, synced, before the job.
TEST(FileOpTargets, WhatAJobReportsDoneOutlivesAPowerCutOnAStick)
{
    onEachKind({Kind::ExfatFuse, Kind::FatFuse, Kind::NtfsFuse}, 64ull << 20, [&](tMountedFs &fs, Kind kind) {
        Sources s;
        std::vector<QByteArray> copied, moved;
        for (unsigned i = 0; i < 24; ++i) {
            const QByteArray name = "f" + QByteArray::number(i) + ".dat";
            copied.push_back(s.file("c", name, content(i, 700 + i * 5000)));
            moved.push_back(s.file("m", name, content(100 + i, 900 + i * 7000)));
        }
        sub(fs, "copy");
        sub(fs, "move");
        ::sync();
        tFileOpResult r = runJob(tFileOpKind::Copy, copied, fs.path() + "/copy");
        ASSERT_EQ(r.count(tFileOpStatus::Done), 24) << r.Files[0].Reason.toStdString();
        r = runJob(tFileOpKind::Move, moved, fs.path() + "/move");
        ASSERT_EQ(r.count(tFileOpStatus::Done), 24) << r.Files[0].Reason.toStdString();

        QTemporaryDir keep;
        const QByteArray image = keep.path().toUtf8() + "/cut.img";
        QString err;
        ASSERT_TRUE(fs.snapshotImage(image, &err)) << err.toStdString();
        QByteArray log;
        EXPECT_LE(tMountedFs::repairImage(kind, image, &log), 1) << log.constData(); // 0 clean, 1 repaired
        auto after = tMountedFs::mountImage(kind, image, &err);
        ASSERT_TRUE(after) << err.toStdString();
        for (unsigned i = 0; i < 24; ++i) {
            const QByteArray name = "/f" + QByteArray::number(i) + ".dat";
            EXPECT_EQ(readFile(after->path() + "/copy" + name), content(i, 700 + i * 5000)) << name.constData();
            EXPECT_EQ(readFile(after->path() + "/move" + name), content(100 + i, 900 + i * 7000)) << name.constData();
        }
        // Nothing else, not even a hidden folder of the job: Windows shows those.
        EXPECT_EQ(visibleNames(after->path() + "/move").size(), 24u);
        EXPECT_EQ(visibleNames(after->path() + "/copy").size(), 24u);
    });
}

// An encrypted folder's driver killed right after a move into it said done,
// as when the computer loses power then: every file the job reported moved
// is in the folder, whole, once it is opened again. CryFS keeps what it is
// given in its memory for up to a second, fsync or not.
TEST(FileOpTargets, WhatAMoveIntoAnEncryptedFolderReportsDoneOutlivesItsDriver)
{
    onEachKind({Kind::Cryfs, Kind::Gocryptfs, Kind::Encfs}, 0, [&](tMountedFs &fs, Kind) {
        Sources s;
        std::vector<QByteArray> moved, data;
        for (unsigned i = 0; i < 40; ++i) {
            data.push_back(content(i, 300 + i * 1500));
            moved.push_back(s.file("m" + QByteArray::number(i % 4), "f" + QByteArray::number(i) + ".dat", data.back()));
        }
        const QByteArray to = sub(fs, "vault");
        const tFileOpResult r = runJob(tFileOpKind::Move, moved, to);
        ASSERT_EQ(r.count(tFileOpStatus::Done), 40) << failuresOf(r);
        QString err;
        ASSERT_TRUE(fs.killDaemonAndRemount(&err)) << err.toStdString();
        for (size_t i = 0; i < moved.size(); ++i) {
            EXPECT_FALSE(exists(moved[i])) << moved[i].constData();
            EXPECT_TRUE(readFile(r.Files[i].FinalPath) == data[i]) << r.Files[i].FinalPath.constData();
        }
        EXPECT_EQ(listDir(to).size(), 40u);
    });
}

// A stick pulled out or a share gone mid-move: the FUSE driver dies while
// the job syncs a batch, and from then on every call on the target fails
// with "not connected". The job ends without hanging; each file it reports
// moved is on the stick or share with its data, every other source is still
// where it was, whole, and nothing partial stands under a final name.
TEST(FileOpTargets, AStickOrShareGoneMidMoveLosesNothing)
{
    struct KillAtSync : tFileOpSystem {
        pid_t daemon = 0;
        int killAt = 0;
        std::atomic<int> calls{0};
        void maybeKill()
        {
            if (++calls == killAt)
                ::kill(daemon, SIGKILL);
        }
        int syncfs(int fd) override
        {
            maybeKill();
            return tFileOpSystem::syncfs(fd);
        }
        int fsync(int fd) override
        {
            maybeKill();
            return tFileOpSystem::fsync(fd);
        }
    };
    onEachKind({Kind::ExfatFuse, Kind::Sshfs, Kind::GvfsSmb, Kind::GvfsSftp, Kind::GvfsDav, Kind::GvfsFtp, Kind::KioSmb,
                Kind::Davfs, Kind::Gocryptfs, Kind::Cryfs, Kind::Encfs},
               64ull << 20,
               [&](tMountedFs &fs, Kind kind) {
        ASSERT_NE(fs.daemonPid(), 0);
        Sources s;
        std::vector<QByteArray> moved, data;
        for (unsigned i = 0; i < 300; ++i) {
            data.push_back(content(i, 500 + (i % 7) * 3000));
            moved.push_back(s.file("m", "f" + QByteArray::number(i) + ".dat", data.back()));
        }
        const QByteArray to = sub(fs, "move");
        auto sys = std::make_shared<KillAtSync>();
        sys->daemon = fs.daemonPid();
        // On the shares each copy is fsynced, on the stick each batch synced.
        sys->killAt = kind == Kind::ExfatFuse ? 3 : 200;
        int questions = 0;
        const tFileOpResult r = runJob(tFileOpKind::Move, moved, to, [&](const tFileOpError &) {
            ++questions;
            return tFileOpDecision::SkipAll;
        }, sys);
        ASSERT_GE(sys->calls.load(), sys->killAt) << "the driver was never killed";
        EXPECT_LT(r.count(tFileOpStatus::Done), 300);
        EXPECT_LE(questions, 1);

        QString err;
        const bool reopened = fs.killDaemonAndRemount(&err);
        // CryFS killed in the middle of its writes may leave a folder it
        // cannot open again ("Could not load blob"): the vault is lost, by
        // CryFS's own doing, and the job must have removed no source before
        // CryFS had written out its copy.
        if (!reopened && kind == Kind::Cryfs) {
            EXPECT_EQ(r.count(tFileOpStatus::Done), 0);
            for (size_t i = 0; i < moved.size(); ++i)
                EXPECT_EQ(readFile(moved[i]), data[i]) << moved[i].constData();
            return;
        }
        ASSERT_TRUE(reopened) << err.toStdString();
        // davfs2 sends a file to the server some seconds after it is closed,
        // and whatever it had not sent when it died it puts in its lost+found
        // when mounted again, under the name the file was made with (the
        // copy's hidden one) and 7 characters more. The server may meanwhile
        // hold an empty file under the copy's final name.
        std::set<QByteArray> rescued;
        if (kind == Kind::Davfs)
            for (const QByteArray &n : listDir(fs.path() + "/lost+found"))
                rescued.insert(readFile(fs.path() + "/lost+found/" + n));
        std::set<QByteArray> published;
        for (size_t i = 0; i < moved.size(); ++i) {
            const tFileOpOutcome &o = r.Files[i];
            if (o.Status == tFileOpStatus::Done) {
                EXPECT_FALSE(exists(moved[i])) << moved[i].constData();
                if (kind == Kind::Davfs && readFile(o.FinalPath) != data[i])
                    EXPECT_TRUE(rescued.count(data[i])) << o.FinalPath.constData() << " is not in lost+found either";
                else
                    EXPECT_EQ(readFile(o.FinalPath), data[i]) << o.FinalPath.constData();
                published.insert(o.FinalPath.mid(o.FinalPath.lastIndexOf('/') + 1));
            } else {
                EXPECT_EQ(readFile(moved[i]), data[i]) << moved[i].constData();
            }
        }
        // Whatever else stands there under a final name is some file whole.
        // On the WebDAV share copies are written under their names (a rename
        // there hangs the driver), and the driver sends each to the server as
        // it goes: the copies it was sending when it died may stand there
        // cut short, their sources kept, never with other data. Through
        // davfs2 such a copy stands there empty.
        for (const QByteArray &n : visibleNames(to)) {
            if (published.count(n) || n.startsWith(".kovrin-"))
                continue;
            const int i = n.mid(1, n.indexOf('.') - 1).toInt();
            const QByteArray there = readFile(to + "/" + n);
            if (kind == Kind::GvfsDav || kind == Kind::Davfs)
                EXPECT_TRUE(data[size_t(i)].startsWith(there)) << n.constData();
            else
                EXPECT_EQ(there, data[size_t(i)]) << n.constData();
        }
    });
}

// Seeded random lists on each kind: names that collide exactly and in
// letter case, with their own collision names and with files already in the
// target, the same file listed twice, moves from the disk and from within
// the target's file system. Whatever the list, every done file is in the
// target under a collision name of its own with its data, a moved source is
// gone and a copied one unchanged, each row has a name no other row has,
// what was in the target is untouched, and nothing else is left there.
// KOVRIN_TARGETS_SEED runs the same lists again.
TEST(FileOpTargets, RandomListsKeepEveryFileOnEveryKind)
{
    const QByteArray LongName = QByteArray(247, 'l') + ".txt"; // 251 bytes: "l...l (2).txt" must shorten it
    const char *const names[] = {"a.txt", "A.txt", "a (2).txt", "a.TXT", "b", "B", "b (2)",
                                 "c.tar.gz", "C.tar.gz", "c (2).tar.gz", "d (3).txt", LongName.constData()};
    constexpr int NameCount = int(sizeof names / sizeof *names);
    const char *seedText = std::getenv("KOVRIN_TARGETS_SEED");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : unsigned(::time(nullptr));
    std::printf("random lists seed: %u (KOVRIN_TARGETS_SEED=%u repeats them)\n", seed, seed);
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };

    onEachKind({Kind::Ext4, Kind::Btrfs, Kind::Tmpfs, Kind::ExfatFuse, Kind::FatFuse, Kind::NtfsFuse, Kind::Sshfs,
                      Kind::SshfsPlain, Kind::Rclone, Kind::GvfsSmb, Kind::GvfsSftp, Kind::GvfsDav, Kind::GvfsFtp, Kind::KioSmb,
                      Kind::Davfs, Kind::Gocryptfs, Kind::Cryfs, Kind::Encfs},
               64ull << 20, [&](tMountedFs &fs, Kind kind) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
            const tFileOpKind op = round % 2 ? tFileOpKind::Move : tFileOpKind::Copy;
            Sources s;
            const QByteArray target = sub(fs, ("t" + std::to_string(round)).c_str());
            const QByteArray inside = sub(fs, ("in" + std::to_string(round)).c_str());
            // Files already there; on a target that ignores case some of
            // these creates find their name taken, which is as good.
            for (int k = 0; k < NameCount; ++k)
                if (pick(3) == 0) {
                    const int fd = ::open((target + "/" + names[k]).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                    if (fd >= 0) {
                        EXPECT_EQ(::write(fd, names[k], std::strlen(names[k])), ssize_t(std::strlen(names[k])));
                        ::close(fd);
                        if (kind == Kind::GvfsDav)
                            awaitUpload(target + "/" + names[k]);
                    }
                }
            // What the folder holds, as its server has it on kio-fuse: that
            // lists a name asked for in other letters as a file of its own,
            // beside the one the server found for it.
            const QByteArray listed = kind == Kind::KioSmb ? fs.remotePath() + target.mid(fs.path().size()) : target;
            std::map<QByteArray, QByteArray> before;
            for (const QByteArray &n : visibleNames(listed))
                before[n] = readFile(target + "/" + n);

            std::vector<QByteArray> list;
            std::map<QByteArray, QByteArray> data; // source path -> its content
            for (int k = 0; k < 14; ++k) {
                if (!list.empty() && pick(6) == 0) { // the same file once more
                    list.push_back(list[size_t(pick(int(list.size())))]);
                    continue;
                }
                const int folder = pick(4);
                const bool onShare = op == tFileOpKind::Move && folder == 3;
                // fusefat itself loses track of a folder with a handful of
                // names near 255 characters (cp fails there as well), and
                // davfs2 and EncFS make no name that long.
                const bool noLongName = kind == Kind::FatFuse || (nameMax(kind) < LongName.size() && onShare);
                const QByteArray name = names[pick(noLongName ? NameCount - 1 : NameCount)];
                const QByteArray dir = onShare ? inside + "/" + QByteArray::number(k)
                                               : s.root + "/s" + QByteArray::number(folder) + "/" + QByteArray::number(k);
                ::mkdir(dir.left(dir.lastIndexOf('/')).constData(), 0755);
                makeDir(dir);
                const QByteArray path = dir + "/" + name;
                data[path] = content(seed + unsigned(round * 100 + k), pick(3) == 0 ? 0 : 1 + pick(40000));
                ASSERT_TRUE(writeFile(path, data[path]));
                if (kind == Kind::GvfsDav && path.startsWith(fs.path()))
                    awaitUpload(path);
                list.push_back(path);
            }

            const tFileOpResult r = runJob(op, list, target);
            ASSERT_EQ(r.Files.size(), list.size());
            std::set<QByteArray> given;
            std::set<QByteArray> seen;
            for (size_t i = 0; i < list.size(); ++i) {
                const tFileOpOutcome &o = r.Files[i];
                const QByteArray &src = list[i];
                SCOPED_TRACE(src.constData());
                if (!seen.insert(src).second) {
                    EXPECT_EQ(o.Status, tFileOpStatus::Failed);
                    EXPECT_EQ(o.Step, tFileOpStep::ListedTwice);
                    continue;
                }
                const QByteArray own = src.mid(src.lastIndexOf('/') + 1);
                if (own.size() > nameMax(kind)) {
                    EXPECT_EQ(o.Status, tFileOpStatus::Failed);
                    EXPECT_EQ(o.Step, tFileOpStep::NameTooLong);
                    EXPECT_TRUE(readFile(src) == data[src]);
                    continue;
                }
                ASSERT_EQ(o.Status, tFileOpStatus::Done) << o.Reason.toStdString() << " (step " << int(o.Step) << ")";
                const QByteArray finalName = o.FinalPath.mid(o.FinalPath.lastIndexOf('/') + 1);
                EXPECT_EQ(o.FinalPath, target + "/" + finalName);
                bool collisionName = false;
                for (int n = 1; n < 40 && !collisionName; ++n)
                    collisionName = CollisionName(own, n) == finalName;
                EXPECT_TRUE(collisionName) << finalName.constData() << " for " << own.constData();
                EXPECT_TRUE(given.insert(finalName.toLower()).second || kind == Kind::Ext4 || kind == Kind::Btrfs
                            || kind == Kind::Tmpfs || kind == Kind::NtfsFuse || tMountedFs::isShareKind(kind))
                    << finalName.constData() << " given twice";
                EXPECT_FALSE(before.count(finalName)) << finalName.constData() << " was taken";
                EXPECT_TRUE(readFile(o.FinalPath) == data[src]) << finalName.constData() << " holds other data";
                if (op == tFileOpKind::Move)
                    EXPECT_FALSE(exists(src));
                else
                    EXPECT_TRUE(readFile(src) == data[src]);
            }
            std::set<QByteArray> expected;
            for (const auto &[n, d] : before) {
                expected.insert(n);
                EXPECT_EQ(readFile(target + "/" + n), d) << n.constData() << " was there before and changed";
            }
            for (const tFileOpOutcome &o : r.Files)
                if (o.Status == tFileOpStatus::Done)
                    expected.insert(o.FinalPath.mid(o.FinalPath.lastIndexOf('/') + 1));
            const std::vector<QByteArray> now = listDir(listed);
            EXPECT_EQ(std::set<QByteArray>(now.begin(), now.end()), expected);
        }
    });
}

// FAT and exFAT refuse some characters (the FUSE drivers with ENOENT or
// EPERM, which would read as "no such file") and Windows cannot open names
// with a trailing dot or blank; fusefat takes no letter outside ASCII; FAT32
// holds no file of 4 GiB or more. Those files fail with their own reason,
// nothing is asked, the rest arrives.
TEST(FileOpTargets, NamesAndSizesTheTargetCannotHoldFailOnlyThoseFiles)
{
    Sources s;
    const QByteArray oddNames[] = {"a:b.txt", "why?.txt", "star*.txt", "quote\".txt", "lt<.txt", "gt>.txt",
                                   "bar|.txt", "back\\slash.txt", "dot.", "blank "};
    const QByteArray cyrillic = QStringLiteral("отчёт.txt").toUtf8();
    std::vector<QByteArray> sources = {s.file("n", "plain.txt", "plain"), s.file("n", cyrillic, "report")};
    for (const QByteArray &n : oddNames)
        sources.push_back(s.file("n", n, n));
    // 4 GiB and one byte, all of it a hole: costs nothing to make.
    const QByteArray huge = s.root + "/n/huge.bin";
    ASSERT_TRUE(writeFile(huge, "x"));
    ASSERT_EQ(::truncate(huge.constData(), (4ll << 30) + 1), 0);
    sources.push_back(huge);

    struct Case { Kind kind; bool refusesNames; bool refusesHuge; bool refusesCyrillic; };
    for (const Case &c : {Case{Kind::ExfatFuse, true, false, false}, Case{Kind::FatFuse, true, true, true},
                          Case{Kind::GvfsSmb, true, false, false}, Case{Kind::GvfsSftp, false, false, false},
                          Case{Kind::GvfsDav, false, false, false}, Case{Kind::GvfsFtp, false, false, false},
                          Case{Kind::KioSmb, true, false, false}, Case{Kind::Davfs, false, false, false},
                          Case{Kind::Gocryptfs, false, false, false}, Case{Kind::Cryfs, false, false, false},
                          Case{Kind::Encfs, false, false, false},
                          Case{Kind::Ext4, false, false, false}}) {
        SCOPED_TRACE(tMountedFs::kindName(c.kind));
        auto fs = mountFresh(c.kind, 64ull << 20);
        if (!fs)
            continue;
        std::vector<QByteArray> job = sources;
        if (!c.refusesHuge) // only the refusal is of interest; a 4 GiB file onto 64 MiB is not
            job.pop_back();
        tFileOpRequest req;
        req.Sources = job;
        req.Target = fs->path();
        FileOperationJob run(req);
        int asked = 0;
        run.setDecisionHandler([&](const tFileOpError &) {
            ++asked;
            return tFileOpDecision::Skip;
        });
        const tFileOpResult r = run.run();
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Done);
        for (size_t i = 1; i < job.size(); ++i) {
            const tFileOpOutcome &o = r.Files[i];
            const bool isHuge = job[i] == huge;
            const bool refused = isHuge ? c.refusesHuge : i == 1 ? c.refusesCyrillic : c.refusesNames;
            EXPECT_EQ(o.Status, refused ? tFileOpStatus::Failed : tFileOpStatus::Done) << job[i].constData();
            if (refused) {
                EXPECT_EQ(o.Step, isHuge ? tFileOpStep::TooLarge : tFileOpStep::NameRefused) << job[i].constData();
                EXPECT_FALSE(o.Reason.isEmpty());
            }
        }
        const size_t arrived = c.refusesNames ? (c.refusesCyrillic ? 1 : 2) : job.size();
        EXPECT_EQ(visibleNames(fs->path()).size(), arrived);
    }
}

// davfs2 refuses a name over 248 bytes with "input/output error", as for a
// server gone, and says it takes 256. Such a file fails with its own reason
// and its source stays, nothing is asked, and the files beside it arrive,
// in a copy and in a move.
TEST(FileOpTargets, ANameTooLongForTheShareFailsOnlyThatFile)
{
    onEachKind({Kind::Davfs}, 0, [&](tMountedFs &fs, Kind) {
        for (const tFileOpKind op : {tFileOpKind::Copy, tFileOpKind::Move}) {
            SCOPED_TRACE(op == tFileOpKind::Copy ? "copy" : "move");
            Sources s;
            const std::vector<QByteArray> list = {s.file("l", QByteArray(DavfsNameMax + 3, 'l'), "too long"),
                                                  s.file("l", QByteArray(DavfsNameMax, 'k'), "just fits"),
                                                  s.file("l", "short.txt", "short")};
            const QByteArray to = sub(fs, op == tFileOpKind::Copy ? "copied" : "moved");
            int asked = 0;
            const tFileOpResult r = runJob(op, list, to, [&](const tFileOpError &) {
                ++asked;
                return tFileOpDecision::Skip;
            });
            EXPECT_EQ(asked, 0);
            EXPECT_EQ(r.Files[0].Status, tFileOpStatus::Failed);
            EXPECT_EQ(r.Files[0].Step, tFileOpStep::NameTooLong) << r.Files[0].Reason.toStdString();
            EXPECT_EQ(readFile(list[0]), "too long");
            for (size_t i = 1; i < list.size(); ++i) {
                EXPECT_EQ(r.Files[i].Status, tFileOpStatus::Done) << r.Files[i].Reason.toStdString();
                EXPECT_EQ(readFile(r.Files[i].FinalPath), i == 1 ? "just fits" : "short");
            }
            EXPECT_EQ(listDir(to).size(), 2u) << "hidden files left";
        }
    });
}

namespace {

QByteArray aclText(const QByteArray &path)
{
    acl_t acl = acl_get_file(path.constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return "<none>";
    char *t = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE);
    const QByteArray out(t ? t : "<none>");
    acl_free(t);
    acl_free(acl);
    return out;
}

QByteArray xattr(const QByteArray &path, const char *name)
{
    char buf[256];
    const ssize_t n = ::lgetxattr(path.constData(), name, buf, sizeof buf);
    return n < 0 ? QByteArray("<none>") : QByteArray(buf, int(n));
}

} // namespace

// A 0600 file that grants one other user access through an ACL shows 0660
// (the group bits are the ACL mask). Where the ACL goes along the copy looks
// the same; where it cannot (btrfs mounted without ACLs) the group must not
// get the mask's rights. Extended attributes and, as root, owner and group
// go along a copy and a move to another file system.
TEST(FileOpTargets, PermissionsAclExtendedAttributesAndOwnerGoAlong)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount and to hand files to another owner";
    Sources s;
    auto makeSecret = [&](const QByteArray &name) {
        const QByteArray p = s.file("p", name, "only mine", 0600);
        acl_t acl = acl_from_text("u::rw-,u:nobody:rw-,g::---,m::rw-,o::---");
        EXPECT_EQ(acl_set_file(p.constData(), ACL_TYPE_ACCESS, acl), 0) << std::strerror(errno);
        acl_free(acl);
        EXPECT_EQ(::lsetxattr(p.constData(), "user.origin", "scanner", 7, 0), 0) << std::strerror(errno);
        EXPECT_EQ(::lchown(p.constData(), 1234, 4321), 0);
        const struct timespec old[2] = {{1000000000, 0}, {1234567890, 500}};
        EXPECT_EQ(::utimensat(AT_FDCWD, p.constData(), old, 0), 0);
        return p;
    };
    const QByteArray wantAcl = aclText(makeSecret("model"));

    struct Case { Kind kind; const char *options; bool keepsAcl; };
    for (const Case &c : {Case{Kind::Ext4, "", true}, Case{Kind::Btrfs, "noacl", false}}) {
        SCOPED_TRACE(tMountedFs::kindName(c.kind));
        auto fs = mountFresh(c.kind, 64ull << 20, c.options);
        if (!fs)
            continue;
        for (tFileOpKind op : {tFileOpKind::Copy, tFileOpKind::Move}) {
            SCOPED_TRACE(op == tFileOpKind::Copy ? "copy" : "move");
            const QByteArray to = sub(*fs, op == tFileOpKind::Copy ? "c" : "m");
            const QByteArray source = makeSecret(QByteArray("secret-") + c.options + (op == tFileOpKind::Copy ? "c" : "m"));
            const tFileOpResult r = runJob(op, {source}, to);
            ASSERT_EQ(r.count(tFileOpStatus::Done), 1);
            const QByteArray got = r.Files[0].FinalPath;
            struct stat st {};
            ASSERT_EQ(::stat(got.constData(), &st), 0);
            EXPECT_EQ(st.st_uid, 1234u);
            EXPECT_EQ(st.st_gid, 4321u);
            EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
            EXPECT_EQ(st.st_mtim.tv_nsec, 500);
            EXPECT_EQ(xattr(got, "user.origin"), "scanner");
            if (c.keepsAcl) {
                EXPECT_EQ(aclText(got), wantAcl);
                EXPECT_EQ(st.st_mode & 07777, 0660u);
            } else {
                EXPECT_EQ(st.st_mode & 07777, 0600u) << "the ACL mask must not become the group's rights";
            }
            EXPECT_EQ(exists(source), op == tFileOpKind::Copy);
        }
    }
}

// Holes stay holes, within one file system and across (tmpfs), and the data
// between them arrives.
TEST(FileOpTargets, SparseFileStaysSparse)
{
    Sources s;
    const QByteArray sparse = s.root + "/sparse.img";
    const qint64 size = 96ll << 20;
    {
        const int fd = ::open(sparse.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        for (qint64 at : {qint64(0), qint64(40) << 20, size - 4096}) {
            const QByteArray d = content(unsigned(at >> 20), 1 << 20);
            ASSERT_EQ(::pwrite(fd, d.constData(), size_t(std::min<qint64>(d.size(), size - at)), at),
                      std::min<qint64>(d.size(), size - at));
        }
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    auto tmpfs = mountFresh(Kind::Tmpfs, 32ull << 20); // smaller than the file: only the data fits
    if (!tmpfs)
        return;
    for (const QByteArray &to : {makeDir(s.root + "/t"), tmpfs->path()}) {
        SCOPED_TRACE(to.constData());
        const tFileOpResult r = runJob(tFileOpKind::Copy, {sparse}, to);
        ASSERT_EQ(r.count(tFileOpStatus::Done), 1) << r.Files[0].Reason.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(r.Files[0].FinalPath.constData(), &st), 0);
        EXPECT_EQ(st.st_size, size);
        EXPECT_LT(qint64(st.st_blocks) * 512, 8ll << 20);
        EXPECT_TRUE(readFile(r.Files[0].FinalPath) == readFile(sparse));
    }
}
