#pragma once
// The undo of the last copy or move, as the main window runs it: a copy's
// copies removed, a move's files moved back through the engine with its
// progress window (one job per folder they came from), and what could not be
// undone with the reason in the user's language.
#include "fileops/JobUndo.h"
#include "gui/collect/FailureReport.h"

#include <QList>
#include <vector>

class QWidget;

struct tUndoOutcome {
    int undone = 0;                     // files removed (copy) or back in their folders (move)
    std::vector<tFailedFile> notUndone; // where each such file is now, and why it stays
    QList<QByteArray> restored;         // a move's files where they are back now
    tJobRecord rest;                    // the files a cancel left as they were: still to be undone
};

tUndoOutcome RunUndo(QWidget *owner, const tJobRecord &record);

// Why a file cannot be undone, in the user's language.
QString UndoCheckText(tUndoCheck check);
