#pragma once
// The copy or move of every listed file into the target folder, as the main
// window runs it: the engine on its worker thread, the progress window, and
// the report at the end.
#include "core/collect/FileRow.h"
#include "fileops/JobUndo.h"
#include "gui/collect/FailureReport.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

struct tCopyMoveOutcome {
    bool aborted = false;          // the user cancelled the job
    int doneCount = 0;             // files really copied or moved
    std::vector<int> doneRows;     // list rows whose file arrived
    std::vector<tFailedFile> failed; // the listed files that did not, with the reason
    tJobRecord record;             // what the job did, for its undo
};

// The checks of the target made before a job starts: no listed file too
// large for the target's file system, and room there for what the job will
// write. False, after the message that names the files or gives both sizes,
// refuses the job; nothing has been written then.
bool TargetCanTakeJob(bool move, const std::vector<FileRow> &rows, const QString &target);

// Runs the job and waits for it (the window stays painted; a progress window
// appears when the job takes longer than a moment).
tCopyMoveOutcome RunCopyMoveJob(QWidget *owner, bool move, const std::vector<FileRow> &rows, const QString &target);

// True when the target is the row's own folder: exactly the same text, or the
// same directory on disk (device and inode: an alias through a link).
bool SameTargetFolder(const FileRow &row, const QString &target);

// The user cancelled: the system's text for a cancelled operation.
void ShowCopyMoveAborted(const tCopyMoveOutcome &outcome);
// A finished job: the files that failed (if any) in the failure report, then
// the count in the result window while the "Show" option is on.
void ReportCopyMoveResult(const tCopyMoveOutcome &outcome, bool move);
