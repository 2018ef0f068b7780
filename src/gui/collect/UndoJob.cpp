#include "gui/collect/UndoJob.h"

#include "core/texts/LangTexts.h"
#include "core/texts/ResultTexts.h"
#include "core/util/Format.h"
#include "gui/collect/JobRunner.h"
#include "gui/texts/Messages.h"
#include "gui/util/KovrinWindow.h"
#include "gui/util/WindowHelpers.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <functional>
#include <cerrno>
#include <sys/stat.h>
#include <thread>

QString UndoCheckText(tUndoCheck check)
{
    switch (check) {
    case tUndoCheck::Gone: return Tr(txtUndoGone);
    case tUndoCheck::Changed: return Tr(txtUndoChanged);
    case tUndoCheck::OriginalGone: return Tr(txtUndoOriginalGone);
    case tUndoCheck::Ready: break;
    }
    return {};
}

tUndoWindow::tUndoWindow(QWidget *parent, const tLangText &title, std::atomic<bool> &stop,
                         std::function<bool()> running)
    : tFramedDialog(parent), m_stop(stop)
{
    setWindowTitle(Tr(title));
    ReduceSystemMenu(this);
    setMinimumWidth(360);
    auto *v = new QVBoxLayout(this);
    m_files = new QLabel(this);
    v->addWidget(m_files);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 1000);
    v->addWidget(m_bar);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    m_noAnswer = new tNoAnswerNotice(this, txtJobNoAnswer, v, h, std::move(running));
    auto *cancel = new QPushButton(Tr(txtCancel), this);
    connect(cancel, &QPushButton::clicked, this, [this] { tUndoWindow::cancel(); });
    h->addWidget(cancel);
    v->addLayout(h);
}

void tUndoWindow::cancel()
{
    m_stop.store(true);
    m_noAnswer->cancelled();
}

void tUndoWindow::update(int done, int total)
{
    m_files->setText(FormatMsg(Tr(txtJobFiles), {QString::number(done), QString::number(total)}));
    m_bar->setValue(total > 0 ? int(1000LL * done / total) : 0);
}

void tUndoWindow::EscapeKey() { cancel(); }
void tUndoWindow::reject() { cancel(); }

namespace {
// Runs `work` over `total` files on a thread of its own, so that the window
// keeps answering through many thousands of them, behind the undo window.
// The work counts the files it has finished in `reached` and stops early
// once `stop` is set (the user cancelled); the call returns when it ended.
void RunBehindUndoWindow(QWidget *owner, const tLangText &title, int total,
                        const std::function<void(const std::atomic<bool> &stop, std::atomic<int> &reached)> &work)
{
    std::atomic<int> reached{0};
    std::atomic<bool> stop{false}, ended{false};
    QEventLoop loop;
    std::thread worker([&] {
        work(stop, reached);
        ended.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        tUndoWindow window(owner, title, stop, [&ended] { return !ended.load(); });
        window.update(0, total);
        QTimer showLater, poll;
        ShowJobWindowLater(&window, showLater);
        QObject::connect(&poll, &QTimer::timeout, &window, [&] { window.update(reached.load(), total); });
        poll.start(50);
        if (!ended.load())
            loop.exec();
        window.hide();
    }
    worker.join();
}

// A copy's copies are removed; the files not reached when the user cancels
// stay, listed as not undone and kept for the next undo.
void UndoCopies(QWidget *owner, const tJobRecord &record, tUndoOutcome &out)
{
    const int total = int(record.Files.size());
    std::vector<std::pair<tUndoCheck, int>> answers(static_cast<size_t>(total));
    int reached = 0;
    RunBehindUndoWindow(owner, txtJobUndoing, total, [&](const std::atomic<bool> &stop, std::atomic<int> &counter) {
        for (; reached < total && !stop.load(); counter.store(++reached))
            answers[size_t(reached)] = UndoCopy(record.Files[size_t(reached)]);
    });
    for (int i = 0; i < total; ++i) {
        const tPublishedFile &f = record.Files[size_t(i)];
        const auto [check, error] = answers[size_t(i)];
        if (i >= reached) {
            out.notUndone.push_back({f.FinalPath, SysErrorText(ECANCELED)});
            out.rest.Files.push_back(f);
        } else if (check != tUndoCheck::Ready) {
            out.notUndone.push_back({f.FinalPath, UndoCheckText(check)});
        } else if (error) {
            out.notUndone.push_back({f.FinalPath, SysErrorText(error)});
        } else {
            ++out.undone;
        }
    }
}

// Back through the engine: never over a file that took the old name since
// (the file is renamed then), the file in the target removed only once it is
// safe in its folder. Each file is checked first and the ready ones grouped
// by the folder they came from, off the window's thread; a cancel there
// leaves every file where it is.
void MoveBack(QWidget *owner, const tJobRecord &record, tUndoOutcome &out)
{
    const int total = int(record.Files.size());
    std::vector<tUndoCheck> checks(size_t(total), tUndoCheck::Ready);
    std::vector<std::pair<QByteArray, std::vector<int>>> groups;
    bool complete = false;
    RunBehindUndoWindow(owner, txtJobUndoChecking, total, [&](const std::atomic<bool> &stop, std::atomic<int> &reached) {
        std::vector<int> ready;
        for (int i = 0; i < total && !stop.load(); ++i) {
            checks[size_t(i)] = CheckForUndo(record.Files[size_t(i)], tFileOpKind::Move);
            if (checks[size_t(i)] == tUndoCheck::Ready)
                ready.push_back(i);
            reached.store(i + 1);
        }
        if (!stop.load()) {
            groups = GroupByOriginalFolder(record.Files, ready);
            complete = true;
        }
    });
    if (!complete) { // cancelled: nothing was moved, all of it can be undone later
        for (const tPublishedFile &f : record.Files)
            out.notUndone.push_back({f.FinalPath, SysErrorText(ECANCELED)});
        out.rest.Files = record.Files;
        return;
    }
    for (int i = 0; i < total; ++i)
        if (checks[size_t(i)] != tUndoCheck::Ready)
            out.notUndone.push_back({record.Files[size_t(i)].FinalPath, UndoCheckText(checks[size_t(i)])});
    bool cancelled = false;
    for (const auto &[folder, files] : groups) {
        struct stat st {};
        const bool folderThere = ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        if (cancelled || !folderThere) {
            for (int i : files) {
                out.notUndone.push_back({record.Files[size_t(i)].FinalPath,
                                         cancelled ? SysErrorText(ECANCELED) : Tr(txtUndoFolderGone)});
                if (cancelled)
                    out.rest.Files.push_back(record.Files[size_t(i)]);
            }
            continue;
        }
        tFileOpRequest request;
        request.Operation = tFileOpKind::Move;
        request.Target = folder;
        request.RenameOnCollision = true;
        // The list made and the outcome sorted on the job's thread, while
        // this call waits for the job.
        // Each file goes back under the name it had (numbered only where
        // that name was taken since).
        request.MakeList = [&record, &files = files](std::vector<QByteArray> &sources, std::vector<QByteArray> &names) {
            sources.reserve(files.size());
            names.reserve(files.size());
            for (int i : files) {
                sources.push_back(record.Files[size_t(i)].FinalPath);
                names.push_back(OriginalName(record.Files[size_t(i)]));
            }
        };
        request.Finish = [&out, &record, &files = files](tFileOpResult &result) {
            for (size_t k = 0; k < result.Files.size(); ++k) {
                const tFileOpOutcome &o = result.Files[k];
                if (o.Status == tFileOpStatus::Done) {
                    ++out.undone;
                    out.restored.append(o.FinalPath);
                } else if (o.Status == tFileOpStatus::Failed) {
                    out.notUndone.push_back({o.Source, FileOpFailureText(o.Step, o.Reason, o.Source)});
                } else { // left by a cancel
                    out.notUndone.push_back({o.Source, SysErrorText(ECANCELED)});
                    out.rest.Files.push_back(record.Files[size_t(files[k])]);
                }
            }
            std::vector<tFileOpOutcome>().swap(result.Files);
        };
        cancelled = RunFileOperationWithProgress(owner, std::move(request)).Aborted;
    }
}
} // namespace

tUndoOutcome RunUndo(QWidget *owner, const tJobRecord &record)
{
    tUndoOutcome out;
    out.rest.Operation = record.Operation;
    if (record.Operation == tFileOpKind::Copy)
        UndoCopies(owner, record, out);
    else
        MoveBack(owner, record, out);
    return out;
}
