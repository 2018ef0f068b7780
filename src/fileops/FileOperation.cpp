#include "fileops/FileOperation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

// ---------------------------------------------------------------------------
// The real system calls behind the seam.

int tFileOpSystem::clone(int inFd, int outFd) { return ::ioctl(outFd, FICLONE, inFd); }

ssize_t tFileOpSystem::copyRange(int inFd, int outFd, size_t len)
{
    return ::copy_file_range(inFd, nullptr, outFd, nullptr, len, 0);
}

ssize_t tFileOpSystem::write(int fd, const void *buf, size_t len) { return ::write(fd, buf, len); }

int tFileOpSystem::syncfs(int fd) { return ::syncfs(fd); }

int tFileOpResult::count(tFileOpStatus s) const
{
    return int(std::count_if(Files.begin(), Files.end(), [s](const tFileOpOutcome &o) { return o.Status == s; }));
}

// ---------------------------------------------------------------------------
// Names.

namespace {

constexpr int MaxNameBytes = 255;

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

constexpr qint64 CopyChunk = 16ll << 20;      // per copy_file_range call: cancel stays quick
constexpr size_t BufferBytes = 1u << 20;      // read/write fallback
constexpr qint64 MoveBatchBytes = 512ll << 20; // a cross-device move syncs and removes sources per batch
constexpr int MoveBatchFiles = 10000;
constexpr auto ReportEvery = std::chrono::milliseconds(150);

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
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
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

// A copy published in the target that is not yet known to be on the disk.
struct Pending {
    int index;
    QByteArray name;   // in the target folder
    bool removeSource; // a cross-device move
    struct stat src;   // the source as it was copied
};

bool sameSource(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

QString reasonText(int err) { return err ? QString::fromLocal8Bit(std::strerror(err)) : QString(); }

class Engine {
public:
    Engine(const tFileOpRequest &r, tFileOpSystem &s, const FileOperationJob::DecisionHandler &d,
           std::function<void(const tFileOpProgress &)> report, std::atomic<bool> &c)
        : req(r), sys(s), decide(d), reportFn(std::move(report)), cancelled(c)
    {
        target = stripTrailingSlashes(req.Target);
        if (!target.endsWith('/'))
            target += '/';
    }

    tFileOpResult run();

private:
    // per file
    void processFile(int i);
    Fail copyFile(int i, bool followLinks, QByteArray &name, struct stat &st);
    Fail copyData(int in, int out, const struct stat &st);
    Fail publish(int fd, const QByteArray &tmp, const QByteArray &base, QByteArray &name);
    Fail copySymlink(int i, QByteArray &name, struct stat &st);
    Fail renameFile(int i, QByteArray &name, bool &crossDevice);
    Fail openTarget();
    void flushBatch();

    // outcome and decisions
    void markDone(int i, const QByteArray &name);
    // Records the failure and asks what to do; true when the file is to be tried again.
    bool failed(int i, const Fail &f, int batchFiles = 1);
    tFileOpDecision ask(int i, const Fail &f, int batchFiles);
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
    void report(bool force);

    const tFileOpRequest &req;
    tFileOpSystem &sys;
    const FileOperationJob::DecisionHandler &decide;
    std::function<void(const tFileOpProgress &)> reportFn;
    std::atomic<bool> &cancelled;

    QByteArray target;
    Fd targetFd;
    tFileOpResult res;
    std::vector<struct stat> scanned;
    std::vector<char> scannedOk;
    bool skipAll = false;
    bool tmpfileWorks = true;
    std::vector<dev_t> noClone, noCopyRange;
    std::vector<char> buffer;
    std::unordered_map<QByteArray, int> nextN; // the next number to try after a collision
    std::vector<Pending> batch;
    qint64 batchBytes = 0;
    std::vector<int> retry;
    unsigned tmpCounter = 0;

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

    // Totals for the progress window (speed and time left).
    for (int i = 0; i < n; ++i) {
        res.Files[i].Source = req.Sources[i];
        const QByteArray &p = req.Sources[i];
        const int r = req.Operation == tFileOpKind::Copy ? ::stat(p.constData(), &scanned[i])
                                                         : ::lstat(p.constData(), &scanned[i]);
        if (r == 0) {
            scannedOk[i] = 1;
            if (S_ISREG(scanned[i].st_mode))
                prog.BytesTotal += scanned[i].st_size;
        }
    }

    prog.Phase = tFileOpPhase::Working;
    for (int i = 0; i < n && !cancelled.load(std::memory_order_relaxed); ++i)
        processFile(i);
    // Even after a cancel what was copied is made durable, and moved sources
    // whose copies are safe are removed, so that the result tells the truth.
    // Files of a batch whose sync failed are copied again when the user asks.
    for (;;) {
        flushBatch();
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

    res.Aborted = cancelled.load();
    prog.Phase = tFileOpPhase::Finished;
    prog.CurrentIndex = -1;
    prog.CurrentFile.clear();
    report(true);
    return res;
}

void Engine::report(bool force)
{
    const auto now = Clock::now();
    if (!force && now - lastReport < ReportEvery)
        return;
    lastReport = now;
    if (reportFn)
        reportFn(prog);
}

tFileOpDecision Engine::ask(int i, const Fail &f, int batchFiles)
{
    if (cancelled.load())
        return tFileOpDecision::Cancel;
    if (skipAll)
        return tFileOpDecision::Skip;
    if (!decide)
        return tFileOpDecision::Skip;
    tFileOpError e;
    e.Index = i;
    e.Source = req.Sources[i];
    e.Error = f.err;
    e.Step = f.step;
    e.Reason = reasonText(f.err);
    e.BatchFiles = batchFiles;
    const tFileOpDecision d = decide(e);
    if (d == tFileOpDecision::SkipAll)
        skipAll = true;
    if (d == tFileOpDecision::Cancel)
        cancelled.store(true);
    if (cancelled.load() && d == tFileOpDecision::Retry)
        return tFileOpDecision::Cancel;
    return d;
}

bool Engine::failed(int i, const Fail &f, int batchFiles)
{
    tFileOpOutcome &o = res.Files[i];
    o.Status = tFileOpStatus::Failed;
    o.FinalPath.clear();
    o.Error = f.err;
    o.Step = f.step;
    o.Reason = reasonText(f.err);
    return ask(i, f, batchFiles) == tFileOpDecision::Retry;
}

void Engine::markDone(int i, const QByteArray &name)
{
    tFileOpOutcome &o = res.Files[i];
    o.Status = tFileOpStatus::Done;
    o.FinalPath = target + name;
    o.Error = 0;
    o.Step = tFileOpStep::None;
    o.Reason.clear();
}

Fail Engine::openTarget()
{
    if (targetFd.get() >= 0)
        return {};
    const int fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {errno, tFileOpStep::OpenTarget};
    targetFd.reset(fd);
    return {};
}

void Engine::processFile(int i)
{
    prog.CurrentIndex = i;
    prog.CurrentFile = req.Sources[i];
    report(false);
    const qint64 bytesBefore = prog.BytesDone;
    for (;;) {
        prog.BytesDone = bytesBefore;
        Fail f = openTarget();
        QByteArray name;
        struct stat st {};
        bool crossDevice = false;
        bool pending = false;
        if (!f) {
            if (req.Operation == tFileOpKind::Move) {
                f = renameFile(i, name, crossDevice);
                if (!f && crossDevice) {
                    f = copyFile(i, false, name, st);
                    if (f.err == ELOOP && f.step == tFileOpStep::OpenSource)
                        f = copySymlink(i, name, st);
                    pending = !f;
                }
            } else {
                f = copyFile(i, true, name, st);
                pending = !f;
            }
        }
        if (isCancelError(f)) { // left as not done; nothing of it stays in the target
            prog.BytesDone = bytesBefore;
            return;
        }
        if (!f) {
            markDone(i, name);
            if (pending) {
                batch.push_back({i, name, req.Operation == tFileOpKind::Move, st});
                if (S_ISREG(st.st_mode))
                    batchBytes += st.st_size;
            }
            if (!pending || !crossDevice)
                prog.BytesDone = bytesBefore + (scannedOk[i] && S_ISREG(scanned[i].st_mode) ? scanned[i].st_size : 0);
            ++prog.FilesDone;
            report(false);
            if (crossDevice && (batchBytes >= MoveBatchBytes || int(batch.size()) >= MoveBatchFiles))
                flushBatch();
            return;
        }
        if (!failed(i, f)) {
            ++prog.FilesDone;
            return;
        }
    }
}

// Moves within one file system by renaming; crossDevice tells the caller to copy.
Fail Engine::renameFile(int i, QByteArray &name, bool &crossDevice)
{
    const QByteArray &src = req.Sources[i];
    const QByteArray base = baseName(src);
    if (base.isEmpty() || base == "." || base == "..")
        return {EINVAL, tFileOpStep::OpenSource};
    struct stat st {};
    if (::lstat(src.constData(), &st) != 0)
        return {errno, tFileOpStep::OpenSource};
    if (S_ISDIR(st.st_mode))
        return {EISDIR, tFileOpStep::NotAFile};
    int n = 1;
    for (;;) {
        name = CollisionName(base, n);
        int r = ::renameat2(AT_FDCWD, src.constData(), targetFd.get(), name.constData(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No RENAME_NOREPLACE here: a hard link is just as atomic about the name.
            r = ::linkat(AT_FDCWD, src.constData(), targetFd.get(), name.constData(), 0);
            if (r == 0 && ::unlink(src.constData()) != 0) {
                const int e = errno;
                ::unlinkat(targetFd.get(), name.constData(), 0);
                return {e, tFileOpStep::Rename};
            }
        }
        if (r == 0)
            return {};
        const int e = errno;
        if (e == EXDEV) {
            crossDevice = true;
            return {};
        }
        if (e == EEXIST) {
            // The source already lies in the target under this very name.
            struct stat there {};
            if (::fstatat(targetFd.get(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
                && there.st_dev == st.st_dev && there.st_ino == st.st_ino && name == base
                && SameDirectory(dirName(src), target))
                return {};
            if (!req.RenameOnCollision)
                return {EEXIST, tFileOpStep::Rename};
            n = nextCollisionNumber(base, n);
            continue;
        }
        return {e, e == ENOENT ? tFileOpStep::OpenSource : tFileOpStep::Rename};
    }
}

Fail Engine::copyFile(int i, bool followLinks, QByteArray &name, struct stat &st)
{
    const QByteArray &src = req.Sources[i];
    const QByteArray base = baseName(src);
    if (base.isEmpty() || base == "." || base == "..")
        return {EINVAL, tFileOpStep::OpenSource};
    Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW)));
    if (in.get() < 0)
        return {errno, tFileOpStep::OpenSource};
    if (::fstat(in.get(), &st) != 0)
        return {errno, tFileOpStep::OpenSource};
    if (!S_ISREG(st.st_mode))
        return {S_ISDIR(st.st_mode) ? EISDIR : EINVAL, tFileOpStep::NotAFile};

    // The copy is written where nobody sees it: an unnamed file where the
    // file system has them, a hidden name otherwise.
    Fd out;
    QByteArray tmpName;
    if (tmpfileWorks) {
        out.reset(::openat(targetFd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (out.get() < 0) {
            if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
                tmpfileWorks = false;
            else
                return {errno, tFileOpStep::CreateTarget};
        }
    }
    if (!tmpfileWorks) {
        for (;;) {
            tmpName = ".kovrin-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++tmpCounter) + ".part";
            out.reset(::openat(targetFd.get(), tmpName.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
            if (out.get() >= 0)
                break;
            if (errno != EEXIST)
                return {errno, tFileOpStep::CreateTarget};
        }
    }
    auto dropTemp = [&] {
        out.reset();
        if (!tmpName.isEmpty())
            ::unlinkat(targetFd.get(), tmpName.constData(), 0);
    };

    Fail f = copyData(in.get(), out.get(), st);
    if (f) {
        dropTemp();
        return f;
    }
    // Permission bits and times of the source; a file system that cannot
    // keep them still gets the data.
    (void)::fchmod(out.get(), st.st_mode & 0777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(out.get(), times);

    if (tmpName.isEmpty()) {
        f = publish(out.get(), {}, base, name);
        if (f) {
            dropTemp();
            return f;
        }
        if (::close(out.release()) != 0 && errno != EINTR) {
            const int e = errno;
            ::unlinkat(targetFd.get(), name.constData(), 0);
            return {e, tFileOpStep::CopyData};
        }
    } else {
        if (::close(out.release()) != 0 && errno != EINTR) {
            const int e = errno;
            ::unlinkat(targetFd.get(), tmpName.constData(), 0);
            return {e, tFileOpStep::CopyData};
        }
        f = publish(-1, tmpName, base, name);
        if (f) {
            ::unlinkat(targetFd.get(), tmpName.constData(), 0);
            return f;
        }
    }
    return {};
}

Fail Engine::copyData(int in, int out, const struct stat &st)
{
    const qint64 start = prog.BytesDone;
    auto contains = [](const std::vector<dev_t> &v, dev_t d) { return std::find(v.begin(), v.end(), d) != v.end(); };
    if (st.st_size > 0 && !contains(noClone, st.st_dev)) {
        if (sys.clone(in, out) == 0) {
            prog.BytesDone = start + st.st_size;
            return {};
        }
        const int e = errno;
        if (e == EOPNOTSUPP || e == ENOTTY || e == EXDEV || e == EINVAL || e == ENOSYS || e == EPERM)
            noClone.push_back(st.st_dev);
        // Whatever the reason, the plain copy below reports real errors itself.
    }
    qint64 copied = 0;
    bool plain = st.st_size == 0 || contains(noCopyRange, st.st_dev);
    while (!plain) {
        if (cancelled.load(std::memory_order_relaxed))
            return {ECANCELED, tFileOpStep::CopyData};
        const ssize_t r = sys.copyRange(in, out, size_t(CopyChunk));
        if (r > 0) {
            copied += r;
            prog.BytesDone = start + copied;
            report(false);
            // The size seen at open is the copy's snapshot; stopping there saves
            // a call per small file. A moved source that grew meanwhile is
            // caught by the unchanged-source check before it is removed.
            if (copied >= st.st_size)
                return {};
            continue;
        }
        if (r == 0) {
            if (copied == 0) // some file systems answer 0 for data they cannot splice
                plain = true;
            else
                return {};
            break;
        }
        const int e = errno;
        if (e == EINTR)
            continue;
        if (e == EXDEV || e == EINVAL || e == EOPNOTSUPP || e == ENOSYS || e == EBADF || e == ETXTBSY) {
            if (copied == 0)
                noCopyRange.push_back(st.st_dev);
            plain = true; // file positions are where copy_file_range left them
            break;
        }
        return {e, tFileOpStep::CopyData};
    }
    if (buffer.empty())
        buffer.resize(BufferBytes);
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            return {ECANCELED, tFileOpStep::CopyData};
        const ssize_t r = ::read(in, buffer.data(), buffer.size());
        if (r == 0)
            return {};
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return {errno, tFileOpStep::CopyData};
        }
        ssize_t off = 0;
        while (off < r) {
            const ssize_t w = sys.write(out, buffer.data() + off, size_t(r - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return {errno, tFileOpStep::CopyData};
            }
            if (w == 0)
                return {ENOSPC, tFileOpStep::CopyData};
            off += w;
        }
        copied += r;
        prog.BytesDone = start + copied;
        report(false);
    }
}

// Gives a finished copy its final name: an unnamed file (tmp empty) is
// linked in from its descriptor, a hidden one renamed. Either step fails on a
// taken name, so the check and the creation are one step.
Fail Engine::publish(int fd, const QByteArray &tmp, const QByteArray &base, QByteArray &name)
{
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    int n = 1;
    for (;;) {
        name = CollisionName(base, n);
        int r;
        if (tmp.isEmpty()) {
            r = ::linkat(AT_FDCWD, procPath, targetFd.get(), name.constData(), AT_SYMLINK_FOLLOW);
            if (r != 0 && errno == ENOENT) // no /proc: the descriptor itself (needs the right capability)
                r = ::linkat(fd, "", targetFd.get(), name.constData(), AT_EMPTY_PATH);
        } else {
            r = ::renameat2(targetFd.get(), tmp.constData(), targetFd.get(), name.constData(), RENAME_NOREPLACE);
            if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
                r = ::linkat(targetFd.get(), tmp.constData(), targetFd.get(), name.constData(), 0);
                if (r == 0)
                    ::unlinkat(targetFd.get(), tmp.constData(), 0);
            }
        }
        if (r == 0)
            return {};
        if (errno != EEXIST)
            return {errno, tFileOpStep::Publish};
        if (!req.RenameOnCollision)
            return {EEXIST, tFileOpStep::Publish};
        n = nextCollisionNumber(base, n);
    }
}

// A listed symbolic link that is moved to another file system stays a link.
Fail Engine::copySymlink(int i, QByteArray &name, struct stat &st)
{
    const QByteArray &src = req.Sources[i];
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
    const QByteArray base = baseName(src);
    int n = 1;
    for (;;) {
        name = CollisionName(base, n);
        if (::symlinkat(text.constData(), targetFd.get(), name.constData()) == 0)
            return {};
        if (errno != EEXIST)
            return {errno, tFileOpStep::CreateTarget};
        if (!req.RenameOnCollision)
            return {EEXIST, tFileOpStep::Publish};
        n = nextCollisionNumber(base, n);
    }
}

// Makes the published copies durable with one sync of the target, then
// removes the moved sources that are still the files that were copied.
void Engine::flushBatch()
{
    if (targetFd.get() < 0)
        return;
    const auto phase = prog.Phase;
    prog.Phase = tFileOpPhase::Syncing;
    report(true);
    std::vector<Pending> items;
    items.swap(batch);
    batchBytes = 0;
    const int r = sys.syncfs(targetFd.get());
    const int syncErr = r == 0 ? 0 : errno;
    prog.Phase = phase;
    if (items.empty())
        return;
    if (syncErr) {
        // The copies may not be on the disk, and a second sync could report
        // success without them: drop them all; the sources were never touched.
        for (const Pending &p : items)
            ::unlinkat(targetFd.get(), p.name.constData(), 0);
        const Fail f{syncErr, tFileOpStep::Sync};
        const bool again = failed(items.front().index, f, int(items.size()));
        for (const Pending &p : items) {
            tFileOpOutcome &o = res.Files[p.index];
            o.Status = tFileOpStatus::Failed;
            o.FinalPath.clear();
            o.Error = f.err;
            o.Step = f.step;
            o.Reason = reasonText(f.err);
            if (again) { // counted again when it is copied again
                retry.push_back(p.index);
                --prog.FilesDone;
                if (scannedOk[p.index] && S_ISREG(scanned[p.index].st_mode))
                    prog.BytesDone -= scanned[p.index].st_size;
            }
        }
        return;
    }
    for (const Pending &p : items) {
        if (!p.removeSource)
            continue;
        const QByteArray &src = req.Sources[p.index];
        for (;;) {
            struct stat now {};
            Fail f;
            if (::lstat(src.constData(), &now) != 0) {
                if (errno == ENOENT) // gone meanwhile: the durable copy is all there is, keep it
                    break;
                f = {errno, tFileOpStep::RemoveSource};
            } else if (!sameSource(now, p.src)) {
                f = {EBUSY, tFileOpStep::SourceChanged};
            } else if (::unlink(src.constData()) != 0) {
                f = {errno, tFileOpStep::RemoveSource};
            }
            if (!f)
                break;
            // The source stays; its copy would be a stale or second file.
            ::unlinkat(targetFd.get(), p.name.constData(), 0);
            if (failed(p.index, f))
                retry.push_back(p.index);
            break;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The job object.

FileOperationJob::FileOperationJob(tFileOpRequest request, QObject *parent)
    : QObject(parent), Request(std::move(request))
{
}

FileOperationJob::~FileOperationJob()
{
    cancel();
    wait();
}

void FileOperationJob::setDecisionHandler(DecisionHandler handler) { Decide = std::move(handler); }
void FileOperationJob::setProgressHandler(ProgressHandler handler) { Progress = std::move(handler); }

void FileOperationJob::cancel() { Cancelled.store(true); }

tFileOpResult FileOperationJob::execute()
{
    static tFileOpSystem realSystem;
    tFileOpSystem &sys = Request.System ? *Request.System : realSystem;
    Engine engine(Request, sys, Decide,
                  [this](const tFileOpProgress &p) {
                      if (Progress)
                          Progress(p);
                  },
                  Cancelled);
    tFileOpResult r = engine.run();
    {
        std::lock_guard<std::mutex> lock(ResultLock);
        Result = r;
    }
    return r;
}

tFileOpResult FileOperationJob::run()
{
    Running.store(true);
    tFileOpResult r = execute();
    Running.store(false);
    emit finished();
    return r;
}

void FileOperationJob::start()
{
    if (Running.exchange(true))
        return;
    if (Worker.joinable())
        Worker.join();
    Worker = std::thread([this] {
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
