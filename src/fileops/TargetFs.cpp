#include "fileops/TargetFs.h"

#include <QList>
#include <cstdio>
#include <cstdlib>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes as octal escapes.
QByteArray unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The type and mount point of the file system an open file lies on.
bool MountOf(int fd, QByteArray *type, QByteArray *mountPoint)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const QByteArray dev = QByteArray::number(major(st.st_dev)) + ":" + QByteArray::number(minor(st.st_dev));
    FILE *f = std::fopen("/proc/self/mountinfo", "re");
    if (!f)
        return false;
    bool found = false;
    char *line = nullptr;
    size_t cap = 0;
    while (::getline(&line, &cap, f) > 0) {
        const QList<QByteArray> fields = QByteArray(line).split(' ');
        if (fields.size() < 10 || fields[2] != dev)
            continue;
        const int dash = int(fields.indexOf("-"));
        if (dash > 0 && dash + 1 < fields.size()) {
            *type = fields[dash + 1];
            *mountPoint = unescapeMountField(fields[4]);
            found = true;
            break;
        }
    }
    std::free(line);
    std::fclose(f);
    return found;
}

} // namespace

QByteArray MountTypeOf(int fd)
{
    QByteArray type, mountPoint;
    return MountOf(fd, &type, &mountPoint) ? type : QByteArray();
}

bool IsGvfsWebDavFolder(int fd)
{
    QByteArray type, mountPoint;
    if (!MountOf(fd, &type, &mountPoint) || type != "fuse.gvfsd-fuse")
        return false;
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    QByteArray path(4096, '\0');
    const ssize_t len = ::readlink(procPath, path.data(), size_t(path.size()));
    if (len <= 0 || len >= path.size())
        return false;
    path.truncate(len);
    if (!mountPoint.endsWith('/'))
        mountPoint += '/';
    if (!path.startsWith(mountPoint))
        return false;
    const QByteArray share = path.mid(mountPoint.size());
    return share.startsWith("dav:") || share.startsWith("davs:");
}

bool IsFat32Folder(int fd, QByteArray *mountType)
{
    const QByteArray type = MountTypeOf(fd);
    if (mountType)
        *mountType = type;
    if (type == "vfat" || type == "msdos" || type == "fuse.fusefat" || type == "fuseblk.fusefat")
        return true;
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC;
}

bool KeepsHoles(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case 0x2fc12fc1ul: // zfs
    case 0xca451a4eul: // bcachefs
        return true;
    default:
        return false;
    }
}
