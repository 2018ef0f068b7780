#pragma once
// Runs a copy/move job on its worker thread while the calling window waits in
// a modal progress window (shown after a short delay), and answers the job's
// per-file questions (Retry, Skip, Skip all, Cancel) in the user's language.
#include "core/texts/LangTexts.h"
#include "fileops/FileOperation.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

tFileOpResult RunFileOperationWithProgress(QWidget *owner, tFileOpRequest request);

// How long a job may take to stop after Cancel, or a load may stand still,
// before its window says that the target or folder does not answer and
// offers to close the program, and what closing it does (it ends the process
// at once). Tests shorten the one and replace the other.
extern std::chrono::milliseconds JobNoAnswerWait;
extern std::function<void()> QuitWhileJobHangs;

// A job stops between two steps of its work. One whose target no longer
// answers (a share or drive gone silent) waits in a call to it that nothing
// here can break off. A window holds this notice, hidden, and it shows once
// a count of the work's steps has stood still for JobNoAnswerWait (and goes
// when it moves again): the loading screen counts a load's looks at files,
// a job window starts counting at Cancel, with a count that never moves. It
// says so and offers to close the program, which is safe at any moment of a
// job.
class tNoAnswerNotice : public QObject {
public:
    // `text` goes below the window's lines, the button beside its Cancel (or
    // below, aligned so); `running` tells whether the work is under way.
    tNoAnswerNotice(QWidget *window, const tLangText &text, QBoxLayout *lines, QBoxLayout *buttons,
                    std::function<bool()> running, Qt::Alignment buttonAlignment = {});
    void cancelled(); // the user cancelled: the wait starts, once
    void watch(std::function<quint64()> steps); // the work started; see above
    void reset();     // hidden again, for the next piece of work

private:
    void show();

    const tLangText &m_message;
    QLabel *m_text;
    QPushButton *m_quit;
    std::function<bool()> m_running;
    std::function<quint64()> m_steps; // while watching
    quint64 m_lastSteps = 0;
    QTimer m_look;                    // looks at the steps now and then
    QElapsedTimer m_still;            // since they last moved
};

// Shows the window of a job modal at once, so that nothing else can be
// clicked, but visible only after a moment (on `showLater`), so that a short
// job does not flash it up.
void ShowJobWindowLater(QWidget *window, QTimer &showLater);

// Why a file failed, in the user's language where the engine named the
// reason itself, otherwise the system's text it carries. The source's path
// tells a name in an old encoding from one with characters a drive refuses.
QString FileOpFailureText(tFileOpStep step, const QString &systemReason, const QByteArray &source = {});

// A size as the status bar shows it: "1,023 bytes", "3.52 MB".
QString JobSizeText(qint64 bytes);
