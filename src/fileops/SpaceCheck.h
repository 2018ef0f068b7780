#pragma once
// The look at the target made before a job starts: whether every listed file
// fits the target's file system, and whether what the job will write fits in
// the space left there. A job refused here has written nothing, where the same
// shortage found by the job itself would leave it failing half way.
#include "fileops/FileOperation.h"

#include <QByteArray>
#include <functional>
#include <sys/stat.h>
#include <vector>

struct tSpaceCheck {
    bool Known = false;        // the target could be examined; when not, the job itself reports why
    quint64 Needed = 0;        // what the job writes: each file's size rounded up to the target's block size
                               // (only its data where it has holes and the target keeps them)
    quint64 Free = 0;          // what the target has free for this user
    bool SpaceKnown = false;   // false where the file system reports no size at all (fusefat): the job finds out
    std::vector<int> TooLarge; // sources larger than the target's file system holds (FAT32: 4 GiB - 1)
    bool fits() const { return !Known || !SpaceKnown || Needed <= Free; }
};

// From the sources' status as the job's first look took it (a copy's through
// links, a move's of the link itself); found[i] is false where source i could
// not be looked at, and such a source is left to the job. A file listed twice
// counts once, as the job does it once; a move within the target's own file
// system is a rename and writes nothing. The job writes only the data of a
// file with holes; where the target keeps holes, such a file counts by its
// data, which is looked up through pathOf(i) (without it, by its size).
tSpaceCheck CheckTargetSpace(tFileOpKind kind, const std::vector<struct stat> &stats, const std::vector<char> &found,
                             const QByteArray &target, const std::function<QByteArray(size_t)> &pathOf = {});
