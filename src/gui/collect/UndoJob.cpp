#include "gui/collect/UndoJob.h"

#include "core/texts/LangTexts.h"
#include "core/texts/ResultTexts.h"
#include "core/util/Format.h"
#include "gui/collect/JobRunner.h"
#include "gui/texts/Messages.h"
#include "gui/util/KovrinWindow.h"
#include "gui/util/WindowHelpers.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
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

namespace {
// The small window of a long removal: how far it is, and Cancel. Like the
// job's window it is modal at once and shown only after a moment.
class tUndoWindow : public tFramedDialog {
public:
    tUndoWindow(QWidget *parent, std::atomic<bool> &stop) : tFramedDialog(parent), m_stop(stop)
    {
        setWindowTitle(Tr(txtJobUndoing));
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
        auto *cancel = new QPushButton(Tr(txtCancel), this);
        connect(cancel, &QPushButton::clicked, this, [this] { m_stop.store(true); });
        h->addWidget(cancel);
        v->addLayout(h);
    }
    void update(int done, int total)
    {
        m_files->setText(FormatMsg(Tr(txtJobFiles), {QString::number(done), QString::number(total)}));
        m_bar->setValue(total > 0 ? int(1000LL * done / total) : 0);
    }

protected:
    void EscapeKey() override { m_stop.store(true); }
    void reject() override { m_stop.store(true); }

private:
    std::atomic<bool> &m_stop;
    QLabel *m_files;
    QProgressBar *m_bar;
};

// A copy's copies are removed on a thread of their own, so that the window
// keeps answering through many thousands of them; the files not reached
// when the user cancels stay, listed as not undone.
void UndoCopies(QWidget *owner, const tJobRecord &record, tUndoOutcome &out)
{
    const int total = int(record.Files.size());
    std::vector<std::pair<tUndoCheck, int>> answers(size_t(total), {tUndoCheck::Ready, ECANCELED});
    std::atomic<int> reached{0};
    std::atomic<bool> stop{false}, ended{false};
    std::thread remover([&] {
        for (int i = 0; i < total && !stop.load(); ++i) {
            answers[size_t(i)] = UndoCopy(record.Files[size_t(i)]);
            reached.store(i + 1);
        }
        ended.store(true);
    });
    {
        tUndoWindow window(owner, stop);
        window.setWindowModality(Qt::ApplicationModal);
        window.setWindowOpacity(0.0);
        window.update(0, total);
        window.show();
        CenterWindow(&window);
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            window.update(reached.load(), total);
            if (clock.elapsed() >= 400)
                window.setWindowOpacity(1.0);
            if (ended.load())
                loop.quit();
        });
        poll.start(50);
        if (!ended.load())
            loop.exec();
        window.hide();
    }
    remover.join();
    for (int i = 0; i < total; ++i) {
        const tPublishedFile &f = record.Files[size_t(i)];
        const auto [check, error] = answers[size_t(i)];
        if (check != tUndoCheck::Ready)
            out.notUndone.push_back({f.FinalPath, UndoCheckText(check)});
        else if (error)
            out.notUndone.push_back({f.FinalPath, SysErrorText(error)});
        else
            ++out.undone;
    }
}

// Back through the engine: never over a file that took the old name since
// (the file is renamed then), the file in the target removed only once it is
// safe in its folder.
void MoveBack(QWidget *owner, const tJobRecord &record, tUndoOutcome &out)
{
    std::vector<int> ready;
    for (int i = 0; i < int(record.Files.size()); ++i) {
        const tPublishedFile &f = record.Files[size_t(i)];
        const tUndoCheck check = CheckForUndo(f, tFileOpKind::Move);
        if (check == tUndoCheck::Ready)
            ready.push_back(i);
        else
            out.notUndone.push_back({f.FinalPath, UndoCheckText(check)});
    }
    bool cancelled = false;
    for (const auto &[folder, files] : GroupByOriginalFolder(record.Files, ready)) {
        struct stat st {};
        const bool folderThere = ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        if (cancelled || !folderThere) {
            for (int i : files)
                out.notUndone.push_back({record.Files[size_t(i)].FinalPath,
                                         cancelled ? SysErrorText(ECANCELED) : Tr(txtUndoFolderGone)});
            continue;
        }
        tFileOpRequest request;
        request.Operation = tFileOpKind::Move;
        for (int i : files)
            request.Sources.push_back(record.Files[size_t(i)].FinalPath);
        request.Target = folder;
        request.RenameOnCollision = true;
        const tFileOpResult result = RunFileOperationWithProgress(owner, std::move(request));
        for (const tFileOpOutcome &o : result.Files) {
            if (o.Status == tFileOpStatus::Done) {
                ++out.undone;
                out.restored.append(o.FinalPath);
            } else {
                out.notUndone.push_back({o.Source, o.Status == tFileOpStatus::Failed ? FileOpFailureText(o.Step, o.Reason)
                                                                                    : SysErrorText(ECANCELED)});
            }
        }
        cancelled = result.Aborted;
    }
}
} // namespace

tUndoOutcome RunUndo(QWidget *owner, const tJobRecord &record)
{
    tUndoOutcome out;
    if (record.Operation == tFileOpKind::Copy)
        UndoCopies(owner, record, out);
    else
        MoveBack(owner, record, out);
    return out;
}
