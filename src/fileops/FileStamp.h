#pragma once
// What tells a file apart from any other and from its own later versions:
// device, inode, size and modification time. A job keeps the stamp of every
// file it published, so that undoing it later touches only files that are
// still exactly as the job left them.
#include <QtGlobal>
#include <array>
#include <sys/stat.h>
#include <sys/types.h>

struct tFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    qint64 Size = -1; // -1: not known
    qint64 MTimeNs = 0; // nanoseconds since the epoch
    // The copy could not be given its original's time, so its time is the
    // target's own, which the target may still move while it stores the
    // copy: a share through kio-fuse shows its own guess until it asks the
    // server again. Undo does not go by such a time alone.
    bool OwnTime = false;
    // A moved file's data hash (XXH3, 128 bits) where its time is the
    // target's own; zero where none was taken.
    std::array<quint64, 2> DataHash {};
    bool known() const { return Size >= 0; }
    bool operator==(const tFileStamp &) const = default;
    // The file this stamp was taken of, unchanged, as it is now. An inode of
    // 0 says that neither the number nor the device lasts, and neither is
    // compared: FUSE drivers such as exFAT's, FAT's and sshfs give a file
    // another number once the system has forgotten it, and a stick or share
    // mounted again gets another device number.
    bool matches(const tFileStamp &now) const
    {
        const bool sameNumbers = Inode == 0 || (Device == now.Device && Inode == now.Inode);
        return sameNumbers && Size == now.Size && MTimeNs == now.MTimeNs;
    }
};

inline tFileStamp FileStampOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
