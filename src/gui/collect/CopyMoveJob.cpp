#include "gui/collect/CopyMoveJob.h"

#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "core/texts/ResultTexts.h"
#include "core/util/Format.h"
#include "fileops/FileOperation.h"
#include "fileops/SpaceCheck.h"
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

namespace {
std::vector<QByteArray> SourcesOf(const std::vector<FileRow> &rows)
{
    std::vector<QByteArray> sources;
    sources.reserve(rows.size());
    for (const FileRow &r : rows)
        sources.push_back(r.nativePath());
    return sources;
}
} // namespace

bool TargetCanTakeJob(bool move, const std::vector<FileRow> &rows, const QString &target)
{
    const tSpaceCheck check = CheckTargetSpace(move ? tFileOpKind::Move : tFileOpKind::Copy, SourcesOf(rows),
                                               QFile::encodeName(target));
    if (!check.TooLarge.empty()) {
        QStringList names;
        for (int i : check.TooLarge)
            names.append(rows[size_t(i)].Caption);
        ShowListMsg(names, Tr(txtTooLargeForTarget), mkError, ListMsgMaxLines);
        return false;
    }
    if (!check.fits()) {
        ShowMsg(FormatMsg(Tr(txtNoRoomOnTarget), {JobSizeText(qint64(check.Needed)), JobSizeText(qint64(check.Free))}),
                mkError);
        return false;
    }
    return true;
}

tCopyMoveOutcome RunCopyMoveJob(QWidget *owner, bool move, const std::vector<FileRow> &rows, const QString &target)
{
    tFileOpRequest request;
    request.Operation = move ? tFileOpKind::Move : tFileOpKind::Copy;
    request.Sources = SourcesOf(rows);
    request.Target = QFile::encodeName(target);
    request.RenameOnCollision = true;
    request.Verify = Verify;

    const tFileOpResult result = RunFileOperationWithProgress(owner, std::move(request));

    tCopyMoveOutcome out;
    out.aborted = result.Aborted;
    for (size_t i = 0; i < result.Files.size(); ++i) {
        const tFileOpOutcome &f = result.Files[i];
        if (f.Status == tFileOpStatus::Done) {
            ++out.doneCount;
            out.doneRows.push_back(int(i));
        } else if (f.Status == tFileOpStatus::Failed) {
            out.failed.push_back({f.Source, FileOpFailureText(f.Step, f.Reason)});
        }
    }
    out.record = RecordOfJob(result);
    return out;
}

void ShowCopyMoveAborted(const tCopyMoveOutcome &)
{
    ShowSysErrorMsg(ECANCELED, mkError);
}

void ReportCopyMoveResult(const tCopyMoveOutcome &outcome, bool move)
{
    // Files that did not arrive are named; the count says what really did.
    if (!outcome.failed.empty())
        ShowFailureReport(Tr(move ? txtNotMovedFiles : txtNotCopiedFiles), outcome.failed);
    if (Show)
        ShowCopyMoveResult(FormatMsg(Tr(move ? txtMovedFiles : txtCopiedFiles), {QString::number(outcome.doneCount)}));
}
