#pragma once
// The copy or move of every listed file into the target folder, as the main
// window runs it: the engine on its worker thread, the progress window, and
// the report at the end.
#include "core/collect/RowStore.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

enum class tCopyMoveRefusal {
    None,
    SameFolder, // a row's folder is the target
    Missing,    // listed files are gone (or are folders now)
};

struct tCopyMoveOutcome {
    tCopyMoveRefusal refusal = tCopyMoveRefusal::None;
    QStringList missing;           // Missing: the rows' names, in list order
    bool aborted = false;          // the user cancelled the job
    int doneCount = 0;             // files really copied or moved
    std::vector<int> doneRows;     // list rows whose file arrived
    QStringList failed;            // "name: reason" of the files that did not
};

// Runs the job and waits for it (the window stays painted; a progress window
// appears when the job takes longer than a moment). With checks, the job's
// worker refuses it before touching a file, in its one look at every
// listed file: first when a row's folder is the target (the same text, or
// the same directory on disk), then when listed files are gone. The rows
// must not change until it returns.
tCopyMoveOutcome RunCopyMoveJob(QWidget *owner, bool move, const tRowStore &rows, const QString &target,
                                bool checks = true);

// The user cancelled: the system's text for a cancelled operation.
void ShowCopyMoveAborted(const tCopyMoveOutcome &outcome);
// A finished job: the files that failed (if any) in an error list, then the
// count in the result window while the "Show" option is on.
void ReportCopyMoveResult(const tCopyMoveOutcome &outcome, bool move);
