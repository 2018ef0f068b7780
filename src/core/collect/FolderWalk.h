#pragma once
// Finding the files to add: paths handed in by the dialog, a drop, the
// command line, another start or a saved list may name files or folders; a
// folder stands for every regular file under it. The walk never follows a
// symbolic link below the folder it was given (so a link loop cannot trap
// it), reads each folder once, and keeps every name byte for byte.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

// A name filter as the user types it: patterns such as "*.jpg; *.png",
// separated by ';' or ',', with '*' (any run of characters) and '?' (one
// character); letter case is ignored, Cyrillic included. An empty filter
// takes every name.
class tNameFilter {
public:
    tNameFilter() = default;
    explicit tNameFilter(const QString &text);

    bool isEmpty() const { return m_patterns.empty(); }
    // The name (one folder entry, native bytes) matches one of the patterns.
    bool matches(const QByteArray &name) const;

private:
    struct tPattern {
        QString folded;     // case-folded pattern
        QByteArray ascii;   // lower-case bytes when the pattern is plain ASCII
    };
    std::vector<tPattern> m_patterns;
};

struct tWalkOptions {
    tNameFilter Filter;        // applies to the files found inside folders
    bool IncludeHidden = true; // names beginning with '.', files and folders
};

struct tWalkProgress {
    qsizetype Files = 0;   // files found so far
    qsizetype Folders = 0; // folders read so far
    QByteArray Folder;     // the folder being read
};
// Called now and then during a walk; returning false cancels it.
using tWalkProgressFn = std::function<bool(const tWalkProgress &)>;
// Called for each file a walk takes, in place of listing it: the folder it
// is in, open (to look at the file by its name there, while the folder is
// read anyway, rather than have the system walk its whole path again), the
// folder's path with its closing '/', and the file's name (followed by a
// 0 byte). Returning false cancels the walk.
using tWalkFileFn = std::function<bool(int folderFd, QByteArrayView folder, QByteArrayView name)>;

struct tGathered {
    QList<QByteArray> Files;    // native paths, in the order given and found
    QList<QByteArray> NotFound; // given paths that are neither a file nor a folder, folders that could not be read
    bool Cancelled = false;     // the walk was cancelled; Files is then incomplete
};

// Appends every regular file under the folder root (root itself may be a
// link to a folder; nothing below it is followed) that passes the options,
// or hands each to onFile when one is given. Folders that cannot be read
// are appended to unreadable. False when a callback cancelled the walk.
bool WalkFolder(const QByteArray &root, const tWalkOptions &options, QList<QByteArray> &files,
                QList<QByteArray> &unreadable, const tWalkProgressFn &progress = {},
                tWalkProgress *counters = nullptr, const tWalkFileFn &onFile = {});

// The files the given paths stand for: a file is taken as it is (the filter
// applies only inside folders), a folder is walked. Paths that do not exist
// are reported, not taken.
tGathered GatherFiles(const QList<QByteArray> &paths, const tWalkOptions &options,
                      const tWalkProgressFn &progress = {});
