/*
 * Answers questions about the file system under an open folder in two ways: MountOf turns the
 * folder's device number into the "major:minor" form and finds the matching mount table entry,
 * which gives its type, mount point and source; KeepsHoles, and the fallback in IsFat32Folder, ask
 * the kernel through fstatfs instead. Each query calls ReadMountInfo anew, and no state is kept
 * here between calls.
 */
#include "fileops/TargetFs.h"

#include "core/util/MountInfo.h"

#include <cstdio>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The type, mount point and source of the file system an open file lies on.
bool MountOf(int fd, QByteArray *type, QByteArray *mountPoint, QByteArray *source = nullptr)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    // Mount table entries name a device as "major:minor", so the stat device number is written the
    // same way before comparing: major 8 and minor 1 give "8:1".
    const QByteArray dev = QByteArray::number(major(st.st_dev)) + ":" + QByteArray::number(minor(st.st_dev));
    // The first entry with that device wins, so a device that is mounted more than once reports
    // the type and mount point of the earliest one listed.
    for (const tMountInfoEntry &m : ReadMountInfo())
        if (m.Device == dev) {
            *type = m.Type;
            *mountPoint = m.MountPoint;
            // The source is optional because only IsDavfsFolder asks for it.
            if (source)
                *source = m.Source;
            return true;
        }
    return false;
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
    // This link names the folder's current path, which lets the share's part of that path be read
    // from the descriptor alone.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    QByteArray path(4096, '\0');
    const ssize_t len = ::readlink(procPath, path.data(), size_t(path.size()));
    // An error is a failure, and so is a length that fills the whole buffer, since the path may
    // have been cut off.
    if (len <= 0 || len >= path.size())
        return false;
    path.truncate(len);
    // The trailing '/' keeps a mount point "/m" from matching "/mx/...", and it makes the share
    // name begin right after the prefix.
    if (!mountPoint.endsWith('/'))
        mountPoint += '/';
    if (!path.startsWith(mountPoint))
        return false;
    const QByteArray share = path.mid(mountPoint.size());
    return share.startsWith("dav:") || share.startsWith("davs:");
}

bool IsDavfsFolder(int fd)
{
    QByteArray type, mountPoint, source;
    return MountOf(fd, &type, &mountPoint, &source) && type == "fuse"
        && (source.startsWith("http://") || source.startsWith("https://"));
}

bool IsFat32Folder(int fd, QByteArray *mountType)
{
    const QByteArray type = MountTypeOf(fd);
    if (mountType)
        *mountType = type;
    // Known type names answer first; the magic number still catches a FAT mount whose type is not
    // among them.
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
    // The cast makes the comparison the same whatever signed type f_type has.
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
