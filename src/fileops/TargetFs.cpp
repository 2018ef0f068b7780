#include "fileops/TargetFs.h"

#include <QList>
#include <cstdio>
#include <cstdlib>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

QByteArray MountTypeOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    const QByteArray dev = QByteArray::number(major(st.st_dev)) + ":" + QByteArray::number(minor(st.st_dev));
    FILE *f = std::fopen("/proc/self/mountinfo", "re");
    if (!f)
        return {};
    QByteArray type;
    char *line = nullptr;
    size_t cap = 0;
    while (::getline(&line, &cap, f) > 0) {
        const QList<QByteArray> fields = QByteArray(line).split(' ');
        if (fields.size() < 10 || fields[2] != dev)
            continue;
        const int dash = int(fields.indexOf("-"));
        if (dash > 0 && dash + 1 < fields.size()) {
            type = fields[dash + 1];
            break;
        }
    }
    std::free(line);
    std::fclose(f);
    return type;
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
