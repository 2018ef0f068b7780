#pragma once
// What a copy keeps of its source besides the data, as `cp -p` and `mv` do.
#include <sys/stat.h>

// The owner, group and permission bits a new copy was created with, so that
// calls that would change nothing are not made (on a FUSE stick each is a
// round trip to the driver). A mode of 0 means "not known".
struct tNewFile {
    uid_t uid = uid_t(-1);
    gid_t gid = gid_t(-1);
    mode_t mode = 0;
};

// Gives the copy `out` the owner and group (where permitted), the permission
// bits, the access ACL and the extended attributes of `in` (whose status is
// `st`), then its access and modification times. Whatever the target cannot
// hold is left out, but the permissions never end up wider than the source's:
// when the ACL cannot be kept, the group bits are the owning group's real
// rights, not the ACL mask; a set-user-ID or set-group-ID bit is dropped
// where the owner or group could not be kept. False when the copy did not
// take the times: the target keeps times of its own.
bool CopyFileMetadata(int in, int out, const struct stat &st, const tNewFile &made);

// The same for a moved symbolic link (owner, group and times of the link).
void CopySymlinkMetadata(int dirFd, const char *name, const struct stat &st);
