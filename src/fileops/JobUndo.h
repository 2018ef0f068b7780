#pragma once
// Undoing the last job. A job leaves a record of every file it put in the
// target; undoing it touches only files still exactly as the job left them
// (the same device, inode, size and modification time), so that nothing the
// user has worked on since is lost. A copy is undone by removing the copies,
// but only while each original is still in its folder; a move is undone by
// moving the files back through the engine (see the window side), so that
// the way back is as safe as the way there.
#include "fileops/FileOperation.h"

#include <QByteArray>
#include <utility>
#include <vector>

struct tPublishedFile {
    QByteArray Source;    // the listed file (a move's original place)
    QByteArray FinalPath; // where the job put it
    tFileStamp Stamp;     // as the job left it
};

struct tJobRecord {
    tFileOpKind Operation = tFileOpKind::Copy;
    std::vector<tPublishedFile> Files; // the files the job did, in list order
    bool empty() const { return Files.empty(); }
};

// The files a finished (or cancelled) job did.
tJobRecord RecordOfJob(const tFileOpResult &result);

enum class tUndoCheck {
    Ready,        // still as the job left it
    Gone,         // nothing is at FinalPath any more
    Changed,      // something else, or the same file changed, is there now
    OriginalGone, // a copy whose original is no longer a file in its folder: the copy is all there is
};

// Whether one file can be undone now.
tUndoCheck CheckForUndo(const tPublishedFile &file, tFileOpKind operation);

// Removes one copy when CheckForUndo allows it; the check's answer, and the
// error (errno) of a removal that failed.
std::pair<tUndoCheck, int> UndoCopy(const tPublishedFile &file);

// The folder a file came from, with its trailing '/'.
QByteArray OriginalFolder(const tPublishedFile &file);
// The name the file had where it was listed from.
QByteArray OriginalName(const tPublishedFile &file);

// Indices into files, grouped by the folder each came from; the groups in
// the order their first file was listed.
std::vector<std::pair<QByteArray, std::vector<int>>> GroupByOriginalFolder(const std::vector<tPublishedFile> &files,
                                                                          const std::vector<int> &indices);
