#pragma once
// The copy or move of every listed file into the target folder, as the main
// window runs it: the engine on its worker thread, the progress window, and
// the report at the end.
#include "core/collect/RowStore.h"
#include "fileops/JobUndo.h"
#include "fileops/SpaceCheck.h"
#include "gui/collect/FailureReport.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

enum class tCopyMoveRefusal {
    None,
    SameFolder, // a row's folder is the target
    Missing,    // listed files are gone (or are folders now)
    TooLarge,   // listed files are larger than the target's file system holds
    NoRoom,     // what the job would write does not fit in the target's free space
};

struct tCopyMoveOutcome {
    tCopyMoveRefusal refusal = tCopyMoveRefusal::None;
    QStringList named;             // Missing, TooLarge: the names of those rows, in list order
    tSpaceCheck space;             // NoRoom: what the job needs and what the target has
    bool aborted = false;          // the user cancelled the job
    int doneCount = 0;             // files really copied or moved
    std::vector<int> doneRows;     // list rows whose file arrived
    std::vector<tFailedFile> failed; // the listed files that did not, with the reason
    tJobRecord record;             // what the job did, for its undo
};

// Runs the job and waits for it (the window stays painted; a progress window
// appears when the job takes longer than a moment). The job's worker
// refuses it before touching a file, after its one look at every
// listed file: first when a row's folder is the target (the same text, or
// the same directory on disk), then when listed files are gone, then when a
// file is too large for the target's file system or the whole does not fit
// in its free space. The rows must not change until it returns.
tCopyMoveOutcome RunCopyMoveJob(QWidget *owner, bool move, const tRowStore &rows, const QString &target);
// A refused job: the message that says why.
void ShowCopyMoveRefusal(const tCopyMoveOutcome &outcome);

// The user cancelled: the system's text for a cancelled operation.
void ShowCopyMoveAborted(const tCopyMoveOutcome &outcome);
// A finished job: the files that failed (if any) in the failure report, then
// the count in the result window while the "Show" option is on.
void ReportCopyMoveResult(const tCopyMoveOutcome &outcome, bool move);
