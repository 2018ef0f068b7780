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

// True when the open folder lies on FAT32 (the kernel's vfat or msdos, or
// fusefat); its type as MountTypeOf reads it goes to *mountType.
bool IsFat32Folder(int folderFd, QByteArray *mountType = nullptr);
