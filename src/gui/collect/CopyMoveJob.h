#pragma once
// The copy or move of every listed file into the target folder, as the main
// window runs it: the engine on its worker thread, the progress window, and
// the report at the end.
#include "core/collect/FileRow.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

struct tCopyMoveOutcome {
    bool aborted = false;          // the user cancelled the job
    int doneCount = 0;             // files really copied or moved
    std::vector<int> doneRows;     // list rows whose file arrived
    QStringList failed;            // "name: reason" of the files that did not
};

// Runs the job and waits for it (the window stays painted; a progress window
// appears when the job takes longer than a moment).
tCopyMoveOutcome RunCopyMoveJob(QWidget *owner, bool move, const std::vector<FileRow> &rows, const QString &target);

// True when the target is the row's own folder: exactly the same text, or the
// same directory on disk (device and inode: an alias through a link).
bool SameTargetFolder(const FileRow &row, const QString &target);

// The user cancelled: the system's text for a cancelled operation.
void ShowCopyMoveAborted(const tCopyMoveOutcome &outcome);
// A finished job: the files that failed (if any) in an error list, then the
// count in the result window while the "Show" option is on.
void ReportCopyMoveResult(const tCopyMoveOutcome &outcome, bool move);
