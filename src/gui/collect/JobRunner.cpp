/*
 * Drives one copy or move job from the GUI thread. RunFileOperationWithProgress wraps the
 * request's Finish to count files, starts the job's worker and waits in a local event loop for its
 * finished signal. Progress reports and per-file questions from the worker reach the GUI thread as
 * queued and blocking-queued calls on tProgressWindow, which updates its labels and asks with
 * tFileErrorDialog. tNoAnswerNotice, also used by the loading screen, polls a step count with a
 * timer and offers to end the process when the count stands still.
 */
#include "gui/collect/JobRunner.h"

#include "core/app/AppName.h"
#include "core/texts/LangTexts.h"
#include "core/texts/ResultTexts.h"
#include "core/util/Format.h"
#include "core/util/SizeFormat.h"
#include "gui/util/DesktopJobSignals.h"
#include "gui/util/KovrinWindow.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUtf8StringView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

QString FileOpFailureText(tFileOpStep step, const QString &systemReason, const QByteArray &source)
{
    switch (step) {
    case tFileOpStep::NameRefused:
        // Only the last path component is checked: a name that is not valid UTF-8 gets its own
        // text, and any other refused name gets the general one.
        if (!QUtf8StringView(source.mid(source.lastIndexOf('/') + 1)).isValidUtf8())
            return Tr(txtFailNameNotUtf8);
        return Tr(txtFailNameRefused);
    case tFileOpStep::NameTooLong: return Tr(txtFailNameTooLong);
    case tFileOpStep::ChangedDuringCopy: return Tr(txtFailChangedDuringCopy);
    case tFileOpStep::SourceChanged: return Tr(txtFailSourceChanged);
    case tFileOpStep::CopyGone: return Tr(txtFailCopyGone);
    case tFileOpStep::TooLarge: return Tr(txtFailTooLarge);
    case tFileOpStep::ListedTwice: return Tr(txtFailListedTwice);
    case tFileOpStep::Verify: return Tr(txtFailVerify);
    // Steps the engine does not name itself fall back to the system's text carried with the error.
    default: return systemReason;
    }
}

QString JobSizeText(qint64 bytes)
{
    // A negative size is clamped to 0 before the conversion to unsigned, so it cannot wrap to a
    // huge value.
    const tSizeText t = FormatTotalSize(quint64(qMax<qint64>(0, bytes)), QLocale::system(), Tr(txtBytes));
    return t.value + t.unit;
}

namespace {
// How far the job is, 0 to 1: by bytes where there are any, by files otherwise.
double JobFraction(const tFileOpProgress &p)
{
    // Bytes decide when the job has any. A job of empty files moves by files instead: 3 of 4 done
    // gives 0.75. A job of nothing stays at 0.
    if (p.BytesTotal > 0)
        return double(p.BytesDone) / double(p.BytesTotal);
    return p.FilesTotal > 0 ? double(p.FilesDone) / p.FilesTotal : 0.0;
}

// What the notification of a job's end says: how many files were done and
// how many failed. Counted on the job's thread, before the caller's finish
// may drop the files.
struct tJobCounts {
    int done = 0;
    int failed = 0;
};

void NotifyJobEnd(tDesktopJobSignals &desktop, const tFileOpResult &r, const tJobCounts &counts, qint64 elapsedMs,
                  bool programActive)
{
    const bool move = r.Operation == tFileOpKind::Move;
    // One of four texts: cancelled or done, for a move or a copy. A cancelled job is still
    // reported with the number of files that got done.
    const tLangText &summary = r.Aborted ? (move ? txtNotifyMoveCancelled : txtNotifyCopyCancelled)
                                         : (move ? txtNotifyMoveDone : txtNotifyCopyDone);
    QString body = FormatMsg(Tr(move ? txtMovedFiles : txtCopiedFiles), {QString::number(counts.done)});
    // The failed line appears only when at least one file failed.
    if (counts.failed)
        body += QLatin1Char('\n') + FormatMsg(Tr(txtNotifyFailed), {QString::number(counts.failed)});
    desktop.notifyEnd(elapsedMs, programActive, Tr(summary), body);
}

QString DurationText(qint64 seconds)
{
    // Minutes and seconds below an hour, hours, minutes and seconds from there, with the smaller
    // parts always two digits: 59 gives 0:59, 125 gives 2:05, and 3725 gives 1:02:05.
    if (seconds < 60)
        return QStringLiteral("0:%1").arg(seconds, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The question after a file failed: Retry, Skip, Skip all or Cancel.
class tFileErrorDialog : public tFramedDialog {
public:
    tFileErrorDialog(QWidget *parent, const tFileOpError &e) : tFramedDialog(parent)
    {
        setWindowTitle(AppNameText());
        ReduceSystemMenu(this);
        auto *v = new QVBoxLayout(this);
        auto *text = new QLabel(this);
        // The message gets the decoded source path and the failure text; carriage returns in the
        // result become line breaks for the word-wrapped label.
        QString msg = FormatMsg(Tr(txtJobFailed), {QFile::decodeName(e.Source), FileOpFailureText(e.Step, e.Reason, e.Source)});
        msg.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text->setText(msg);
        text->setWordWrap(true);
        v->addWidget(text);
        auto *h = new QHBoxLayout;
        h->addStretch(1);
        // Each button stores its decision in answer and accepts, so exec() returns and the caller
        // reads answer.
        auto add = [&](const tLangText &t, tFileOpDecision d) {
            auto *b = new QPushButton(Tr(t), this);
            connect(b, &QPushButton::clicked, this, [this, d] {
                answer = d;
                accept();
            });
            h->addWidget(b);
            return b;
        };
        // Retry is the default button, so Enter retries the file.
        add(txtJobRetry, tFileOpDecision::Retry)->setDefault(true);
        add(txtJobSkip, tFileOpDecision::Skip);
        add(txtJobSkipAll, tFileOpDecision::SkipAll);
        add(txtCancel, tFileOpDecision::Cancel);
        v->addLayout(h);
    }
    tFileOpDecision answer = tFileOpDecision::Cancel; // closing the window cancels
};

class tProgressWindow : public tFramedDialog {
public:
    tProgressWindow(QWidget *parent, bool move, FileOperationJob *job) : tFramedDialog(parent), m_job(job)
    {
        setWindowTitle(Tr(move ? txtJobMoving : txtJobCopying));
        ReduceSystemMenu(this);
        setMinimumWidth(420);
        auto *v = new QVBoxLayout(this);
        m_file = new QLabel(this);
        m_files = new QLabel(this);
        m_bytes = new QLabel(this);
        m_speed = new QLabel(this);
        m_bar = new QProgressBar(this);
        // A range of 0 to 1000 gives the bar steps of a tenth of a percent; update() scales the
        // job's fraction into it.
        m_bar->setRange(0, 1000);
        for (QWidget *w : {static_cast<QWidget *>(m_file), static_cast<QWidget *>(m_bar),
                           static_cast<QWidget *>(m_files), static_cast<QWidget *>(m_bytes),
                           static_cast<QWidget *>(m_speed)})
            v->addWidget(w);
        auto *h = new QHBoxLayout;
        h->addStretch(1);
        // The notice waits hidden under the labels, with its button in the row beside Pause and
        // Cancel. It counts as running only while the job's thread runs, so a job that ended gets
        // no notice.
        m_noAnswer = new tNoAnswerNotice(this, txtJobNoAnswer, v, h, [job] { return job->isRunning(); });
        m_pause = new QPushButton(Tr(txtJobPause), this);
        h->addWidget(m_pause);
        m_cancel = new QPushButton(Tr(txtCancel), this);
        h->addWidget(m_cancel);
        v->addLayout(h);
        connect(m_pause, &QPushButton::clicked, this, [this] { setPaused(!m_job->isPaused()); });
        connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
        m_clock.start();
    }

    // Asks the job to stop and starts the notice's wait. The window stays until the job's finished
    // signal ends the loop in RunFileOperationWithProgress.
    void cancel()
    {
        m_job->cancel();
        m_noAnswer->cancelled();
    }

    // The copies stop between blocks; the time spent paused does not count
    // in the speed, so the time left stands still meanwhile.
    void setPaused(bool paused)
    {
        // Asking for the state the job already has does nothing, so m_pausedSince is not restarted
        // and no pause is counted twice.
        if (paused == m_job->isPaused())
            return;
        if (paused) {
            m_job->pause();
            m_pausedSince.start();
            m_speed->setText(Tr(txtJobPaused));
        } else {
            // The length of each pause is added up, so update() can leave paused time out of the
            // time it divides the bytes by.
            m_pausedMs += m_pausedSince.elapsed();
            m_job->resume();
        }
        m_pause->setText(Tr(paused ? txtJobResume : txtJobPause));
    }

    void update(const tFileOpProgress &p)
    {
        // During syncing and verifying, the file line names the phase. Otherwise it keeps the last
        // file until a new one is named, elided in the middle to the label's width, at least 100
        // pixels.
        if (p.Phase == tFileOpPhase::Syncing) {
            m_file->setText(Tr(txtJobSyncing));
        } else if (p.Phase == tFileOpPhase::Verifying) {
            m_file->setText(Tr(txtJobVerifying));
        } else if (!p.CurrentFile.isEmpty()) {
            const QString f = QFile::decodeName(p.CurrentFile);
            m_file->setText(QFontMetrics(m_file->font()).elidedText(f, Qt::ElideMiddle, qMax(100, m_file->width())));
        }
        m_files->setText(FormatMsg(Tr(txtJobFiles), {QString::number(p.FilesDone), QString::number(p.FilesTotal)}));
        m_bytes->setText(FormatMsg(Tr(txtJobBytes), {JobSizeText(p.BytesDone), JobSizeText(p.BytesTotal)}));
        // Seconds of actual work, with the time spent paused taken out.
        const double secs = (m_clock.elapsed() - m_pausedMs) / 1000.0;
        if (m_job->isPaused()) {
            m_speed->setText(Tr(txtJobPaused));
        } else if (secs > 0.5 && p.BytesDone > 0) {
            const double speed = p.BytesDone / secs;
            const qint64 left = qint64((p.BytesTotal - p.BytesDone) / speed);
            m_speed->setText(FormatMsg(Tr(txtJobSpeed), {JobSizeText(qint64(speed)), DurationText(left)}));
        }
        m_bar->setValue(int(1000.0 * JobFraction(p)));
    }

protected:
    // Escape and closing the window both only ask the job to cancel. The dialog is not closed
    // here; it goes when the job has ended.
    void EscapeKey() override { cancel(); }
    void reject() override { cancel(); }

private:
    FileOperationJob *m_job;
    QLabel *m_file, *m_files, *m_bytes, *m_speed;
    QProgressBar *m_bar;
    tNoAnswerNotice *m_noAnswer;
    QPushButton *m_pause, *m_cancel;
    QElapsedTimer m_clock, m_pausedSince;
    qint64 m_pausedMs = 0;
};
} // namespace

std::chrono::milliseconds JobNoAnswerWait{15000};

// Nothing of a job is lost by ending the process in its middle: a moved
// source goes only after its copy is on the disk under its name, and hidden
// temporaries left in the target are cleared by the next job there. The
// settings are saved as they change. A thread waiting on a FUSE driver is
// released by the process's end.
std::function<void()> QuitWhileJobHangs = [] { std::_Exit(EXIT_FAILURE); };

// The label and the button are created hidden and added to the window's layouts. At each look the
// timer compares the step count with the last one. A change restarts the still clock and hides the
// notice. A count that has stood still for JobNoAnswerWait shows the notice, once, while it is
// hidden.
tNoAnswerNotice::tNoAnswerNotice(QWidget *window, const tLangText &text, QBoxLayout *lines, QBoxLayout *buttons,
                                 std::function<bool()> running, Qt::Alignment buttonAlignment)
    : QObject(window), m_message(text), m_running(std::move(running))
{
    m_text = new QLabel(window);
    m_text->setWordWrap(true);
    // When the buttons are centred, the text is centred too.
    if (buttonAlignment & Qt::AlignHCenter)
        m_text->setAlignment(Qt::AlignCenter);
    m_text->hide();
    lines->addWidget(m_text);
    m_quit = new QPushButton(Tr(txtJobCloseProgram), window);
    m_quit->hide();
    buttons->addWidget(m_quit, 0, buttonAlignment);
    // The button calls through the global, so a replacement set before the click is the one used.
    connect(m_quit, &QPushButton::clicked, this, [] { QuitWhileJobHangs(); });
    connect(&m_look, &QTimer::timeout, this, [this] {
        // m_steps is set by watch() before m_look starts and cleared by reset() after m_look
        // stops, so it is set whenever this slot runs.
        const quint64 now = m_steps();
        if (now != m_lastSteps) {
            m_lastSteps = now;
            m_still.start();
            m_text->hide();
            m_quit->hide();
        } else if (m_still.elapsed() >= JobNoAnswerWait.count() && m_text->isHidden()) {
            show();
        }
    });
}

void tNoAnswerNotice::show()
{
    // Work that has ended in the meantime gets no notice.
    if (!m_running())
        return;
    auto *window = static_cast<QWidget *>(parent());
    m_text->setText(Tr(m_message));
    m_text->show();
    m_quit->show();
    // Only a top-level window is resized and made fully opaque; this also reveals a job window
    // that ShowJobWindowLater still keeps transparent. The loading panel is a child widget and
    // gets neither.
    if (window->isWindow()) { // a job's window grows to the notice's lines
        window->adjustSize();
        window->setWindowOpacity(1.0);
    }
}

void tNoAnswerNotice::cancelled()
{
    // Cancel gives a count that never moves, so the notice shows after JobNoAnswerWait if the job
    // is still running. A watch already under way keeps its own count, and a second Cancel does
    // not restart the wait.
    if (!m_steps)
        watch([] { return quint64(0); });
}

void tNoAnswerNotice::watch(std::function<quint64()> steps)
{
    reset();
    m_steps = std::move(steps);
    m_lastSteps = m_steps();
    m_still.start();
    // Each look comes after a quarter of the wait, kept between 1 ms and 1 s: 15000 ms gives 1000
    // ms, and 2000 ms gives 500 ms.
    m_look.start(std::clamp<qint64>(JobNoAnswerWait.count() / 4, 1, 1000));
}

void tNoAnswerNotice::reset()
{
    m_look.stop();
    m_steps = nullptr;
    m_text->hide();
    m_quit->hide();
}

void ShowJobWindowLater(QWidget *window, QTimer &showLater)
{
    // The window is modal and shown at once, but fully transparent. Only the timer, 400 ms later,
    // makes it opaque, so a job shorter than that never appears.
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowOpacity(0.0);
    window->show();
    CenterWindow(window);
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, window, [window] { window->setWindowOpacity(1.0); });
    showLater.start(400);
}

tFileOpResult RunFileOperationWithProgress(QWidget *owner, tFileOpRequest request)
{
    const bool move = request.Operation == tFileOpKind::Move;
    tJobCounts counts;
    // The counts are taken inside Finish, on the job's thread, before the caller's own finish
    // runs. counts is held by reference; it lives in this function, which waits for the job before
    // returning.
    request.Finish = [&counts, finish = std::move(request.Finish)](tFileOpResult &r) {
        counts = {r.count(tFileOpStatus::Done), r.count(tFileOpStatus::Failed)};
        if (finish)
            finish(r);
    };
    // The job, the desktop signals and the window are locals of this function. The job is waited
    // for before any of them goes, so the references the handlers hold stay valid.
    FileOperationJob job(std::move(request));
    tDesktopJobSignals desktop;
    tProgressWindow window(owner, move, &job);

    job.setProgressHandler([&window, &desktop](const tFileOpProgress &p) {
        // Each progress report is copied into a queued call, so the labels and the bar are touched
        // only on the GUI thread.
        QMetaObject::invokeMethod(
            &window,
            [&window, &desktop, p] {
                window.update(p);
                desktop.progress(JobFraction(p));
            },
            Qt::QueuedConnection);
    });
    // The worker blocks in the blocking-queued call until the question has been answered on the
    // GUI thread. That is why e and d can be captured by reference. d starts as Cancel, the same
    // as closing the dialog.
    job.setDecisionHandler([&window](const tFileOpError &e) {
        tFileOpDecision d = tFileOpDecision::Cancel;
        QMetaObject::invokeMethod(
            &window,
            [&window, &e, &d] {
                // The window is made opaque first, so the question does not appear over a window
                // that is still invisible.
                window.setWindowOpacity(1.0);
                tFileErrorDialog ask(&window, e);
                CenterWindow(&ask);
                ask.exec();
                d = ask.answer;
            },
            Qt::BlockingQueuedConnection);
        return d;
    });

    QEventLoop loop;
    // The quit is queued, so a finished signal that comes before exec() still waits in the queue
    // and ends the loop once it runs.
    QObject::connect(&job, &FileOperationJob::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer showLater;
    ShowJobWindowLater(&window, showLater);
    QElapsedTimer clock;
    clock.start();
    desktop.progress(0.0);
    desktop.keepAwake(window.windowTitle());
    job.start();
    // A job that did not start, or has already ended, skips the loop; wait() makes sure the worker
    // thread is done either way.
    if (job.isRunning())
        loop.exec();
    job.wait();
    // Whether the user is still with the program: any of its windows active
    // (the progress window is, while it is watched).
    const bool programActive = QApplication::activeWindow() != nullptr;
    // The delayed opacity change is stopped before the window is hidden.
    showLater.stop();
    window.hide();
    // The result is taken only after wait(), when the worker no longer touches it.
    tFileOpResult result = job.takeResult();
    NotifyJobEnd(desktop, result, counts, clock.elapsed(), programActive);
    desktop.finished();
    return result;
}
