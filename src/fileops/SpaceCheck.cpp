#include "fileops/SpaceCheck.h"

#include "fileops/TargetFs.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

quint64 roundUp(quint64 bytes, quint64 block)
{
    return (bytes + block - 1) / block * block;
}

// What a copy of a file with holes takes on a target that keeps them: the
// target's blocks under the file's data, as the job writes only that. The
// whole size where the file is no longer the one looked at, or its holes
// cannot be found (the job then writes it all).
quint64 dataOnTarget(const QByteArray &path, const struct stat &st, quint64 block)
{
    const quint64 whole = roundUp(quint64(st.st_size), block);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return whole;
    struct stat now {};
    quint64 bytes = 0;
    off_t pos = 0;
    bool known = ::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino && S_ISREG(now.st_mode);
    while (known && pos < now.st_size) {
        const off_t data = ::lseek(fd, pos, SEEK_DATA);
        if (data < 0) {
            known = errno == ENXIO; // nothing but a hole up to the end
            break;
        }
        const off_t hole = std::min<off_t>(::lseek(fd, data, SEEK_HOLE), now.st_size);
        if (hole <= data) {
            known = false;
            break;
        }
        const quint64 from = quint64(data) / block * block;
        bytes += roundUp(quint64(hole), block) - from;
        pos = hole;
    }
    ::close(fd);
    return known ? std::min(bytes, whole) : whole;
}

} // namespace

tSpaceCheck CheckTargetSpace(tFileOpKind kind, const std::vector<struct stat> &stats, const std::vector<char> &found,
                             const QByteArray &target, const std::function<QByteArray(size_t)> &pathOf)
{
    tSpaceCheck check;
    const int fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return check;
    struct statvfs vfs {};
    struct stat dir {};
    const bool known = ::fstatvfs(fd, &vfs) == 0 && ::fstat(fd, &dir) == 0;
    const bool fat32 = known && IsFat32Folder(fd);
    const bool keepsHoles = known && pathOf && KeepsHoles(fd);
    ::close(fd);
    if (!known)
        return check;
    check.Known = true;
    const quint64 block = vfs.f_frsize ? vfs.f_frsize : (vfs.f_bsize ? vfs.f_bsize : 1);
    check.Free = quint64(vfs.f_bavail) * block;
    // A size of nothing is no size: such a driver would refuse every job.
    check.SpaceKnown = vfs.f_blocks > 0;

    std::set<std::pair<dev_t, ino_t>> seen;
    for (size_t i = 0; i < stats.size(); ++i) {
        const struct stat &st = stats[i];
        if (!found[i] || !S_ISREG(st.st_mode) || !seen.emplace(st.st_dev, st.st_ino).second)
            continue;
        if (kind == tFileOpKind::Move && st.st_dev == dir.st_dev)
            continue;
        if (fat32 && st.st_size > Fat32MaxFileSize) {
            check.TooLarge.push_back(int(i));
            continue;
        }
        const bool holes = st.st_size > 0 && qint64(st.st_blocks) * 512 < qint64(st.st_size);
        check.Needed += holes && keepsHoles ? dataOnTarget(pathOf(i), st, block) : roundUp(quint64(st.st_size), block);
    }
    return check;
}
