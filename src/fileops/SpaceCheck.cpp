#include "fileops/SpaceCheck.h"

#include "fileops/TargetFs.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {
// look(i, st) gives source i's status, false when it cannot be had.
template <typename Look>
tSpaceCheck CheckSpace(tFileOpKind kind, size_t count, Look look, const QByteArray &target)
{
    tSpaceCheck check;
    const int fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return check;
    struct statvfs vfs {};
    struct stat dir {};
    const bool known = ::fstatvfs(fd, &vfs) == 0 && ::fstat(fd, &dir) == 0;
    const bool fat32 = known && IsFat32Folder(fd);
    ::close(fd);
    if (!known)
        return check;
    check.Known = true;
    const quint64 block = vfs.f_frsize ? vfs.f_frsize : (vfs.f_bsize ? vfs.f_bsize : 1);
    check.Free = quint64(vfs.f_bavail) * block;

    std::set<std::pair<dev_t, ino_t>> seen;
    for (size_t i = 0; i < count; ++i) {
        struct stat st {};
        if (!look(i, st) || !S_ISREG(st.st_mode) || !seen.emplace(st.st_dev, st.st_ino).second)
            continue;
        if (kind == tFileOpKind::Move && st.st_dev == dir.st_dev)
            continue;
        if (fat32 && st.st_size > Fat32MaxFileSize) {
            check.TooLarge.push_back(int(i));
            continue;
        }
        check.Needed += (quint64(st.st_size) + block - 1) / block * block;
    }
    return check;
}
} // namespace

tSpaceCheck CheckTargetSpace(tFileOpKind kind, const std::vector<QByteArray> &sources, const QByteArray &target)
{
    return CheckSpace(kind, sources.size(), [&](size_t i, struct stat &st) {
        // A copy reads through a link; a move takes the link itself.
        return (kind == tFileOpKind::Copy ? ::stat(sources[i].constData(), &st) : ::lstat(sources[i].constData(), &st)) == 0;
    }, target);
}

tSpaceCheck CheckTargetSpace(tFileOpKind kind, const std::vector<struct stat> &stats, const std::vector<char> &found,
                             const QByteArray &target)
{
    return CheckSpace(kind, stats.size(), [&](size_t i, struct stat &st) {
        if (!found[i])
            return false;
        st = stats[i];
        return true;
    }, target);
}
