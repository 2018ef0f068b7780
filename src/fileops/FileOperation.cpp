#include "fileops/FileOperation.h"

#include "fileops/CopyMetadata.h"
#include "fileops/TargetFs.h"
#include "fileops/TempNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <xxhash.h>

// ---------------------------------------------------------------------------
// The real system calls behind the seam.

int tFileOpSystem::clone(int inFd, int outFd) { return ::ioctl(outFd, FICLONE, inFd); }

ssize_t tFileOpSystem::copyRange(int inFd, int outFd, size_t len)
{
    return ::copy_file_range(inFd, nullptr, outFd, nullptr, len, 0);
}

ssize_t tFileOpSystem::write(int fd, const void *buf, size_t len) { return ::write(fd, buf, len); }

int tFileOpSystem::syncfs(int fd) { return ::syncfs(fd); }

int tFileOpSystem::fsync(int fd) { return ::fsync(fd); }

int tFileOpSystem::fadvise(int fd, off_t offset, off_t len, int advice) { return ::posix_fadvise(fd, offset, len, advice); }

// Holds the job's threads between blocks while the user has paused the job;
// a cancel lets them go.
class tPauseGate {
public:
    void set(bool on)
    {
        {
            std::lock_guard<std::mutex> lock(m);
            paused = on;
            pausedNow.store(on);
        }
        cv.notify_all();
    }
    bool isSet() const { return pausedNow.load(); }
    void wake()
    {
        { std::lock_guard<std::mutex> lock(m); }
        cv.notify_all();
    }
    // False once the job is cancelled, at once or after a pause.
    bool pass(const std::atomic<bool> &cancelled)
    {
        if (pausedNow.load(std::memory_order_relaxed)) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return !paused || cancelled.load(); });
        }
        return !cancelled.load(std::memory_order_relaxed);
    }

private:
    std::mutex m;
    std::condition_variable cv;
    bool paused = false;
    std::atomic<bool> pausedNow{false};
};

int tFileOpResult::count(tFileOpStatus s) const
{
    return int(std::count_if(Files.begin(), Files.end(), [s](const tFileOpOutcome &o) { return o.Status == s; }));
}

// ---------------------------------------------------------------------------
// Names.

namespace {

constexpr int MaxNameBytes = 255;
// Names longer than this may be shortened on their collision ladder.
constexpr int LadderKeyMax = 200;

bool isCompressionExt(const QByteArray &e)
{
    static const char *const known[] = {".gz", ".bz2", ".xz", ".zst", ".lz", ".lzma", ".z", ".lz4", ".br"};
    for (const char *k : known)
        if (e == k)
            return true;
    return false;
}

// Short inner extensions that belong to the compressed one ("a.tar.gz").
bool isInnerExt(const QByteArray &e)
{
    static const char *const known[] = {".tar", ".cpio", ".ps", ".pdf", ".svg", ".json", ".xml",
                                        ".txt", ".csv", ".log", ".sql", ".iso", ".img"};
    for (const char *k : known)
        if (e == k)
            return true;
    return false;
}

QByteArray stripTrailingSlashes(QByteArray p)
{
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    return p;
}

QByteArray baseName(const QByteArray &path)
{
    const QByteArray p = stripTrailingSlashes(path);
    const int slash = p.lastIndexOf('/');
    return slash < 0 ? p : p.mid(slash + 1);
}

QByteArray dirName(const QByteArray &path)
{
    const QByteArray p = stripTrailingSlashes(path);
    const int slash = p.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : p.left(slash);
}

} // namespace

QByteArray NameExtension(const QByteArray &name)
{
    const int dot = name.lastIndexOf('.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    const QByteArray ext = name.mid(dot);
    if (isCompressionExt(ext.toLower()) && dot > 1) {
        const int inner = name.lastIndexOf('.', dot - 1);
        if (inner > 0 && isInnerExt(name.mid(inner, dot - inner).toLower()))
            return name.mid(inner);
    }
    return ext;
}

QByteArray CollisionName(const QByteArray &name, int n)
{
    if (n <= 1)
        return name;
    QByteArray ext = NameExtension(name);
    QByteArray stem = name.left(name.size() - ext.size());
    const QByteArray suffix = " (" + QByteArray::number(n) + ")";
    if (stem.size() + suffix.size() + ext.size() > MaxNameBytes) {
        int room = MaxNameBytes - int(suffix.size()) - int(ext.size());
        if (room < 1) { // an extension too long to keep: shorten the whole name instead
            ext.clear();
            stem = name;
            room = MaxNameBytes - int(suffix.size());
        }
        // Do not cut a UTF-8 character in two: drop it whole.
        int cut = room;
        while (cut > 0 && (uchar(stem[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == 0)
            cut = room;
        stem.truncate(cut);
    }
    return stem + suffix + ext;
}

namespace {

// Two names whose collision ladders (see CollisionName) can meet have the same
// key: every " (n)" taken out, and blanks and dots too, in one case and one
// Unicode form, so that it also holds where the target takes names in other
// letters or forms, or without their trailing dots and blanks, for the same.
// A name long enough to be shortened on its ladder has none.
QString LadderKey(const QByteArray &name)
{
    if (name.size() > LadderKeyMax)
        return {};
    QByteArray key;
    key.reserve(name.size());
    for (int i = 0; i < name.size();) {
        if (name[i] == ' ' && i + 1 < name.size() && name[i + 1] == '(') {
            int j = i + 2;
            while (j < name.size() && name[j] >= '0' && name[j] <= '9')
                ++j;
            if (j > i + 2 && j < name.size() && name[j] == ')') {
                i = j + 1;
                continue;
            }
        }
        key += name[i++];
    }
    key.replace(' ', QByteArray()).replace('.', QByteArray());
    return QString::fromUtf8(key).normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace

bool SameDirectory(const QByteArray &a, const QByteArray &b)
{
    const QByteArray x = stripTrailingSlashes(a), y = stripTrailingSlashes(b);
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    struct stat sa {}, sb {};
    if (::stat(x.constData(), &sa) != 0 || ::stat(y.constData(), &sb) != 0)
        return false;
    return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// ---------------------------------------------------------------------------
// The engine proper: one object per run, on the worker thread.

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 CopyChunk = 16ll << 20;       // per copy_file_range call: cancel stays quick
// A file larger than a chunk is asked of the disk this far ahead of the copy,
// so that the next part is read while this one is written: a cold copy of
// 1 GiB took a third less time than with the kernel's own read-ahead alone
// (more than this gained nothing).
constexpr qint64 ReadAhead = 64ll << 20;
constexpr size_t BufferBytes = 1u << 20;       // read/write fallback
// Copies are made durable and named a batch at a time: one sync of the target
// serves a whole batch, so "durable before visible" costs one sync per batch
// rather than one per file (a sync flushes the disk's cache, which can take
// longer than copying a small file). The sync runs on a thread of its own
// while the copies go on; the next batch goes to it once the last sync is
// over and the batch is this old, or this large, so that "done" keeps moving,
// a cut loses little, and the names of a batch are given while the workers
// copy the next.
constexpr qint64 BatchBytes = 256ll << 20;
constexpr int BatchFiles = 50000;
constexpr auto BatchAge = std::chrono::milliseconds(100);
// Unnamed copies hold a descriptor until they are named; past this many
// (a quarter of the descriptor limit, at most) they are parked under a hidden
// name and closed.
constexpr int OpenCopiesMax = 1000;
// Below this size a copy is written under a hidden name rather than unnamed:
// on ext4 an unnamed file's orphan-list bookkeeping costs more than copying a
// small file. A large copy stays unnamed, so that a killed job leaves no
// large leftovers behind (small ones are removed by the next job).
constexpr qint64 UnnamedFrom = 1ll << 20;
constexpr auto ReportEvery = std::chrono::milliseconds(150);
// How long a copy sent to a WebDAV server may take to arrive, and after how
// long a server that keeps no times is believed by the size alone.
constexpr auto UploadWait = std::chrono::minutes(30);
constexpr auto UploadTimeless = std::chrono::seconds(10);
// CryFS (KDE's Plasma Vaults) keeps the blocks written to it in its memory
// until they have been left alone for half a second, looked for every half
// second, and an fsync does not write them out. This long after its last
// write it has written them to the files under the vault.
constexpr auto HeldWritesOut = std::chrono::seconds(2);
// How far the copy workers may run ahead of the file being named: far enough
// that they keep copying through a sync of the target.
constexpr int Lookahead = 4096;
// Copy workers per core: a copy mostly waits, for the source's disk when it
// is read cold and for the target folder's lock when it is created. More
// reads under way keep the disk busier (20,000 small files read cold: 4 per
// core took half the time of 2); a FUSE driver answers one request at a time,
// and more workers only queue more at it.
constexpr int WorkersPerCore = 4;
constexpr int FuseWorkersPerCore = 2;
// Threads that name copies at once through a FUSE driver, where each name is
// a round trip to a server (see nameAtOnce).
constexpr int FuseNamers = 8;
// The scan hands files on to the copies this many at a time (a power of two).
constexpr int ScanStep = 64;
// How much nicer than the program a job started in the background runs.
constexpr int BackgroundNice = 10;
// Above this size a source is read with a larger read-ahead.
constexpr qint64 SequentialFrom = 128 << 10;
constexpr long FuseSuperMagic = 0x65735546;

struct Fail {
    int err = 0;
    tFileOpStep step = tFileOpStep::None;
    explicit operator bool() const { return step != tFileOpStep::None; }
};

bool isCancelError(const Fail &f) { return f.err == ECANCELED && f.step == tFileOpStep::CopyData; }

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : f(fd) {}
    Fd(Fd &&o) noexcept : f(o.release()) {}
    Fd &operator=(Fd &&o) noexcept
    {
        reset(o.release());
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return f; }
    void reset(int fd = -1)
    {
        if (f >= 0)
            ::close(f);
        f = fd;
    }
    int release()
    {
        int r = f;
        f = -1;
        return r;
    }

private:
    int f = -1;
};

// How this job gives a finished copy its name in the target, the first rung
// the target's file system supports; found once and kept for the job.
enum class tNaming {
    RenameNoReplace, // renameat2(RENAME_NOREPLACE): ext4, xfs, btrfs, tmpfs
    Link,            // link to the free name, then drop the old one (most network file systems)
    Reserve,         // an exclusive empty file holds the name, the copy replaces it (FAT, exFAT, NTFS via FUSE)
    RenameRefuses,   // a plain rename, which never replaces a file here (SFTP without the posix-rename extension)
};

// A copy on its way into the target.
struct Pending {
    int index = -1;
    Fd out;               // the copy, open until it has its name
    QByteArray tmp;       // its hidden name; empty for an unnamed (O_TMPFILE) copy
    int tmpDir = -1;      // the folder of the hidden name (a job folder, or the target)
    XXH128_hash_t hash {}; // verify: the data as it was read from the source
    Fail checked;         // verify: what reading the copy back from the disk found
    QByteArray base;      // the name it should get
    QByteArray name;      // the name it got
    struct stat src {};   // the source as it was copied
    ino_t ino = 0;        // the copy
    off_t size = 0;
    tFileStamp stamp;     // the copy as its worker left it, where that is how it stays
    bool removeSource = false; // a move to another file system
    bool ownTime = false;      // the copy did not take its source's times (see tFileStamp::OwnTime)
    bool direct = false;       // written under its own name (see noRenames): named already
    bool symlink = false;      // a moved symbolic link: named at once, nothing to sync first
};

// The folder of the listed files being worked on, kept open so that each file
// is reached by its name alone: one walk of the path per folder, not per file
// (lists come folder by folder).
struct tSourceFolder {
    QByteArray path;
    Fd fd;
    struct stat st {};
    // The descriptor of the file's folder (or AT_FDCWD when it cannot be
    // opened) and the file's name to use with it.
    int open(const QByteArray &file, QByteArray &name)
    {
        const QByteArray dir = dirName(file);
        name = baseName(file);
        if (dir != path || fd.get() < 0) {
            path = dir;
            fd.reset(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
                fd.reset();
        }
        if (fd.get() < 0) {
            name = file;
            return AT_FDCWD;
        }
        return fd.get();
    }
};

// The source as the copy knew it; any difference means it was written to.
bool sameSource(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString reasonText(const Fail &f)
{
    switch (f.step) {
    case tFileOpStep::ChangedDuringCopy:
        return QStringLiteral("The file changed while it was being copied");
    case tFileOpStep::CopyGone:
        return QStringLiteral("The copy in the target folder vanished or was replaced; the source was kept");
    case tFileOpStep::NameRefused:
        return QStringLiteral("The target's file system does not allow this name");
    case tFileOpStep::NameTooLong:
        return QStringLiteral("The name is too long for the target's file system");
    case tFileOpStep::TooLarge:
        return QStringLiteral("The file is too large for the target's file system");
    case tFileOpStep::ListedTwice:
        return QStringLiteral("The same file is listed twice");
    case tFileOpStep::Verify:
        return QStringLiteral("The copy read back from the disk differs from the original");
    default:
        return f.err ? QString::fromLocal8Bit(std::strerror(f.err)) : QString();
    }
}

// Characters and endings that FAT, exFAT and Windows-named NTFS refuse or
// silently change.
bool hasWindowsRefusedName(const QByteArray &name)
{
    for (char c : name)
        if (uchar(c) < 0x20 || std::strchr(":?*\"<>|\\", c))
            return true;
    return name.endsWith('.') || name.endsWith(' ');
}

bool isPlainAscii(const QByteArray &name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x7F; });
}

// What one thread needs to copy files: its own buffer and source folder, and
// the bytes of the copy at hand already counted in the job's progress.
struct tCopyTools {
    std::vector<char> buffer;
    tSourceFolder folder;
    qint64 counted = 0;
    bool reports = false; // the job's own thread: reports progress while it copies
    int jobFolder = -1;   // where this thread writes hidden copies
    // verify: the hash of the data read for the copy at hand
    std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t *)> hash{nullptr, XXH3_freeState};
};

// A file whose data a worker copies ahead of its turn; the job's thread takes
// it over in list order.
struct tSlot {
    Pending p;
    Fail f;
    unsigned decisionsAtStart = 0; // how many questions the user had answered when the copy began
    bool ready = false;
};

class Engine {
public:
    Engine(const tFileOpRequest &r, tFileOpSystem &s, const FileOperationJob::DecisionHandler &d,
           std::function<void(const tFileOpProgress &)> report, std::atomic<bool> &c, tPauseGate &g)
        : req(r), sys(s), decide(d), reportFn(std::move(report)), cancelled(c), gate(g)
    {
        target = stripTrailingSlashes(req.Target);
        if (!target.endsWith('/'))
            target += '/';
        mainTools.reports = true;
    }

    tFileOpResult run();

private:
    void scan(bool workersCanCopy);
    void startWorkers();
    void stopWorkers();
    void workerLoop();
    void takeOver(int i);
    void dropCopiesAhead();
    bool dropCopiesAfter(int i);
    void dropSlot(tSlot &s);
    void waitForSlot(std::unique_lock<std::mutex> &lock, const tSlot &s);
    void accept(Pending &&p);
    void processFile(int i);
    Fail openTarget();
    void learnTarget();
    void removeStaleTemporaries();
    Fail checkName(const QByteArray &base, qint64 size);
    bool refusesWindowsNames();
    bool probeName(const QByteArray &name);
    bool refusesNameLength(int length);
    // Why a name could not be made or given: too long for the target, or
    // the step's own failure.
    Fail nameFailure(int err, const QByteArray &name, tFileOpStep step)
    {
        if (err == ENAMETOOLONG || (err == EIO && targetIsFuse && refusesNameLength(int(name.size()))))
            return {err, tFileOpStep::NameTooLong};
        return {err, step};
    }
    Fail moveByRename(int i, bool fresh, QByteArray &name, tFileStamp &stamp, bool &crossDevice);
    Fail copyFile(int i, bool followLinks, Pending &p, tCopyTools &t, const struct stat *known);
    Fail copyFileData(int i, bool followLinks, Pending &p, tCopyTools &t, const struct stat *known);
    Fail copyData(int in, int out, const struct stat &st, tCopyTools &t);
    Fail copySpan(int in, int out, qint64 len, bool &plain, dev_t dev, tCopyTools &t);
    void addCopied(tCopyTools &t, qint64 bytes);
    void hashZeros(tCopyTools &t, qint64 len);
    void verifyBatch(std::vector<Pending> &data);
    Fail readBack(Pending &p, tCopyTools &t);
    void startWriteBack(int out, qint64 spanLen, qint64 justWritten);
    Fail copySymlink(int i, Pending &p);
    // The name the i-th file is to have in the target: the one asked for,
    // or its own.
    QByteArray targetBase(int i) const
    {
        return req.Names.size() == req.Sources.size() ? req.Names[size_t(i)] : baseName(req.Sources[size_t(i)]);
    }
    Fail makeTemporary(Pending &p, mode_t mode, bool unnamed, tCopyTools &t);
    Fail makeUnderName(Pending &p, mode_t mode);
    int jobFolder(tCopyTools &t);
    void removeJobFolders();
    // Numbered for the whole process, not per job: a WebDAV server can keep
    // a lock that davfs2 took on a temporary's name after the file was
    // renamed, and then refuses the next job in the process that name.
    QByteArray temporaryName()
    {
        static std::atomic<unsigned> counter{0};
        return TemporaryName(self, ++counter, ThisTemporaryHost());
    }
    // moved: a file moved out of the target folder itself, which may keep its name.
    Fail giveName(int fromDir, const QByteArray &from, bool unnamed, const QByteArray &base, QByteArray &name,
                  const struct stat *moved = nullptr);
    Fail reserveAndReplace(int fromDir, const QByteArray &from, const QByteArray &name);
    std::vector<std::optional<Fail>> nameAtOnce(const std::vector<Pending> &data) const;
    Fail dropLinkedFrom(int fromDir, const QByteArray &from, const QByteArray &name) const;
    int renameToFree(int fromDir, const QByteArray &from, const QByteArray &name) const;
    bool renameCanReplace();
    void dropPending(Pending &p);
    void park(Pending &p);
    void flush();
    void pumpSync(bool force);
    void startSync();
    void finishSync();
    void dropUnverified(std::vector<Pending> &data);
    void syncLoop();
    bool batchDue() const;
    bool syncTarget(std::vector<Pending> &written);
    void publish(std::vector<Pending> &written);
    // hold: moves onto a target that holds writes wait in heldMoves.
    void settle(std::vector<Pending> &named, bool hold = true);
    void releaseHeldMoves();
    bool sameFuseCopy(const struct stat &now, const Pending &p) const;
    void stampNames(std::vector<Pending> &names);
    void markDone(int i, const QByteArray &name, const tFileStamp &stamp = {});
    bool statNamed(const QByteArray &name, struct stat &st, off_t size = -1) const;
    bool awaitUpload(const QByteArray &name, off_t size, bool untilCancel = true) const;
    void markListedTwice(int i);
    // Records the failure and asks what to do; true when the file is to be tried again.
    bool failed(int i, const Fail &f, int batchFiles = 1);
    tFileOpDecision ask(int i, const Fail &f, int batchFiles);
    void finishFile(int i);
    // The number to try after n was taken: past every number this job already
    // handed out for the same name, so many files of one name do not each
    // walk the taken names from (2) again.
    int nextCollisionNumber(const QByteArray &base, int n)
    {
        int &next = nextN[base];
        n = std::max(n + 1, next);
        next = n + 1;
        return n;
    }
    // Makes something under the first free name of base's collision ladder
    // (`make` returns false with errno set when it could not): the name
    // taken goes to name.
    template <class Make>
    Fail makeAtFreeName(const QByteArray &base, QByteArray &name, Make &&make)
    {
        for (int n = 1;;) {
            name = CollisionName(base, n);
            if (make(name))
                return {};
            if (errno != EEXIST)
                return nameFailure(errno, name, tFileOpStep::CreateTarget);
            if (!req.RenameOnCollision)
                return {EEXIST, tFileOpStep::Publish};
            n = nextCollisionNumber(base, n);
        }
    }
    void report(bool force);
    qint64 scannedSize(int i) const { return scannedOk[i] && S_ISREG(scanned[i].st_mode) ? scanned[i].st_size : 0; }
    bool hasNoClone(dev_t d);
    bool hasNoCopyRange(dev_t d);
    void learnNo(std::vector<dev_t> &v, dev_t d);

    const tFileOpRequest &req;
    tFileOpSystem &sys;
    const FileOperationJob::DecisionHandler &decide;
    std::function<void(const tFileOpProgress &)> reportFn;
    std::atomic<bool> &cancelled;
    tPauseGate &gate;

    // Set up before the workers start; only read while they run.
    QByteArray target;
    Fd targetFd;
    bool targetKnown = false;
    dev_t targetDev = 0;
    ino_t targetIno = 0;
    // A FUSE driver that does not sit on a block device of its own: syncfs
    // stops in the kernel there, so each copy is fsynced, and since some
    // drivers (fusefat) do not pass even that on, the system is synced too.
    // A driver on a block device (exFAT, NTFS) is reached by syncfs, which
    // also flushes that device, as for a kernel file system.
    bool targetIsPlainFuse = false;
    bool targetIsFuse = false;
    // The data of each copy is hashed as it is read: for verifying, and for
    // a move onto a FUSE target, whose server may give a copy a time of its
    // own, so that undo can know the moved file by its data.
    bool hashCopies = false;
    bool targetIsFat32 = false;
    // A WebDAV share through GVfs: its driver in GVfs 1.50 (Debian 12) keeps
    // a server connection for good after each rename and stops answering
    // once it has 32, and a stuck request cannot be broken off. There each
    // copy is written straight under a free name, made exclusively, and a
    // move within the share is a copy and a removal. The copies are made on
    // the job's thread, in list order. The driver sends a file to the server
    // as it is written and closed; a failed or cancelled copy is removed.
    bool noRenames = false;
    // A WebDAV share through davfs2: the times a copy is given stay in
    // davfs2's cache, and the server, which the share shows once davfs2
    // forgets them, has the time of the upload. Undo knows such copies by
    // their data, as where a time cannot be given at all.
    bool timesStayLocal = false;
    // CryFS: see HeldWritesOut. A moved source goes only once the job has
    // written its last and CryFS has written that out, and the job ends only
    // then.
    bool targetHoldsWrites = false;
    int windowsNames = -1;     // the target refuses Windows-reserved names: -1 not probed yet
    std::atomic<int> nameLengthRefused{INT_MAX}; // the shortest name length the target was seen to refuse
    tNewFile made;                // owner and group of a new file in the target; mode per file
    bool modeKnown = true;        // false where a default ACL decides the mode of new files
    mode_t umaskBits = 022;
    pid_t self = ::getpid();
    int openCopiesMax = OpenCopiesMax;
    std::vector<struct stat> scanned;   // written by the scan before scannedUpTo passes the file
    std::vector<char> scannedOk, listedTwice;
    std::atomic<qint64> bytesTotal{0};
    std::thread scanner;
    std::mutex probeLock;

    // Shared by the workers and the job's thread.
    std::atomic<bool> tmpfileWorks{true};
    std::atomic<int> openCopies{0};
    std::atomic<qint64> bytesDone{0};
    std::atomic<unsigned> decisions{0};
    std::mutex learnedLock;
    std::vector<dev_t> noClone, noCopyRange; // under learnedLock
    std::mutex foldersLock;
    std::vector<std::pair<QByteArray, Fd>> jobFolders; // under foldersLock

    // The workers and the files they copy ahead (under queueLock).
    std::vector<std::thread> workers;
    std::vector<char> toWorker;
    int workerFiles = 0;        // how many the scan gave the workers so far
    std::vector<tSlot> ahead; // file i in ahead[i % ahead.size()]
    std::mutex queueLock;
    std::condition_variable workReady, copyDone;
    std::atomic<int> scannedUpTo{0}; // the files before it are looked at (changed under queueLock)
    int dispatchNext = 0;  // the next file a worker may take
    int takenUpTo = 0;     // the files before it are the job thread's now
    int failuresOpen = 0;  // failed copies not yet taken over: no new work meanwhile
    bool stopping = false;
    bool syncDone = false;  // the sync thread finished its batch
    bool syncOk = true;
    int syncErr = 0;
    bool syncQuit = false;
    bool mainWaiting = false;
    int workersWaiting = 0;

    // The job's thread only.
    bool linkByDescriptor = true; // linkat(AT_EMPTY_PATH) needs CAP_DAC_READ_SEARCH; /proc otherwise
    int renameReplaces = -1;      // a plain rename puts a file over another here: -1 not probed yet
    bool linkWorked = false;      // a copy was named by a link in this target
    tNaming naming = tNaming::RenameNoReplace;
    bool reserveByNode = true;    // the reserved name is made by mknod
    Clock::time_point batchStart{};
    tFileOpResult res;
    tSourceFolder moveFolder;
    tCopyTools mainTools;
    bool skipAll = false;
    std::unordered_map<QByteArray, int> nextN;
    std::vector<Pending> written;   // copies whose data is not yet known to be on the disk
    std::vector<Pending> named;     // copies named, their names not yet known to be on the disk
    // The batch the sync thread works on: copies and names it makes durable.
    std::vector<Pending> syncingData, syncingNames;
    bool syncBusy = false;
    std::thread syncer;
    std::condition_variable syncWork;
    Clock::time_point namedSince{};
    qint64 writtenBytes = 0;
    std::vector<int> retry;
    std::vector<Pending> heldMoves; // named moves onto a target that holds writes (see targetHoldsWrites)
    bool heldWrites = false;          // the job named files there since it last waited for them
    tFileOpProgress prog;
    Clock::time_point lastReport{};
};

tFileOpResult Engine::run()
{
    const int n = int(req.Sources.size());
    res.Operation = req.Operation;
    res.Files.resize(n);
    scanned.resize(n);
    scannedOk.assign(n, 0);
    prog.FilesTotal = n;
    prog.Phase = tFileOpPhase::Scanning;
    report(true);

    for (int i = 0; i < n; ++i)
        res.Files[i].Source = req.Sources[i];
    toWorker.assign(n, 0);
    listedTwice.assign(n, 0);
    const bool workersCanCopy = !openTarget();
    if (req.Check) {
        // The checks want every file looked at before any is touched: the
        // scan runs whole first, and the copies start after the answer.
        // A cancel during the scan leaves files unlooked at, which the checks
        // would take for missing: the job simply ends as cancelled.
        scan(workersCanCopy);
        if (!cancelled.load() && !req.Check(scanned, scannedOk)) {
            res.Refused = true;
            prog.Phase = tFileOpPhase::Finished;
            report(true);
            return res;
        }
    } else {
        scanner = std::thread([this, workersCanCopy] { scan(workersCanCopy); });
    }
    startWorkers();
    prog.Phase = tFileOpPhase::Working;
    for (int i = 0; i < n && gate.pass(cancelled); ++i) {
        if (i >= scannedUpTo) {
            std::unique_lock<std::mutex> lock(queueLock);
            mainWaiting = true;
            copyDone.wait(lock, [&] { return i < scannedUpTo; });
            mainWaiting = false;
            if (cancelled.load())
                break;
        }
        prog.CurrentIndex = i;
        prog.CurrentFile = req.Sources[i];
        report(false);
        if (listedTwice[i])
            markListedTwice(i);
        else if (toWorker[i])
            takeOver(i);
        else
            processFile(i);
        // The workers wait for this only when the next file for them lies
        // just past the window; waking them for every file costs a move
        // within one file system, which has no file for them, more than its
        // renames.
        std::lock_guard<std::mutex> lock(queueLock);
        const int window = int(ahead.size());
        const bool opens = dispatchNext < scannedUpTo && dispatchNext >= takenUpTo + window && dispatchNext < i + 1 + window;
        takenUpTo = i + 1;
        if (workersWaiting > 0 && opens)
            workReady.notify_all();
    }
    stopWorkers();
    if (scanner.joinable())
        scanner.join();
    dropCopiesAhead();
    // Even after a cancel what was copied is made durable and named, and moved
    // sources whose copies are safe are removed, so that the result tells the
    // truth. Files of a batch whose sync failed are copied again when the user
    // asks.
    for (;;) {
        while (syncBusy || !written.empty() || !named.empty())
            flush();
        if (heldWrites)
            releaseHeldMoves();
        if (retry.empty() || cancelled.load())
            break;
        std::vector<int> again;
        again.swap(retry);
        for (int i : again) {
            if (cancelled.load())
                break;
            processFile(i);
        }
    }
    retry.clear();
    if (syncer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(queueLock);
            syncQuit = true;
        }
        syncWork.notify_one();
        syncer.join();
    }
    removeJobFolders();

    // The folder written into may have been renamed or replaced meanwhile: the
    // descriptor kept writing into the real one, so name that one.
    if (targetFd.get() >= 0) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", targetFd.get());
        QByteArray real(PATH_MAX, '\0');
        const ssize_t len = ::readlink(link, real.data(), size_t(real.size()));
        struct stat st {};
        if (len > 0 && len < real.size() && ::fstat(targetFd.get(), &st) == 0 && st.st_nlink > 0) {
            real.truncate(len);
            if (!real.endsWith('/'))
                real += '/';
            if (real != target)
                for (tFileOpOutcome &o : res.Files)
                    if (o.Status == tFileOpStatus::Done && o.FinalPath.startsWith(target))
                        o.FinalPath = real + o.FinalPath.mid(target.size());
        }
    }

    res.Aborted = cancelled.load();
    prog.Phase = tFileOpPhase::Finished;
    prog.CurrentIndex = -1;
    prog.CurrentFile.clear();
    report(true);
    return res;
}

// Totals for the progress window (speed and time left), the files listed
// twice (the same device and inode is done once), and the files a worker may
// copy before their turn: regular files that go to the target as a copy,
// whose names the target can hold (the others, moves by rename, links, files
// that were missing, ... are done on the job's thread in their turn). On a
// thread of its own, ahead of the copies; this is the only look at the
// sources before they are copied: a copy starts from the status taken here
// and compares it with the file's after the copy.
void Engine::scan(bool workersCanCopy)
{
    struct DevIno {
        dev_t dev;
        ino_t ino;
        bool operator==(const DevIno &o) const { return dev == o.dev && ino == o.ino; }
    };
    struct DevInoHash {
        size_t operator()(const DevIno &k) const { return std::hash<quint64>()(quint64(k.ino) * 1000003u ^ quint64(k.dev)); }
    };
    std::unordered_map<DevIno, int, DevInoHash> firstListing;
    tSourceFolder folder;
    const int n = int(req.Sources.size());
    auto publishUpTo = [&](int end) {
        std::lock_guard<std::mutex> lock(queueLock);
        scannedUpTo = end;
        if (mainWaiting)
            copyDone.notify_one();
        if (workersWaiting > 0)
            workReady.notify_all();
    };
    for (int i = 0; i < n; ++i) {
        if ((i & (ScanStep - 1)) == 0) {
            publishUpTo(i);
            if (cancelled.load(std::memory_order_relaxed))
                break; // what is left unlooked at is not copied ahead
        }
        QByteArray name;
        const int dir = folder.open(req.Sources[i], name);
        struct stat &st = scanned[i];
        if (name.isEmpty() || ::fstatat(dir, name.constData(), &st, req.Operation == tFileOpKind::Copy ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        scannedOk[i] = 1;
        if (!S_ISDIR(st.st_mode) && !firstListing.emplace(DevIno{st.st_dev, st.st_ino}, i).second) {
            listedTwice[i] = 1;
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        bytesTotal += st.st_size;
        if (!workersCanCopy || noRenames || (req.Operation == tFileOpKind::Move && st.st_dev == targetDev))
            continue;
        const QByteArray base = targetBase(i);
        if (base.isEmpty() || base == "." || base == ".." || checkName(base, st.st_size))
            continue;
        toWorker[i] = 1;
        ++workerFiles;
    }
    publishUpTo(n);
}

void Engine::startWorkers()
{
    const int n = int(toWorker.size());
    const int perCore = targetIsFuse ? FuseWorkersPerCore : WorkersPerCore;
    int count = req.Threads > 0 ? req.Threads : perCore * int(std::max(1u, std::thread::hardware_concurrency()));
    count = std::min(count, noRenames ? 0 : n);
    // After a whole scan (the checks want one) no more workers than files
    // for them: a move within one file system needs none.
    if (req.Check)
        count = std::min(count, workerFiles);
    if (count <= 0)
        return;
    ahead.resize(size_t(std::min(Lookahead, n + count)));
    for (int w = 0; w < count; ++w)
        workers.emplace_back([this] { workerLoop(); });
}

void Engine::stopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(queueLock);
        stopping = true;
    }
    workReady.notify_all();
    for (std::thread &t : workers)
        t.join();
    workers.clear();
}

void Engine::workerLoop()
{
    tCopyTools tools;
    const int n = int(toWorker.size());
    const int window = int(ahead.size());
    const bool follow = req.Operation == tFileOpKind::Copy;
    for (;;) {
        if (!gate.pass(cancelled))
            return;
        std::unique_lock<std::mutex> lock(queueLock);
        ++workersWaiting;
        workReady.wait(lock, [&] {
            while (dispatchNext < scannedUpTo && !toWorker[dispatchNext])
                ++dispatchNext;
            return stopping || dispatchNext >= n
                || (dispatchNext < scannedUpTo && dispatchNext < takenUpTo + window && failuresOpen == 0 && !gate.isSet());
        });
        --workersWaiting;
        if (stopping || dispatchNext >= n)
            return;
        const int i = dispatchNext++;
        tSlot &s = ahead[size_t(i % window)];
        s.ready = false;
        s.decisionsAtStart = decisions.load();
        lock.unlock();

        Pending p;
        p.index = i;
        p.removeSource = req.Operation == tFileOpKind::Move;
        const Fail f = copyFile(i, follow, p, tools, &scanned[i]);

        lock.lock();
        s.p = std::move(p);
        s.f = f;
        s.ready = true;
        if (f && !isCancelError(f))
            ++failuresOpen;
        if (mainWaiting)
            copyDone.notify_one();
    }
}

// Waits for a worker to finish the slot's copy; meanwhile the progress is
// reported and a batch that has waited long enough is made durable and named.
void Engine::waitForSlot(std::unique_lock<std::mutex> &lock, const tSlot &s)
{
    while (!s.ready) {
        mainWaiting = true;
        const bool quiet = copyDone.wait_for(lock, ReportEvery) == std::cv_status::timeout;
        mainWaiting = false;
        if (s.ready)
            break;
        // A worker that went to sleep during a pause is not woken by the
        // resume: the copy waited for may not even be started yet.
        if (quiet && workersWaiting > 0 && !gate.isSet())
            workReady.notify_all();
        if (syncDone && !gate.isSet()) {
            lock.unlock();
            pumpSync(false);
            lock.lock();
            continue;
        }
        lock.unlock();
        report(false);
        if (!gate.isSet())
            pumpSync(false);
        lock.lock();
    }
}

// The job's thread takes over a copy made by a worker, in list order.
void Engine::takeOver(int i)
{
    std::unique_lock<std::mutex> lock(queueLock);
    tSlot &s = ahead[size_t(i % int(ahead.size()))];
    waitForSlot(lock, s);
    Pending p = std::move(s.p);
    const Fail f = s.f;
    const unsigned startedAt = s.decisionsAtStart;
    s.ready = false;
    lock.unlock();
    if (isCancelError(f)) // left as not done; nothing of it stays in the target
        return;
    if (!f) {
        accept(std::move(p));
        return;
    }
    // A copy that failed after the user answered another failure (space was
    // freed, a stick plugged in again) is tried once more before anyone is
    // asked about it; the workers take no new file until this one is settled.
    // A target found full may have been filled by the copies made after it:
    // as with one thread, the file in its turn gets the room first.
    const bool full = f.err == ENOSPC || f.err == EDQUOT;
    if ((full && dropCopiesAfter(i)) || startedAt != decisions.load() || failed(i, f))
        processFile(i);
    else
        finishFile(i);
    lock.lock();
    --failuresOpen;
    workReady.notify_all();
}

// After a cancel the copies made ahead of their turn are dropped: the files
// done are a start of the list, as with one thread.
void Engine::dropCopiesAhead()
{
    for (tSlot &s : ahead)
        if (s.ready)
            dropSlot(s);
}

// A copy made ahead is undone: nothing of it stays, its bytes uncounted.
void Engine::dropSlot(tSlot &s)
{
    s.ready = false;
    if (!s.f) {
        bytesDone -= s.p.size;
        dropPending(s.p);
    }
}

// Drops the copies workers made of the files after i, waiting for those
// under way; each is done again in its turn on the job's thread. The workers
// take no new file meanwhile (the failure of i is open).
bool Engine::dropCopiesAfter(int i)
{
    std::unique_lock<std::mutex> lock(queueLock);
    const int window = int(ahead.size());
    bool any = false;
    for (int j = i + 1; j < dispatchNext; ++j) {
        if (!toWorker[j])
            continue;
        tSlot &s = ahead[size_t(j % window)];
        waitForSlot(lock, s);
        if (s.f && !isCancelError(s.f))
            --failuresOpen;
        dropSlot(s);
        toWorker[j] = 0;
        any = true;
    }
    return any;
}

// A copy whose data is written: it waits in the batch for the sync.
void Engine::accept(Pending &&p)
{
    if (p.symlink) {
        if (named.empty())
            namedSince = Clock::now();
        named.push_back(std::move(p));
    } else {
        if (written.empty())
            batchStart = Clock::now();
        writtenBytes += p.size;
        if (p.out.get() >= 0 && openCopies > openCopiesMax)
            park(p);
        written.push_back(std::move(p));
    }
    pumpSync(false);
}

void Engine::report(bool force)
{
    const auto now = Clock::now();
    if (!force && now - lastReport < ReportEvery)
        return;
    lastReport = now;
    prog.BytesDone = bytesDone.load();
    prog.BytesTotal = bytesTotal.load();
    if (reportFn)
        reportFn(prog);
}

tFileOpDecision Engine::ask(int i, const Fail &f, int batch)
{
    if (cancelled.load())
        return tFileOpDecision::Cancel;
    if (skipAll || !decide)
        return tFileOpDecision::Skip;
    tFileOpError e;
    e.Index = i;
    e.Source = req.Sources[i];
    e.Error = f.err;
    e.Step = f.step;
    e.Reason = reasonText(f);
    e.BatchFiles = batch;
    const tFileOpDecision d = decide(e);
    ++decisions;
    if (d == tFileOpDecision::SkipAll)
        skipAll = true;
    if (d == tFileOpDecision::Cancel)
        cancelled.store(true);
    if (cancelled.load() && d == tFileOpDecision::Retry)
        return tFileOpDecision::Cancel;
    return d;
}

bool Engine::failed(int i, const Fail &f, int batch)
{
    tFileOpOutcome &o = res.Files[i];
    o.Status = tFileOpStatus::Failed;
    o.FinalPath.clear();
    o.Error = f.err;
    o.Step = f.step;
    o.Reason = reasonText(f);
    // A name or a size the target cannot hold fails the same way again.
    if (f.step == tFileOpStep::NameRefused || f.step == tFileOpStep::NameTooLong || f.step == tFileOpStep::TooLarge)
        return false;
    return ask(i, f, batch) == tFileOpDecision::Retry;
}

void Engine::finishFile(int i)
{
    ++prog.FilesDone;
    report(false);
}

// The stamp of the published file: the one its worker took, or else looked up.
void Engine::markDone(int i, const QByteArray &name, const tFileStamp &stamp)
{
    tFileOpOutcome &o = res.Files[i];
    o.Status = tFileOpStatus::Done;
    o.FinalPath = target + name;
    o.Error = 0;
    o.Step = tFileOpStep::None;
    o.Reason.clear();
    struct stat st {};
    if (stamp.known())
        o.Published = stamp;
    else if (statNamed(name, st))
        o.Published = FileStampOf(st);
    o.Published.OwnTime = stamp.OwnTime;
    o.Published.DataHash = stamp.DataHash;
    // A FUSE driver mostly numbers files only while the system remembers
    // them (exFAT, FAT and SFTP shares give another number once the file was
    // forgotten), so undo does not compare the number there.
    if (targetIsFuse)
        o.Published.Inode = 0;
    finishFile(i);
}

void Engine::markListedTwice(int i)
{
    tFileOpOutcome &o = res.Files[i];
    const Fail f{0, tFileOpStep::ListedTwice};
    o.Status = tFileOpStatus::Failed;
    o.Step = f.step;
    o.Reason = reasonText(f);
    finishFile(i);
}

Fail Engine::openTarget()
{
    if (targetFd.get() < 0) {
        const int fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return {errno, tFileOpStep::OpenTarget};
        targetFd.reset(fd);
    }
    if (!targetKnown) {
        targetKnown = true;
        learnTarget();
    }
    return {};
}

void Engine::learnTarget()
{
    struct stat st {};
    if (::fstat(targetFd.get(), &st) == 0) {
        targetDev = st.st_dev;
        targetIno = st.st_ino;
    }
    // What a new file gets without asking: this process's owner, the folder's
    // group where the folder says so, the mode less the umask.
    made.uid = ::geteuid();
    made.gid = (st.st_mode & S_ISGID) ? st.st_gid : ::getegid();
    modeKnown = ::fgetxattr(targetFd.get(), "system.posix_acl_default", nullptr, 0) < 0;
    if (FILE *f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0)
                umaskBits = mode_t(std::strtoul(line + 6, nullptr, 8));
        std::fclose(f);
    }
    struct statfs fs {};
    if (::fstatfs(targetFd.get(), &fs) == 0)
        targetIsFuse = fs.f_type == FuseSuperMagic;
    hashCopies = req.Verify || (req.Operation == tFileOpKind::Move && targetIsFuse);
    QByteArray type;
    targetIsFat32 = IsFat32Folder(targetFd.get(), &type);
    targetIsPlainFuse = targetIsFuse && type != "fuseblk";
    targetHoldsWrites = type == "fuse.cryfs";
    noRenames = targetIsFuse && IsGvfsWebDavFolder(targetFd.get());
    timesStayLocal = targetIsFuse && IsDavfsFolder(targetFd.get());
    struct rlimit lim {};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        openCopiesMax = int(std::clamp<rlim_t>(lim.rlim_cur / 4, 4, OpenCopiesMax));
    removeStaleTemporaries();
}

// Removes a job folder left by a job that was killed: the files in it, then
// the folder (nothing else is ever made in one).
void removeFolderOfFiles(int parent, const QByteArray &name)
{
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (DIR *d = ::fdopendir(fd)) {
        while (dirent *e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                ::unlinkat(fd, e->d_name, 0);
        ::closedir(d);
    } else {
        ::close(fd);
    }
    ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

// A job that was killed leaves its hidden temporaries behind where the target
// has no unnamed files. Their names say whose they are: those of processes
// that are gone, and those of this computer's earlier boots, are removed.
void Engine::removeStaleTemporaries()
{
    const int fd = ::openat(targetFd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    std::vector<QByteArray> stale;
    while (dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        if (std::strncmp(n, TemporaryPrefix, sizeof TemporaryPrefix - 1) != 0)
            continue;
        const QByteArray name(n);
        pid_t pid = 0;
        switch (TemporaryFate(name, ThisTemporaryHost(), &pid)) {
        case tTemporaryFate::Keep:
            break;
        case tTemporaryFate::Remove:
            stale.push_back(name);
            break;
        case tTemporaryFate::AskProcess:
            if (pid != self && ::kill(pid, 0) != 0 && errno == ESRCH)
                stale.push_back(name);
            break;
        }
    }
    ::closedir(d);
    for (const QByteArray &name : stale)
        if (::unlinkat(targetFd.get(), name.constData(), 0) != 0 && (errno == EISDIR || errno == EPERM))
            removeFolderOfFiles(targetFd.get(), name);
}

// Refuses up front what the target cannot hold, before any data is copied.
Fail Engine::checkName(const QByteArray &base, qint64 size)
{
    if (targetIsFat32 && size > Fat32MaxFileSize)
        return {EFBIG, tFileOpStep::TooLarge};
    if (hasWindowsRefusedName(base) && refusesWindowsNames())
        return {EINVAL, tFileOpStep::NameRefused};
    if (base.size() >= nameLengthRefused)
        return {ENAMETOOLONG, tFileOpStep::NameTooLong};
    return {};
}

// Whether a file of that (hidden) name can be made in the target; it is
// removed at once. errno says why not.
bool Engine::probeName(const QByteArray &name)
{
    const int fd = ::openat(targetFd.get(), name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlinkat(targetFd.get(), name.constData(), 0);
    return true;
}

// davfs2 keeps each file in a cache file named after it plus 7 characters,
// so it refuses names over 248 bytes, with "input/output error" as for a
// server gone (and says it takes 256). A hidden name of the same length
// tells the two apart where a short one can still be made.
bool Engine::refusesNameLength(int length)
{
    constexpr int LongName = 128;
    if (length < LongName)
        return false;
    std::lock_guard<std::mutex> lock(probeLock);
    if (length >= nameLengthRefused)
        return true;
    const QByteArray head = TemporaryPrefix + QByteArray::number(self) + "-probe";
    const QByteArray longProbe = head + QByteArray(length - head.size() - int(sizeof TemporarySuffix - 1), 'x')
        + TemporarySuffix;
    if (probeName(longProbe) || !probeName(head + TemporarySuffix))
        return false;
    nameLengthRefused = length;
    return true;
}

bool Engine::refusesWindowsNames()
{
    std::lock_guard<std::mutex> lock(probeLock);
    if (windowsNames < 0) {
        // One hidden name with a colon tells whether the target follows the
        // Windows naming rules (FAT, exFAT, NTFS with windows_names); those
        // drivers refuse it with ENOENT, EPERM or EINVAL alike, or accept a
        // trailing dot or blank that Windows could not open later.
        // KDE's FUSE folder says "input/output error" for a Windows share's
        // refusal, as for a share gone: there the same name without the
        // colon tells the two apart.
        const QByteArray probe = TemporaryPrefix + QByteArray::number(self) + "-probe:" + TemporarySuffix;
        if (probeName(probe))
            windowsNames = 0;
        else if (errno == ENOENT || errno == EPERM || errno == EINVAL || errno == EILSEQ)
            windowsNames = 1;
        else
            windowsNames = probeName(QByteArray(probe).replace(':', '-')) ? 1 : 0;
    }
    return windowsNames == 1;
}

// One file on the job's own thread, from a fresh look at the source: those
// no worker copies, and those tried again.
void Engine::processFile(int i)
{
    prog.CurrentIndex = i;
    prog.CurrentFile = req.Sources[i];
    report(false);
    for (int attempt = 0;; ++attempt) {
        Fail f = openTarget();
        Pending p;
        p.index = i;
        bool crossDevice = req.Operation == tFileOpKind::Copy;
        if (!f && req.Operation == tFileOpKind::Move) {
            QByteArray name;
            tFileStamp stamp;
            f = moveByRename(i, attempt > 0, name, stamp, crossDevice);
            if (!f && !crossDevice) { // renamed: nothing to copy or sync
                bytesDone += scannedSize(i);
                markDone(i, name, stamp);
                return;
            }
            p.removeSource = true;
        }
        if (!f) {
            f = copyFile(i, req.Operation == tFileOpKind::Copy, p, mainTools, nullptr);
            if (f.err == ELOOP && f.step == tFileOpStep::OpenSource && p.removeSource)
                f = copySymlink(i, p);
        }
        if (isCancelError(f)) // left as not done; nothing of it stays in the target
            return;
        if (!f) {
            accept(std::move(p));
            return;
        }
        if (!failed(i, f)) {
            finishFile(i);
            return;
        }
    }
}

// Moves within one file system by renaming; crossDevice tells the caller to
// copy. The moved file's stamp is the status the rename went by (a rename
// changes neither size nor time): the job's first look at each file, which
// its checks needed anyway, so that the moves are not followed by a second.
Fail Engine::moveByRename(int i, bool fresh, QByteArray &name, tFileStamp &stamp, bool &crossDevice)
{
    const QByteArray &src = req.Sources[i];
    const QByteArray base = targetBase(i);
    if (base.isEmpty() || base == "." || base == "..")
        return {EINVAL, tFileOpStep::OpenSource};
    // The status taken when the job started serves the first try (a rename
    // is as racy with one taken a moment ago); a retry looks again.
    struct stat st = scanned[i];
    if ((fresh || !scannedOk[i]) && ::lstat(src.constData(), &st) != 0)
        return {errno, tFileOpStep::OpenSource};
    if (S_ISDIR(st.st_mode))
        return {EISDIR, tFileOpStep::NotAFile};
    if (noRenames && st.st_dev == targetDev) {
        // Without renames a move within the share is a copy, except for a
        // file that already lies in the target under its own name.
        QByteArray from;
        const int dir = moveFolder.open(src, from);
        if (dir != AT_FDCWD && moveFolder.st.st_dev == targetDev && moveFolder.st.st_ino == targetIno && from == base) {
            name = base;
            stamp = FileStampOf(st);
            return {};
        }
    }
    if (st.st_dev != targetDev || noRenames) { // another file system, or no renames: copied
        crossDevice = true;
        return {};
    }
    if (Fail f = checkName(base, S_ISREG(st.st_mode) ? st.st_size : 0))
        return f;
    QByteArray from;
    const int dir = moveFolder.open(src, from);
    const bool inTarget = dir != AT_FDCWD && moveFolder.st.st_dev == targetDev && moveFolder.st.st_ino == targetIno;
    Fail f = giveName(dir, from, false, base, name, inTarget ? &st : nullptr);
    if (f.err == EXDEV) {
        crossDevice = true;
        return {};
    }
    if (f.step == tFileOpStep::Publish)
        f.step = f.err == ENOENT ? tFileOpStep::OpenSource : tFileOpStep::Rename;
    if (!f)
        stamp = FileStampOf(st);
    return f;
}

// The copy is created with the source's permission bits (set-ID bits only
// once the owner is settled; the umask applies), so that most copies need no
// chmod afterwards.
Fail Engine::makeTemporary(Pending &p, mode_t mode, bool unnamed, tCopyTools &t)
{
    if (noRenames)
        return makeUnderName(p, mode);
    // The copy is written where nobody sees it: an unnamed file where the
    // file system has them, a hidden name otherwise.
    if (tmpfileWorks.load() && unnamed) {
        p.out.reset(::openat(targetFd.get(), ".", O_TMPFILE | (req.Verify ? O_RDWR : O_WRONLY) | O_CLOEXEC, mode));
        if (p.out.get() >= 0) {
            ++openCopies;
            return {};
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return {errno, tFileOpStep::CreateTarget};
        tmpfileWorks.store(false);
    }
    p.tmpDir = jobFolder(t);
    for (;;) {
        p.tmp = temporaryName();
        p.out.reset(::openat(p.tmpDir, p.tmp.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
        if (p.out.get() >= 0)
            return {};
        const int e = errno;
        p.tmp.clear();
        if (e != EEXIST)
            return {e, tFileOpStep::CreateTarget};
    }
}

// Where the target is written without renames, the copy is made under the
// first free name, exclusively, and counts as a hidden copy until it is
// done: dropped, it is removed.
Fail Engine::makeUnderName(Pending &p, mode_t mode)
{
    if (Fail f = makeAtFreeName(p.base, p.name, [&](const QByteArray &name) {
            p.out.reset(::openat(targetFd.get(), name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
            return p.out.get() >= 0;
        }))
        return f;
    p.tmp = p.name;
    p.tmpDir = targetFd.get();
    p.direct = true;
    return {};
}

// On a FUSE stick hidden copies are made in a hidden folder of the job's in
// the target, one per thread: the target folder, which may be large, then
// sees only each copy's final name given (the drivers' creates cost more the
// more names a folder holds). On a kernel file system a name given from
// another folder costs more than the create it spares: the copies are made
// in the target. So they are in CryFS, where a job folder would be removed
// after the job's last wait for CryFS's writes, and could come back after a
// crash. Where no folder can be made, the target itself serves.
int Engine::jobFolder(tCopyTools &t)
{
    if (t.jobFolder >= 0)
        return t.jobFolder;
    if (!targetIsFuse || targetHoldsWrites)
        return t.jobFolder = targetFd.get();
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray name = temporaryName();
        if (::mkdirat(targetFd.get(), name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        Fd fd(::openat(targetFd.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() < 0) {
            ::unlinkat(targetFd.get(), name.constData(), AT_REMOVEDIR);
            break;
        }
        t.jobFolder = fd.get();
        std::lock_guard<std::mutex> lock(foldersLock);
        jobFolders.emplace_back(name, std::move(fd));
        return t.jobFolder;
    }
    t.jobFolder = targetFd.get();
    return t.jobFolder;
}

// At the end every hidden copy has its name or was dropped: the job folders
// are empty. Their removal is synced like the names, or a stick pulled right
// after the job would keep them (and Windows shows them).
void Engine::removeJobFolders()
{
    if (jobFolders.empty())
        return;
    for (auto &[name, fd] : jobFolders) {
        fd.reset();
        ::unlinkat(targetFd.get(), name.constData(), AT_REMOVEDIR);
    }
    jobFolders.clear();
    std::vector<Pending> none;
    (void)syncTarget(none);
}

// An unnamed copy gets a hidden name and its descriptor is closed; it is
// named like any hidden copy later. Where that fails it simply stays open.
void Engine::park(Pending &p)
{
    const QByteArray tmp = temporaryName();
    const int dir = jobFolder(mainTools);
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", p.out.get());
    const int r = linkByDescriptor ? ::linkat(p.out.get(), "", dir, tmp.constData(), AT_EMPTY_PATH)
                                   : ::linkat(AT_FDCWD, procPath, dir, tmp.constData(), AT_SYMLINK_FOLLOW);
    if (r != 0)
        return;
    p.tmp = tmp;
    p.tmpDir = dir;
    p.out.reset();
    --openCopies;
}

void Engine::dropPending(Pending &p)
{
    if (p.out.get() >= 0 && p.tmp.isEmpty())
        --openCopies;
    p.out.reset();
    // A closed copy is on its way to a WebDAV server: removed before it
    // arrives, it would come back, also after a cancel.
    if (p.direct && !p.tmp.isEmpty())
        (void)awaitUpload(p.tmp, -1, false);
    if (!p.tmp.isEmpty())
        ::unlinkat(p.tmpDir, p.tmp.constData(), 0);
    p.tmp.clear();
}

// Counts bytes of the copy at hand in the job's progress.
void Engine::addCopied(tCopyTools &t, qint64 bytes)
{
    t.counted += bytes;
    bytesDone += bytes;
    if (t.reports)
        report(false);
}

// A hole reads back as zeros: a hashed copy hashes them too.
void Engine::hashZeros(tCopyTools &t, qint64 len)
{
    if (!hashCopies || len <= 0)
        return;
    static const std::vector<char> zeros(BufferBytes, 0);
    for (; len > 0; len -= qint64(zeros.size()))
        XXH3_128bits_update(t.hash.get(), zeros.data(), size_t(std::min<qint64>(len, qint64(zeros.size()))));
}

// Reads a copy whose data is on the disk back from the disk: its cached
// pages, clean since the sync, are dropped first, so that what is read is
// what the disk holds. Compares it with what was read from the source.
Fail Engine::readBack(Pending &p, tCopyTools &t)
{
    Fd own;
    int fd = p.out.get(); // an unnamed copy is open for reading too
    if (!p.tmp.isEmpty()) {
        own.reset(::openat(p.tmpDir, p.tmp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (own.get() < 0)
            return {errno, tFileOpStep::CopyData};
        fd = own.get();
    }
    (void)sys.fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    (void)sys.fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!t.hash)
        t.hash.reset(XXH3_createState());
    if (t.buffer.empty())
        t.buffer.resize(BufferBytes);
    XXH3_128bits_reset(t.hash.get());
    for (off_t at = 0;;) {
        if (!gate.pass(cancelled))
            return {ECANCELED, tFileOpStep::CopyData};
        const ssize_t r = ::pread(fd, t.buffer.data(), t.buffer.size(), at);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return {errno, tFileOpStep::CopyData};
        }
        if (r == 0)
            break;
        XXH3_128bits_update(t.hash.get(), t.buffer.data(), size_t(r));
        at += r;
    }
    if (!XXH128_isEqual(XXH3_128bits_digest(t.hash.get()), p.hash))
        return {EIO, tFileOpStep::Verify};
    return {};
}

// Reads a synced batch back, several copies at once (a read from the disk
// mostly waits).
void Engine::verifyBatch(std::vector<Pending> &data)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        tCopyTools tools;
        for (size_t k; (k = next++) < data.size();)
            data[k].checked = readBack(data[k], tools);
    };
    const int count = std::min<int>(int(data.size()), WorkersPerCore * int(std::max(1u, std::thread::hardware_concurrency())));
    std::vector<std::thread> readers;
    for (int k = 1; k < count; ++k)
        readers.emplace_back(work);
    work();
    for (std::thread &r : readers)
        r.join();
}

// Copies the source into a temporary in the target, on any thread. known is
// the source's status from the job's start (then the job's thread has checked
// its name already); without it the source is looked at afresh. What the copy
// counted in the progress stays counted only when it succeeds.
Fail Engine::copyFile(int i, bool followLinks, Pending &p, tCopyTools &t, const struct stat *known)
{
    t.counted = 0;
    const Fail f = copyFileData(i, followLinks, p, t, known);
    if (f)
        bytesDone -= t.counted;
    else
        bytesDone += p.size - t.counted;
    t.counted = 0;
    return f;
}

Fail Engine::copyFileData(int i, bool followLinks, Pending &p, tCopyTools &t, const struct stat *known)
{
    const QByteArray &src = req.Sources[i];
    p.base = targetBase(i);
    if (p.base.isEmpty() || p.base == "." || p.base == "..")
        return {EINVAL, tFileOpStep::OpenSource};
    QByteArray name;
    const int dir = t.folder.open(src, name);
    Fd in(::openat(dir, name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW)));
    if (in.get() < 0)
        return {errno, tFileOpStep::OpenSource};
    // The status from the job's start serves: the check after the copy finds
    // any file replaced or written to since.
    struct stat &st = p.src;
    if (known)
        st = *known;
    else if (::fstat(in.get(), &st) != 0)
        return {errno, tFileOpStep::OpenSource};
    if (!S_ISREG(st.st_mode))
        return {S_ISDIR(st.st_mode) ? EISDIR : EINVAL, tFileOpStep::NotAFile};
    if (!known)
        if (Fail f = checkName(p.base, st.st_size))
            return f;
    if (st.st_size >= SequentialFrom)
        (void)sys.fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Where a default ACL of the folder decides the mode of new files, the
    // copy stays private until its own mode is set. Unnamed copies hold a
    // descriptor each until they are named: past the budget a copy is
    // written under a hidden name instead.
    const bool unnamed = st.st_size >= UnnamedFrom && openCopies.load() < openCopiesMax;
    if (Fail f = makeTemporary(p, modeKnown ? (st.st_mode & 0777) : 0600, unnamed, t))
        return f;

    // A source written to while it is copied is copied once more from the
    // start; if it changes again the file fails rather than arrive as a
    // mixture of two versions.
    if (hashCopies && !t.hash)
        t.hash.reset(XXH3_createState());
    for (int attempt = 0;; ++attempt) {
        if (hashCopies)
            XXH3_128bits_reset(t.hash.get());
        Fail f = copyData(in.get(), p.out.get(), st, t);
        // fusefat refuses the last clusters below 4 GiB with EPERM.
        if (f.step == tFileOpStep::CopyData && (f.err == EFBIG || (f.err == EPERM && targetIsFat32)))
            f.step = tFileOpStep::TooLarge;
        if (f) {
            dropPending(p);
            return f;
        }
        struct stat now {};
        if (::fstat(in.get(), &now) != 0) {
            const int e = errno;
            dropPending(p);
            return {e, tFileOpStep::OpenSource};
        }
        if (sameSource(now, st))
            break;
        if (attempt == 1 || !S_ISREG(now.st_mode)) {
            dropPending(p);
            return S_ISREG(now.st_mode) ? Fail{EBUSY, tFileOpStep::ChangedDuringCopy} : Fail{EINVAL, tFileOpStep::NotAFile};
        }
        st = now;
        bytesDone -= t.counted;
        t.counted = 0;
        if (::ftruncate(p.out.get(), 0) != 0 || ::lseek(in.get(), 0, SEEK_SET) != 0
            || ::lseek(p.out.get(), 0, SEEK_SET) != 0) {
            const int e = errno;
            dropPending(p);
            return {e, tFileOpStep::CopyData};
        }
    }
    if (hashCopies)
        p.hash = XXH3_128bits_digest(t.hash.get());
    tNewFile as = made;
    as.mode = modeKnown ? (st.st_mode & 0777 & ~umaskBits) : 0;
    p.ownTime = !CopyFileMetadata(in.get(), p.out.get(), st, as) || timesStayLocal;
    p.size = st.st_size;
    // The copy as it stands now: its inode, to find it unchanged before a
    // moved source goes, and its stamp, which naming it does not change. A
    // FUSE driver may round the times it was given only when it next reads
    // them from the disk: there the stamp is taken from the published name.
    struct stat copy {};
    if (::fstat(p.out.get(), &copy) != 0) {
        const int e = errno;
        dropPending(p);
        return {e, tFileOpStep::CopyData};
    }
    p.ino = copy.st_ino;
    if (!targetIsFuse)
        p.stamp = FileStampOf(copy);
    // fusefat wraps a write at 4 GiB around to the start of the file and
    // answers success: a copy of another size than its source is not
    // published.
    if (targetIsFat32 && targetIsFuse && copy.st_size != st.st_size) {
        dropPending(p);
        return {EFBIG, tFileOpStep::TooLarge};
    }
    if (!p.tmp.isEmpty()) {
        // A hidden copy needs no descriptor to be named (see targetIsPlainFuse).
        if (targetIsPlainFuse && sys.fsync(p.out.get()) != 0) {
            const int e = errno;
            dropPending(p);
            return {e, tFileOpStep::Sync};
        }
        if (::close(p.out.release()) != 0 && errno != EINTR) {
            const int e = errno;
            dropPending(p);
            return {e, tFileOpStep::CopyData};
        }
    }
    return {};
}

bool Engine::hasNoClone(dev_t d)
{
    std::lock_guard<std::mutex> lock(learnedLock);
    return std::find(noClone.begin(), noClone.end(), d) != noClone.end();
}

bool Engine::hasNoCopyRange(dev_t d)
{
    std::lock_guard<std::mutex> lock(learnedLock);
    return std::find(noCopyRange.begin(), noCopyRange.end(), d) != noCopyRange.end();
}

void Engine::learnNo(std::vector<dev_t> &v, dev_t d)
{
    std::lock_guard<std::mutex> lock(learnedLock);
    if (std::find(v.begin(), v.end(), d) == v.end())
        v.push_back(d);
}

// Copies len bytes from the file position of in to that of out.
Fail Engine::copySpan(int in, int out, qint64 len, bool &plain, dev_t dev, tCopyTools &t)
{
    qint64 copied = 0;
    const off_t start = len > CopyChunk ? ::lseek(in, 0, SEEK_CUR) : -1;
    off_t asked = start;
    auto askAhead = [&] {
        const off_t want = start + std::min(len, copied + ReadAhead);
        if (start >= 0 && want > asked) {
            (void)sys.fadvise(in, asked, want - asked, POSIX_FADV_WILLNEED);
            asked = want;
        }
    };
    while (!plain && copied < len) {
        if (!gate.pass(cancelled))
            return {ECANCELED, tFileOpStep::CopyData};
        askAhead();
        const ssize_t r = sys.copyRange(in, out, size_t(std::min(CopyChunk, len - copied)));
        if (r > 0) {
            startWriteBack(out, len, r);
            copied += r;
            addCopied(t, r);
            continue;
        }
        if (r == 0) {
            if (copied == 0) // some file systems answer 0 for data they cannot splice
                plain = true;
            else // the source shrank: the check after the copy sees it
                return {};
            break;
        }
        const int e = errno;
        if (e == EINTR)
            continue;
        if (e == EXDEV || e == EINVAL || e == EOPNOTSUPP || e == ENOSYS || e == EBADF || e == ETXTBSY) {
            if (copied == 0)
                learnNo(noCopyRange, dev);
            plain = true; // file positions are where copy_file_range left them
            break;
        }
        return {e, tFileOpStep::CopyData};
    }
    if (t.buffer.empty())
        t.buffer.resize(BufferBytes);
    while (copied < len) {
        if (!gate.pass(cancelled))
            return {ECANCELED, tFileOpStep::CopyData};
        askAhead();
        const ssize_t r = ::read(in, t.buffer.data(), size_t(std::min<qint64>(qint64(t.buffer.size()), len - copied)));
        if (r == 0)
            return {};
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return {errno, tFileOpStep::CopyData};
        }
        if (hashCopies)
            XXH3_128bits_update(t.hash.get(), t.buffer.data(), size_t(r));
        ssize_t off = 0;
        while (off < r) {
            const ssize_t w = sys.write(out, t.buffer.data() + off, size_t(r - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return {errno, tFileOpStep::CopyData};
            }
            if (w == 0)
                return {ENOSPC, tFileOpStep::CopyData};
            off += w;
        }
        startWriteBack(out, len, r);
        copied += r;
        addCopied(t, r);
    }
    return {};
}

// A large copy is written to the disk while the next part is read, rather
// than all at the sync of its batch: copying and writing overlap.
void Engine::startWriteBack(int out, qint64 spanLen, qint64 justWritten)
{
    if (spanLen < UnnamedFrom || targetIsFuse)
        return;
    const off_t end = ::lseek(out, 0, SEEK_CUR);
    if (end >= justWritten)
        (void)::sync_file_range(out, end - justWritten, justWritten, SYNC_FILE_RANGE_WRITE);
}

Fail Engine::copyData(int in, int out, const struct stat &st, tCopyTools &t)
{
    // A hashed copy is read through this program, so that what it read can
    // be compared with what the disk gives back, or undo with the copy.
    if (st.st_size > 0 && !hashCopies && !hasNoClone(st.st_dev)) {
        if (sys.clone(in, out) == 0) { // shares the extents, holes included
            addCopied(t, st.st_size - t.counted);
            return {};
        }
        const int e = errno;
        if (e == EOPNOTSUPP || e == ENOTTY || e == EXDEV || e == EINVAL || e == ENOSYS || e == EPERM)
            learnNo(noClone, st.st_dev);
        // Whatever the reason, the copy below reports real errors itself.
    }
    bool plain = st.st_size == 0 || hashCopies || hasNoCopyRange(st.st_dev);
    // Fewer blocks than the size needs: there are holes. Only the data is
    // copied, as cp does, and the holes stay holes.
    if (st.st_size > 0 && qint64(st.st_blocks) * 512 < st.st_size) {
        qint64 pos = 0;
        bool holesKnown = true;
        while (pos < st.st_size) {
            const off_t data = ::lseek(in, pos, SEEK_DATA);
            if (data < 0) {
                if (errno == ENXIO) // nothing but a hole up to the end
                    break;
                if (pos == 0 && (errno == EINVAL || errno == EOPNOTSUPP)) { // no hole search here
                    holesKnown = false;
                    break;
                }
                return {errno, tFileOpStep::CopyData};
            }
            off_t hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0)
                return {errno, tFileOpStep::CopyData};
            hole = std::min<off_t>(hole, st.st_size);
            if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0)
                return {errno, tFileOpStep::CopyData};
            hashZeros(t, data - pos);
            addCopied(t, data - t.counted); // a hole counts as copied
            if (Fail f = copySpan(in, out, hole - data, plain, st.st_dev, t))
                return f;
            pos = hole;
        }
        if (holesKnown) {
            hashZeros(t, st.st_size - pos);
            if (::ftruncate(out, st.st_size) != 0)
                return {errno, errno == EFBIG ? tFileOpStep::TooLarge : tFileOpStep::CopyData};
            addCopied(t, st.st_size - t.counted);
            return {};
        }
        if (::lseek(in, 0, SEEK_SET) < 0)
            return {errno, tFileOpStep::CopyData};
    }
    return copySpan(in, out, st.st_size, plain, st.st_dev, t);
}

// A listed symbolic link that is moved to another file system stays a link.
Fail Engine::copySymlink(int i, Pending &p)
{
    const QByteArray &src = req.Sources[i];
    struct stat &st = p.src;
    if (::lstat(src.constData(), &st) != 0)
        return {errno, tFileOpStep::OpenSource};
    if (!S_ISLNK(st.st_mode))
        return {ELOOP, tFileOpStep::OpenSource};
    QByteArray text(std::max<qint64>(st.st_size, 255) + 1, '\0');
    const ssize_t len = ::readlink(src.constData(), text.data(), size_t(text.size()));
    if (len < 0)
        return {errno, tFileOpStep::OpenSource};
    if (len >= text.size())
        return {ENAMETOOLONG, tFileOpStep::OpenSource};
    text.truncate(len);
    p.base = targetBase(i);
    if (Fail f = checkName(p.base, 0))
        return f;
    if (Fail f = makeAtFreeName(p.base, p.name, [&](const QByteArray &name) {
            return ::symlinkat(text.constData(), targetFd.get(), name.constData()) == 0;
        }))
        return f;
    CopySymlinkMetadata(targetFd.get(), p.name.constData(), st);
    struct stat made {};
    if (::fstatat(targetFd.get(), p.name.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0) {
        p.ino = made.st_ino;
        p.size = made.st_size;
    }
    p.symlink = true;
    return {};
}

// Gives `from` (in fromDir; for an unnamed file, its /proc path, or empty with
// fromDir its descriptor) a free name in the target, on the first rung of the
// naming ladder that the target supports. Nothing in the target is ever
// replaced, except the empty file this job made itself to hold a name.
Fail Engine::giveName(int fromDir, const QByteArray &from, bool unnamed, const QByteArray &base, QByteArray &name,
                      const struct stat *moved)
{
    int n = 1;
    for (;;) {
        name = CollisionName(base, n);
        int r;
        if (unnamed) {
            r = from.isEmpty() ? ::linkat(fromDir, "", targetFd.get(), name.constData(), AT_EMPTY_PATH)
                               : ::linkat(AT_FDCWD, from.constData(), targetFd.get(), name.constData(), AT_SYMLINK_FOLLOW);
        } else if (naming == tNaming::RenameNoReplace) {
            r = ::renameat2(fromDir, from.constData(), targetFd.get(), name.constData(), RENAME_NOREPLACE);
            if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
                naming = tNaming::Link;
                continue;
            }
        } else if (naming == tNaming::Link) {
            r = ::linkat(fromDir, from.constData(), targetFd.get(), name.constData(), 0);
            // Until a link has worked here, any refusal but "taken" means no
            // links: drivers say so in many ways (rclone's cloud mounts with
            // "input/output error"). A real fault fails the next rung too.
            if (r != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK
                           || (!linkWorked && errno != EEXIST))) {
                naming = tNaming::Reserve;
                continue;
            }
            linkWorked = linkWorked || r == 0;
            if (r == 0)
                if (Fail f = dropLinkedFrom(fromDir, from, name))
                    return f;
        } else if (naming == tNaming::RenameRefuses) {
            r = renameToFree(fromDir, from, name);
        } else {
            Fail f = reserveAndReplace(fromDir, from, name);
            // davfs2 holds a WebDAV lock on each file it makes, the empty one
            // here too, until it has sent it; a server that wants a rename
            // onto a file to name that file's lock too (rclone's) refuses the
            // rename once davfs2 has let go of it, and davfs2 calls that an
            // I/O error. The empty file is gone then: once more with a new one.
            if (f.err == EIO && targetIsFuse)
                f = reserveAndReplace(fromDir, from, name);
            r = f ? -1 : 0;
            errno = f.err;
        }
        if (r == 0)
            return {};
        const int e = errno;
        struct stat there {};
        if (e == EEXIST && n == 1 && moved
            && ::fstatat(targetFd.get(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
            && there.st_dev == moved->st_dev && there.st_ino == moved->st_ino)
            return {}; // a moved file that already lies in the target under this very name
        if (e != EEXIST) {
            // The drivers say so with misleading numbers: exFAT "no such
            // file", fusefat "not permitted" (also for any letter outside
            // ASCII), NTFS "illegal byte sequence" for a name that is not UTF-8.
            if (e == EILSEQ
                || ((e == ENOENT || e == EPERM || e == EINVAL) && hasWindowsRefusedName(name) && refusesWindowsNames())
                || (e == EPERM && targetIsFuse && !isPlainAscii(name)))
                return {e, tFileOpStep::NameRefused};
            return nameFailure(e, name, tFileOpStep::Publish);
        }
        if (!req.RenameOnCollision)
            return {EEXIST, tFileOpStep::Publish};
        n = nextCollisionNumber(base, n);
    }
}

// The last rung: an exclusive create is the only step that can claim a name
// atomically here. The empty file made so is replaced by the whole copy,
// after checking that it is still the very file this job made.
Fail Engine::reserveAndReplace(int fromDir, const QByteArray &from, const QByteArray &name)
{
    struct stat made {};
    int r = -1;
    bool byName = false; // made was read through the name, as the check below would read it
    // A node made without opening it costs a FUSE driver one request where
    // an opened file costs three (create, flush, release).
    if (reserveByNode) {
        r = ::mknodat(targetFd.get(), name.constData(), S_IFREG | 0600, 0);
        if (r != 0 && errno == EEXIST)
            return {EEXIST, tFileOpStep::Publish};
        if (r == 0 && ::fstatat(targetFd.get(), name.constData(), &made, AT_SYMLINK_NOFOLLOW) != 0)
            return {EEXIST, tFileOpStep::Publish};
        byName = r == 0;
    }
    if (r != 0) {
        const int fd = ::openat(targetFd.get(), name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            return {errno, tFileOpStep::Publish};
        reserveByNode = false; // the driver makes no nodes, but opens files
        r = ::fstat(fd, &made);
        ::close(fd);
    }
    struct stat now = made;
    if (r != 0 || (!byName && ::fstatat(targetFd.get(), name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        || now.st_ino != made.st_ino || now.st_dev != made.st_dev || now.st_size != 0 || !S_ISREG(now.st_mode))
        return {EEXIST, tFileOpStep::Publish}; // taken meanwhile: it is someone else's now
    if (::renameat(fromDir, from.constData(), targetFd.get(), name.constData()) != 0) {
        const int e = errno;
        ::unlinkat(targetFd.get(), name.constData(), 0);
        // A target whose rename never replaces a file refuses to put the copy
        // over the empty one too: SFTP's own rename fails on an existing name
        // (sshfs says "not permitted"), and servers without OpenSSH's
        // posix-rename and hard-link extensions offer nothing else. Once a
        // try with the job's own files shows that, the empty file goes and
        // the name is free, and a rename that cannot replace is just what the
        // job needs: from here on copies are renamed straight to their names,
        // and a name taken meanwhile makes it fail.
        if ((e == EPERM || e == EEXIST) && !renameCanReplace()) {
            if (renameToFree(fromDir, from, name) == 0) {
                naming = tNaming::RenameRefuses;
                return {};
            }
            if (errno == EEXIST)
                return {EEXIST, tFileOpStep::Publish}; // someone took the name in between: the next one
        }
        return {e == EEXIST ? EIO : e, tFileOpStep::Publish};
    }
    return {};
}

// Through a FUSE driver of a share, giving a copy its name is a round trip to
// the server for each step (sshfs: the look for the name, the link, the look
// at what was linked, the removal of the hidden name), and a batch of names
// given one after another waits for every one. Copies whose collision ladder
// no other copy of the batch shares are given their own names on several
// threads at once, where the way of naming that never replaces is settled
// (a link that has worked here, or a rename the server never lets replace):
// no order among them can change the name any of them gets. Per copy: an
// empty Fail where it was named, the failure after its link where the hidden
// name could not go; nothing where it is left to the job's thread (its name
// was taken, or it failed in any other way), which names it in its turn as
// ever. Empty where no copy was tried.
std::vector<std::optional<Fail>> Engine::nameAtOnce(const std::vector<Pending> &data) const
{
    const bool link = naming == tNaming::Link && linkWorked;
    if (!targetIsPlainFuse || !(link || naming == tNaming::RenameRefuses) || data.size() < 2)
        return {};
    std::unordered_map<QString, int> sharing;
    std::vector<QString> keys(data.size());
    for (size_t k = 0; k < data.size(); ++k) {
        keys[k] = LadderKey(data[k].base);
        ++sharing[keys[k]];
    }
    std::vector<size_t> alone;
    for (size_t k = 0; k < data.size(); ++k) {
        const Pending &p = data[k];
        if (!keys[k].isEmpty() && sharing[keys[k]] == 1 && !p.direct && !p.tmp.isEmpty())
            alone.push_back(k);
    }
    if (alone.size() < 2)
        return {};
    std::vector<std::optional<Fail>> done(data.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t a; (a = next.fetch_add(1)) < alone.size();) {
            const size_t k = alone[a];
            const Pending &p = data[k];
            if (link ? ::linkat(p.tmpDir, p.tmp.constData(), targetFd.get(), p.base.constData(), 0) == 0
                     : renameToFree(p.tmpDir, p.tmp, p.base) == 0)
                done[k] = link ? dropLinkedFrom(p.tmpDir, p.tmp, p.base) : Fail();
        }
    };
    std::vector<std::thread> namers;
    for (int t = 1; t < std::min<int>(FuseNamers, int(alone.size())); ++t)
        namers.emplace_back(work);
    work();
    for (std::thread &t : namers)
        t.join();
    return done;
}

// A copy linked to its name leaves its hidden name; where that cannot be
// removed, the name goes again and the copy fails.
Fail Engine::dropLinkedFrom(int fromDir, const QByteArray &from, const QByteArray &name) const
{
    if (::unlinkat(fromDir, from.constData(), 0) == 0)
        return {};
    const int e = errno;
    ::unlinkat(targetFd.get(), name.constData(), 0);
    return {e, tFileOpStep::Publish};
}

// A plain rename to a name that is free, where the server's rename never
// replaces a file. The FUSE library under sshfs still puts it over a file
// that is open through this mount (it moves the open one aside and deletes
// it once closed), so a name in use is looked at before; such a target says
// "not permitted" for a name taken in between. Returns 0 or -1 with errno,
// EEXIST for a name that is taken.
int Engine::renameToFree(int fromDir, const QByteArray &from, const QByteArray &name) const
{
    struct stat taken {};
    if (::fstatat(targetFd.get(), name.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    const int r = ::renameat(fromDir, from.constData(), targetFd.get(), name.constData());
    if (r != 0 && (errno == EPERM || errno == EEXIST)) {
        const int e = errno;
        errno = ::fstatat(targetFd.get(), name.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : e;
    }
    return r;
}

// Whether a plain rename in the target puts a file over another, tried once
// with two empty files of the job's own. Only where it cannot may a plain
// rename name a copy: a driver's passing failure to replace must never turn
// the job into one that overwrites. The files are made as the reserved names
// are: a file just closed may still count as open for a FUSE driver (the
// close reaches it later), and the FUSE library under sshfs lets a rename
// replace an open file, which made this look, now and then, like a target
// whose rename replaces (and the copy failed "not permitted").
bool Engine::renameCanReplace()
{
    if (renameReplaces >= 0)
        return renameReplaces == 1;
    const QByteArray a = temporaryName(), b = temporaryName();
    bool made = true;
    for (const QByteArray &n : {a, b}) {
        if (reserveByNode && ::mknodat(targetFd.get(), n.constData(), S_IFREG | 0600, 0) == 0)
            continue;
        const int fd = ::openat(targetFd.get(), n.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        made = made && fd >= 0;
        if (fd >= 0)
            ::close(fd);
    }
    struct stat st {};
    const bool refused = made && ::renameat(targetFd.get(), a.constData(), targetFd.get(), b.constData()) != 0
        && (errno == EPERM || errno == EEXIST) && ::fstatat(targetFd.get(), a.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstatat(targetFd.get(), b.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    ::unlinkat(targetFd.get(), a.constData(), 0);
    ::unlinkat(targetFd.get(), b.constData(), 0);
    renameReplaces = refused ? 0 : 1; // unknown counts as "it can"
    return !refused;
}

// One sync, waited for: the one under way, or else one of whatever was
// copied or named since the last.
void Engine::flush()
{
    const auto phase = prog.Phase;
    prog.Phase = req.Verify ? tFileOpPhase::Verifying : tFileOpPhase::Syncing;
    report(true);
    if (!syncBusy)
        pumpSync(true);
    if (syncBusy) {
        {
            std::unique_lock<std::mutex> lock(queueLock);
            mainWaiting = true;
            copyDone.wait(lock, [&] { return syncDone; });
            mainWaiting = false;
        }
        finishSync();
    }
    prog.Phase = phase;
}

bool Engine::batchDue() const
{
    if (!written.empty())
        return writtenBytes >= BatchBytes || int(written.size()) >= BatchFiles || Clock::now() - batchStart >= BatchAge;
    return !named.empty() && Clock::now() - namedSince >= BatchAge;
}

// One step of "durable before visible", without waiting: a sync that has
// ended is settled, and the next batch is handed to the sync thread when it
// is due (force: whatever there is).
void Engine::pumpSync(bool force)
{
    if (syncBusy) {
        {
            std::lock_guard<std::mutex> lock(queueLock);
            if (!syncDone)
                return;
        }
        finishSync();
    }
    if ((written.empty() && named.empty()) || (!force && !batchDue()))
        return;
    startSync();
}

// The sync makes the written copies and the names given at the last step
// durable.
void Engine::startSync()
{
    syncingData.swap(written);
    syncingNames.swap(named);
    writtenBytes = 0;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        syncBusy = true;
        syncDone = false;
    }
    if (!syncer.joinable())
        syncer = std::thread([this] { syncLoop(); });
    syncWork.notify_one();
}

void Engine::syncLoop()
{
    std::unique_lock<std::mutex> lock(queueLock);
    for (;;) {
        syncWork.wait(lock, [&] { return syncQuit || (syncBusy && !syncDone); });
        if (syncQuit)
            return;
        lock.unlock();
        const bool ok = syncTarget(syncingData);
        const int err = errno;
        if (ok && req.Verify)
            verifyBatch(syncingData);
        if (ok)
            stampNames(syncingNames);
        lock.lock();
        syncOk = ok;
        syncErr = err;
        syncDone = true;
        if (mainWaiting)
            copyDone.notify_one();
    }
}

// The names just made durable whose stamp the copy's worker could not take
// (on FUSE, where only the driver knows the times it stored) are looked up
// here, beside the job's thread, which goes on naming the next batch.
void Engine::stampNames(std::vector<Pending> &names)
{
    for (Pending &p : names) {
        struct stat st {};
        if (!p.stamp.known() && statNamed(p.name, st, p.size))
            p.stamp = FileStampOf(st);
    }
}

// The status of a named copy; where the target is written without renames,
// once the server has all of it (see awaitUpload).
bool Engine::statNamed(const QByteArray &name, struct stat &st, off_t size) const
{
    if (noRenames && !awaitUpload(name, size))
        return false;
    return ::fstatat(targetFd.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// GVfs's WebDAV folder sends a file to the server after it is closed, while
// the program goes on: until then it answers for the file with what was
// written so far and no time, and a removal made meanwhile is undone by the
// upload that follows. Asked afresh, it gives the server's own answer, with
// the server's time, once the upload is over. Waits for that (a server that
// keeps no times is believed by the size after a while); false when the
// file is not there, the job is cancelled (if untilCancel), or it never
// arrives whole.
bool Engine::awaitUpload(const QByteArray &name, off_t size, bool untilCancel) const
{
    const auto start = Clock::now();
    for (;;) {
        struct statx sx {};
        if (::statx(targetFd.get(), name.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_SIZE | STATX_MTIME, &sx) != 0)
            return false;
        const bool whole = size < 0 || off_t(sx.stx_size) == size;
        const auto waited = Clock::now() - start;
        if (whole && ((sx.stx_mtime.tv_sec != 0 || sx.stx_mtime.tv_nsec != 0) || waited >= UploadTimeless))
            return true;
        if ((untilCancel && cancelled.load()) || waited >= UploadWait) {
            errno = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// After the sync: its names are on the disk, so those copies are done (moved
// sources removed), and its copies are named, their names made durable by
// the next sync.
void Engine::finishSync()
{
    std::vector<Pending> data, names;
    data.swap(syncingData);
    names.swap(syncingNames);
    bool ok;
    int err;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        ok = syncOk;
        err = syncErr;
        syncBusy = false;
    }
    if (!ok) {
        // The copies may not be on the disk, and a second sync could report
        // success without them: drop them all; the sources were never touched.
        for (Pending &p : names)
            ::unlinkat(targetFd.get(), p.name.constData(), 0);
        for (Pending &p : data)
            dropPending(p);
        std::vector<Pending *> all;
        for (Pending &p : names)
            all.push_back(&p);
        for (Pending &p : data)
            all.push_back(&p);
        const Fail f{err, tFileOpStep::Sync};
        const bool again = failed(all.front()->index, f, int(all.size()));
        for (Pending *p : all) {
            tFileOpOutcome &o = res.Files[p->index];
            o.Status = tFileOpStatus::Failed;
            o.FinalPath.clear();
            o.Error = f.err;
            o.Step = f.step;
            o.Reason = reasonText(f);
            if (again) {
                retry.push_back(p->index);
                bytesDone -= p->size;
            } else {
                finishFile(p->index);
            }
        }
        return;
    }
    settle(names);
    if (req.Verify)
        dropUnverified(data);
    if (!data.empty() && named.empty())
        namedSince = Clock::now();
    publish(data);
}

// On a target that holds what it is given in its memory (CryFS), waits until
// it has written out the job's last, then makes that durable, and only then
// lets the moved sources go.
void Engine::releaseHeldMoves()
{
    const auto phase = prog.Phase;
    prog.Phase = tFileOpPhase::Syncing;
    report(true);
    std::this_thread::sleep_for(HeldWritesOut);
    ::sync();
    heldWrites = false;
    std::vector<Pending> held;
    held.swap(heldMoves);
    settle(held, false);
    prog.Phase = phase;
}

// A copy that did not read back as it was read is not published; a cancel
// during the reading drops the rest of the batch, so that the files done
// stay a start of the list.
void Engine::dropUnverified(std::vector<Pending> &data)
{
    std::vector<Pending> good;
    bool cut = false;
    for (Pending &p : data) {
        if (!p.checked && !cut) {
            good.push_back(std::move(p));
            continue;
        }
        dropPending(p);
        bytesDone -= p.size;
        cut = cut || isCancelError(p.checked);
        if (cut)
            continue;
        if (failed(p.index, p.checked))
            retry.push_back(p.index);
        else
            finishFile(p.index);
    }
    data.swap(good);
}

bool Engine::syncTarget(std::vector<Pending> &data)
{
    // Names alone are made durable by a sync of their folder, which spares
    // the disk everything else other programs have written meanwhile.
    if (!targetIsPlainFuse) {
        if (!data.empty())
            return sys.syncfs(targetFd.get()) == 0;
        if (sys.fsync(targetFd.get()) != 0)
            return false;
        // A name given from a job folder left that folder too.
        std::lock_guard<std::mutex> lock(foldersLock);
        for (auto &folder : jobFolders)
            if (sys.fsync(folder.second.get()) != 0)
                return false;
        return true;
    }
    // Each copy was fsynced when it was written (see copyFile); the folder is
    // asked for the names, and the system synced for drivers that pass
    // neither on.
    if (sys.fsync(targetFd.get()) != 0 && errno != EINVAL && errno != ENOSYS)
        return false;
    ::sync();
    return true;
}

void Engine::publish(std::vector<Pending> &data)
{
    const std::vector<std::optional<Fail>> atOnce = nameAtOnce(data);
    for (size_t k = 0; k < data.size(); ++k) {
        Pending &p = data[k];
        Fail f;
        if (!atOnce.empty() && atOnce[k]) {
            f = *atOnce[k];
            if (!f) {
                p.name = p.base;
                p.tmp.clear();
            }
        } else if (p.direct) {
            p.tmp.clear();
        } else if (p.tmp.isEmpty()) {
            char procPath[64];
            std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", p.out.get());
            f = giveName(p.out.get(), linkByDescriptor ? QByteArray() : QByteArray(procPath), true, p.base, p.name);
            if (f.err == ENOENT && linkByDescriptor) { // not privileged to link a descriptor: through /proc
                linkByDescriptor = false;
                f = giveName(AT_FDCWD, procPath, true, p.base, p.name);
            }
        } else {
            f = giveName(p.tmpDir, p.tmp, false, p.base, p.name);
            if (!f)
                p.tmp.clear();
        }
        if (!f) {
            if (p.out.get() >= 0)
                --openCopies;
            p.out.reset();
            named.push_back(std::move(p));
            continue;
        }
        dropPending(p);
        bytesDone -= p.size;
        if (failed(p.index, f))
            retry.push_back(p.index);
        else
            finishFile(p.index);
    }
}

// FUSE drivers may give a file another number: sshfs when the copy is named
// (it numbers names, not files), rclone by itself within seconds. There the
// copy is still the one published while it has the time it was stamped with
// after its sync, read through the same driver.
bool Engine::sameFuseCopy(const struct stat &now, const Pending &p) const
{
    return targetIsFuse && p.stamp.known() && FileStampOf(now).MTimeNs == p.stamp.MTimeNs;
}

// The names are on the disk: the copies are done. A moved source goes only
// while its copy is still the one published and the source the one copied.
void Engine::settle(std::vector<Pending> &names, bool hold)
{
    for (Pending &p : names) {
        p.stamp.OwnTime = p.ownTime;
        // A moved file whose time is the server's is known to undo by its data.
        if (p.ownTime && p.removeSource && hashCopies)
            p.stamp.DataHash = {p.hash.low64, p.hash.high64};
        if (targetHoldsWrites && hold) {
            heldWrites = true;
            if (p.removeSource) {
                heldMoves.push_back(std::move(p));
                continue;
            }
        }
        if (!p.removeSource) {
            markDone(p.index, p.name, p.stamp);
            continue;
        }
        const QByteArray &src = req.Sources[p.index];
        struct stat copy {}, now {};
        Fail f;
        if (!statNamed(p.name, copy, p.size) || copy.st_size != p.size
            || (copy.st_ino != p.ino && !sameFuseCopy(copy, p))) {
            f = {ENOENT, tFileOpStep::CopyGone};
        } else if (::lstat(src.constData(), &now) != 0) {
            if (errno != ENOENT) // gone meanwhile: the durable copy is all there is, keep it
                f = {errno, tFileOpStep::RemoveSource};
        } else if (!sameSource(now, p.src)) {
            f = {EBUSY, tFileOpStep::SourceChanged};
        } else if (::unlink(src.constData()) != 0) {
            f = {errno, tFileOpStep::RemoveSource};
        }
        if (!f) {
            markDone(p.index, p.name, p.stamp);
            continue;
        }
        // The source stays; its copy would be a stale or second file.
        if (f.step != tFileOpStep::CopyGone)
            ::unlinkat(targetFd.get(), p.name.constData(), 0);
        bytesDone -= p.size;
        if (failed(p.index, f))
            retry.push_back(p.index);
        else
            finishFile(p.index);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The job object.

FileOperationJob::FileOperationJob(tFileOpRequest request, QObject *parent)
    : QObject(parent), Request(std::move(request)), Gate(std::make_shared<tPauseGate>())
{
}

FileOperationJob::~FileOperationJob()
{
    cancel();
    wait();
}

void FileOperationJob::setDecisionHandler(DecisionHandler handler) { Decide = std::move(handler); }
void FileOperationJob::setProgressHandler(ProgressHandler handler) { Progress = std::move(handler); }

void FileOperationJob::cancel()
{
    Cancelled.store(true);
    Gate->wake();
}

void FileOperationJob::pause() { Gate->set(true); }
void FileOperationJob::resume() { Gate->set(false); }
bool FileOperationJob::isPaused() const { return Gate->isSet(); }

void FileOperationJob::execute()
{
    static tFileOpSystem realSystem;
    tFileOpSystem &sys = Request.System ? *Request.System : realSystem;
    if (Request.MakeList)
        Request.MakeList(Request.Sources, Request.Names);
    tFileOpResult r;
    {
        Engine engine(Request, sys, Decide,
                      [this](const tFileOpProgress &p) {
                          if (Progress)
                              Progress(p);
                      },
                      Cancelled, *Gate);
        r = engine.run();
    }
    // The list of paths is freed here, on the job's thread, as is whatever
    // the caller's own finish drops of the result.
    std::vector<QByteArray>().swap(Request.Sources);
    std::vector<QByteArray>().swap(Request.Names);
    if (Request.Finish)
        Request.Finish(r);
    std::lock_guard<std::mutex> lock(ResultLock);
    Result = std::move(r);
}

tFileOpResult FileOperationJob::run()
{
    Running.store(true);
    execute();
    Running.store(false);
    emit finished();
    return takeResult();
}

void FileOperationJob::start()
{
    if (Running.exchange(true))
        return;
    if (Worker.joinable())
        Worker.join();
    Worker = std::thread([this] {
        // A job started in the background yields the processor to the window
        // that shows it: on a machine with few cores its threads (the
        // copies, the scan and the syncs inherit this) would otherwise keep
        // the window's thread waiting for tens of milliseconds at a time.
        ::setpriority(PRIO_PROCESS, ::gettid(), std::min(19, ::getpriority(PRIO_PROCESS, ::gettid()) + BackgroundNice));
        execute();
        Running.store(false);
        emit finished();
    });
}

void FileOperationJob::wait()
{
    if (Worker.joinable() && Worker.get_id() != std::this_thread::get_id())
        Worker.join();
}

tFileOpResult FileOperationJob::result() const
{
    std::lock_guard<std::mutex> lock(ResultLock);
    return Result;
}

tFileOpResult FileOperationJob::takeResult()
{
    std::lock_guard<std::mutex> lock(ResultLock);
    return std::exchange(Result, {});
}
