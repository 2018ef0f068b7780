#pragma once
// Small file helpers shared by the file-operation tests (byte paths throughout).
#include "fileops/FileOperation.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fotest {

// Runs one job on this thread.
inline tFileOpResult runJob(tFileOpKind kind, std::vector<QByteArray> sources, const QByteArray &to,
                            FileOperationJob::DecisionHandler decide = {}, std::shared_ptr<tFileOpSystem> sys = {})
{
    tFileOpRequest r;
    r.Operation = kind;
    r.Sources = std::move(sources);
    r.Target = to;
    r.System = std::move(sys);
    FileOperationJob job(r);
    job.setDecisionHandler(std::move(decide));
    return job.run();
}

// The files of a result that failed, with their reasons and steps, for a
// test's failure message.
inline std::string failuresOf(const tFileOpResult &r)
{
    std::string out;
    for (const tFileOpOutcome &o : r.Files)
        if (o.Status == tFileOpStatus::Failed)
            out += o.Source.toStdString() + ": " + o.Reason.toStdString() + " (step " + std::to_string(int(o.Step)) + ")\n";
    return out;
}

inline bool writeFile(const QByteArray &path, const QByteArray &data, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    qint64 off = 0;
    while (off < data.size()) {
        const ssize_t w = ::write(fd, data.constData() + off, size_t(data.size() - off));
        if (w <= 0) {
            ::close(fd);
            return false;
        }
        off += w;
    }
    return ::close(fd) == 0;
}

inline bool exists(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

inline QByteArray readFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("<missing>");
    QByteArray out;
    char buf[1 << 16];
    ssize_t r;
    while ((r = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, r);
    ::close(fd);
    return out;
}

// Every name in a folder, hidden ones included, sorted.
inline std::vector<QByteArray> listDir(const QByteArray &dir)
{
    std::vector<QByteArray> names;
    if (DIR *d = ::opendir(dir.constData())) {
        while (dirent *e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Deterministic content, different for every seed.
inline QByteArray content(unsigned seed, qint64 size)
{
    QByteArray b(size, Qt::Uninitialized);
    quint64 x = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (qint64 i = 0; i < size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(b.data() + i, &x, size_t(std::min<qint64>(8, size - i)));
    }
    return b;
}

inline QByteArray makeDir(const QByteArray &path)
{
    ::mkdir(path.constData(), 0755);
    return path;
}

// A small tmpfs of its own, for "no space" and for a second file system.
// Mounting needs privileges; where it fails the test skips with the reason.
class SmallFs {
public:
    explicit SmallFs(const char *size)
    {
        if (!dir.isValid())
            return;
        path = dir.path().toUtf8();
        const std::string opts = std::string("size=") + size;
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, opts.c_str()) == 0)
            mounted = true;
        else
            why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallFs()
    {
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
    bool mounted = false;
    QByteArray path;
    std::string why;

private:
    QTemporaryDir dir;
};

} // namespace fotest
