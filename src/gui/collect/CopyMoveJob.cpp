#include "gui/collect/CopyMoveJob.h"

#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "core/texts/ResultTexts.h"
#include "core/util/Format.h"
#include "fileops/FileOperation.h"
#include "gui/collect/CountWindow.h"
#include "gui/collect/JobRunner.h"
#include "gui/texts/Messages.h"

#include <QFile>
#include <cerrno>

bool SameTargetFolder(const FileRow &row, const QString &target)
{
    if (target.isEmpty())
        return false;
    if (row.SubItems[siFolder] == target)
        return true;
    QByteArray folder = row.nativePath();
    folder.truncate(folder.lastIndexOf('/') + 1);
    return SameDirectory(folder, QFile::encodeName(target));
}

tCopyMoveOutcome RunCopyMoveJob(QWidget *owner, bool move, const std::vector<FileRow> &rows, const QString &target)
{
    tFileOpRequest request;
    request.Operation = move ? tFileOpKind::Move : tFileOpKind::Copy;
    request.Sources.reserve(rows.size());
    for (const FileRow &r : rows)
        request.Sources.push_back(r.nativePath());
    request.Target = QFile::encodeName(target);
    request.RenameOnCollision = true;

    const tFileOpResult result = RunFileOperationWithProgress(owner, std::move(request));

    tCopyMoveOutcome out;
    out.aborted = result.Aborted;
    for (size_t i = 0; i < result.Files.size(); ++i) {
        const tFileOpOutcome &f = result.Files[i];
        if (f.Status == tFileOpStatus::Done) {
            ++out.doneCount;
            out.doneRows.push_back(int(i));
        } else if (f.Status == tFileOpStatus::Failed) {
            out.failed.append(rows[i].Caption + QStringLiteral(": ") + FileOpFailureText(f.Step, f.Reason));
        }
    }
    return out;
}

void ShowCopyMoveAborted(const tCopyMoveOutcome &)
{
    ShowSysErrorMsg(ECANCELED, mkError);
}

void ReportCopyMoveResult(const tCopyMoveOutcome &outcome, bool move)
{
    // Files that did not arrive are named; the count says what really did.
    if (!outcome.failed.isEmpty())
        ShowListMsg(outcome.failed, Tr(move ? txtNotMovedFiles : txtNotCopiedFiles), mkError, ListMsgMaxLines);
    if (Show)
        ShowCopyMoveResult(FormatMsg(Tr(move ? txtMovedFiles : txtCopiedFiles), {QString::number(outcome.doneCount)}));
}
