#pragma once
// The mounts this process sees, as /proc/self/mountinfo lists them.
#include <QByteArray>
#include <vector>

struct tMountInfoEntry {
    QByteArray Device;     // "major:minor"
    QByteArray MountPoint; // with its blanks, tabs, newlines and backslashes as they are
    QByteArray Type;       // "ext4", "fuseblk", "fuse.gvfsd-fuse", ...
    QByteArray Source;     // "/dev/sda1", "http://host/dav/", ... (escaped as in the list)
};

// Every mount in the order listed (a mount over another comes after it);
// empty when the list cannot be read.
std::vector<tMountInfoEntry> ReadMountInfo();
