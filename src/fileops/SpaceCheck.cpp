#include "fileops/SpaceCheck.h"

#include "fileops/TargetFs.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

tSpaceCheck CheckTargetSpace(tFileOpKind kind, const std::vector<struct stat> &stats, const std::vector<char> &found,
                             const QByteArray &target)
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
        check.Needed += (quint64(st.st_size) + block - 1) / block * block;
    }
    return check;
}
