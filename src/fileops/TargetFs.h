#pragma once
// What the engine knows about the file system of a target folder, shared with
// the checks made before a job starts so that both judge a target alike.
#include <QByteArray>
#include <QtGlobal>

// The largest file FAT32 holds: 4 GiB - 1 byte.
inline constexpr qint64 Fat32MaxFileSize = 0xFFFFFFFFll;

// The file system type of an open folder as /proc/self/mountinfo names it
// ("ext4", "vfat", "fuseblk", "fuse.fusefat", ...); empty when unknown.
QByteArray MountTypeOf(int folderFd);

// True when the open folder lies in a WebDAV share that GVfs's FUSE folder
// shows (GNOME's file manager opens Nextcloud and other WebDAV servers so,
// under "dav:host=..." or "davs:host=..." in that folder).
bool IsGvfsWebDavFolder(int folderFd);

// True when the open folder lies in a WebDAV share mounted through davfs2
// (type "fuse", its source the server's URL), the way Nextcloud and ownCloud
// tell Linux users to mount them. davfs2 keeps the times it is given only
// in its own cache: the server gives each file the time it arrived.
bool IsDavfsFolder(int folderFd);

// True when files in the open folder keep their holes: a file made there by
// writing only the data of a sparse file takes only that data's blocks. Known
// for the Linux file systems that do (ext2/3/4, xfs, btrfs, tmpfs, f2fs, zfs,
// bcachefs); false for the rest, FAT, exFAT and FUSE drivers among them.
bool KeepsHoles(int folderFd);

// True when the open folder lies on FAT32 (the kernel's vfat or msdos, or
// fusefat); its type as MountTypeOf reads it goes to *mountType.
bool IsFat32Folder(int folderFd, QByteArray *mountType = nullptr);
