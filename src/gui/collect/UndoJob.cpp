#include "gui/collect/UndoJob.h"

#include "core/texts/LangTexts.h"
#include "gui/collect/JobRunner.h"
#include "gui/texts/Messages.h"

#include <cerrno>
#include <sys/stat.h>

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
void UndoCopies(const tJobRecord &record, tUndoOutcome &out)
{
    for (const tPublishedFile &f : record.Files) {
        const auto [check, error] = UndoCopy(f);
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
        UndoCopies(record, out);
    else
        MoveBack(owner, record, out);
    return out;
}
