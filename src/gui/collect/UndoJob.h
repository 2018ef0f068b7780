#pragma once
// The undo of the last copy or move, as the main window runs it: a copy's
// copies removed, a move's files moved back through the engine with its
// progress window (one job per folder they came from), and what could not be
// undone with the reason in the user's language.
#include "core/texts/LangTexts.h"
#include "fileops/JobUndo.h"
#include "gui/collect/FailureReport.h"
#include "gui/collect/JobRunner.h"
#include "gui/util/KovrinWindow.h"

#include <QList>
#include <atomic>
#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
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

// The small window of long work over every file of an undo: how far it is,
// and Cancel, which sets `stop`. Like the job's window it is made modal at
// once and shown only after a moment.
class tUndoWindow : public tFramedDialog {
public:
    // `running` tells whether the work is still under way (see tNoAnswerNotice).
    tUndoWindow(QWidget *parent, const tLangText &title, std::atomic<bool> &stop,
                std::function<bool()> running = [] { return false; });
    void update(int done, int total);

protected:
    void EscapeKey() override;
    void reject() override;

private:
    void cancel();

    std::atomic<bool> &m_stop;
    QLabel *m_files;
    QProgressBar *m_bar;
    tNoAnswerNotice *m_noAnswer;
};
