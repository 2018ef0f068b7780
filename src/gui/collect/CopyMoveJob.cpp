/*
 * Runs one copy or move through the file operation engine by filling a request with three
 * callbacks. MakeList turns every row into a native path and keeps each folder's bytes in
 * folderNative. Check uses those bytes to refuse the job, and Finish sorts the per-file results
 * into the outcome. The callbacks write into the caller's local out by reference, which holds
 * because RunFileOperationWithProgress waits for the job. The Show and Report functions then turn
 * an outcome into messages.
 */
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

namespace {
// Whether a row's folder is the target: the same text, or the same
// directory on disk (an alias through a link). Each folder is asked once.
bool AnyRowInTarget(const tRowStore &rows, const QString &target, const QByteArray &targetNative,
                    const std::vector<QByteArray> &folderNative)
{
    // An empty target matches no folder, so this check never refuses on it.
    if (target.isEmpty())
        return false;
    // One flag per folder index, so a folder shared by many rows is compared, and looked up on
    // disk, only once.
    std::vector<char> asked(rows.folderCount(), 0);
    for (const tRowRecord &r : rows.records()) {
        if (asked[r.Folder])
            continue;
        asked[r.Folder] = 1;
        if (rows.folderOf(r) == target || SameDirectory(folderNative[r.Folder], targetNative))
            return true;
    }
    return false;
}
} // namespace

tCopyMoveOutcome RunCopyMoveJob(QWidget *owner, bool move, const tRowStore &rows, const QString &target)
{
    tCopyMoveOutcome out;
    tFileOpRequest request;
    request.Operation = move ? tFileOpKind::Move : tFileOpKind::Copy;
    // The paths, the checks and the sorting of the outcome all go over every
    // row, so they run on the job's thread; the list is not changed while
    // this call waits for the job.
    std::vector<QByteArray> folderNative;
    // This fills folderNative, and Check reads it afterwards, so Check relies on running after the
    // list is made.
    request.MakeList = [&rows, &folderNative](std::vector<QByteArray> &sources, std::vector<QByteArray> &) {
        // Each folder's bytes once, then each row's path.
        folderNative.resize(rows.folderCount());
        for (quint32 f = 0; f < rows.folderCount(); ++f)
            folderNative[f] = rows.folderNative(f);
        sources.reserve(size_t(rows.size()));
        for (const tRowRecord &r : rows.records())
            sources.push_back(folderNative[r.Folder] + rows.nameNative(r));
    };
    const QByteArray targetNative = QFile::encodeName(target);
    request.Target = targetNative;
    request.RenameOnCollision = true;
    request.Verify = Verify;
    request.Check = [&](const std::vector<struct stat> &stats, const std::vector<char> &found) {
        if (AnyRowInTarget(rows, target, targetNative, folderNative)) {
            out.refusal = tCopyMoveRefusal::SameFolder;
            return false;
        }
        // Gone, or a folder by now.
        for (size_t i = 0; i < found.size(); ++i)
            if (!found[i] || S_ISDIR(stats[i].st_mode))
                out.named.append(rows.name(qsizetype(i)).toString());
        if (!out.named.isEmpty()) {
            out.refusal = tCopyMoveRefusal::Missing;
            return false;
        }
        // Rebuilds a row's path on demand instead of keeping a second copy of every path.
        const auto pathOf = [&rows, &folderNative](size_t i) {
            const tRowRecord &r = rows.records()[i];
            return folderNative[r.Folder] + rows.nameNative(r);
        };
        out.space = CheckTargetSpace(move ? tFileOpKind::Move : tFileOpKind::Copy, stats, found, targetNative, pathOf);
        // named is still empty here, because any missing row has already returned.
        for (int i : out.space.TooLarge)
            out.named.append(rows.name(qsizetype(i)).toString());
        if (!out.named.isEmpty()) {
            out.refusal = tCopyMoveRefusal::TooLarge;
            return false;
        }
        // Checked only after the per-file sizes, so a file that is too large on its own is
        // reported by name and not as a shortfall.
        if (!out.space.fits()) {
            out.refusal = tCopyMoveRefusal::NoRoom;
            return false;
        }
        return true;
    };
    request.Finish = [&out](tFileOpResult &result) {
        // A refused job leaves the outcome with only what Check put there.
        if (result.Refused)
            return;
        for (size_t i = 0; i < result.Files.size(); ++i) {
            const tFileOpOutcome &f = result.Files[i];
            if (f.Status == tFileOpStatus::Done) {
                ++out.doneCount;
                out.doneRows.push_back(int(i));
            } else if (f.Status == tFileOpStatus::Failed) {
                out.failed.push_back({f.Source, FileOpFailureText(f.Step, f.Reason, f.Source)});
            }
        }
        out.record = RecordOfJob(result);
        // Swapping with an empty vector releases the memory of the per-file list, not just its
        // contents.
        std::vector<tFileOpOutcome>().swap(result.Files);
    };

    const tFileOpResult result = RunFileOperationWithProgress(owner, std::move(request));
    if (!result.Refused)
        out.aborted = result.Aborted;
    return out;
}

void ShowCopyMoveRefusal(const tCopyMoveOutcome &outcome)
{
    // None shows nothing.
    switch (outcome.refusal) {
    case tCopyMoveRefusal::None:
        break;
    case tCopyMoveRefusal::SameFolder:
        ShowMsg(Tr(txtSameFolder), mkError);
        break;
    case tCopyMoveRefusal::Missing:
        ShowListMsg(outcome.named, Tr(txtSourceNotFound), mkError, ListMsgMaxLines);
        break;
    case tCopyMoveRefusal::TooLarge:
        ShowListMsg(outcome.named, Tr(txtTooLargeForTarget), mkError, ListMsgMaxLines);
        break;
    case tCopyMoveRefusal::NoRoom:
        // Fills the message with the bytes the job needs and the bytes free, each formatted as a
        // size.
        ShowMsg(FormatMsg(Tr(txtNoRoomOnTarget),
                          {JobSizeText(qint64(outcome.space.Needed)), JobSizeText(qint64(outcome.space.Free))}),
                mkError);
        break;
    }
}

void ShowCopyMoveAborted(const tCopyMoveOutcome &)
{
    // The outcome is not read; the message is the system's text for ECANCELED.
    ShowSysErrorMsg(ECANCELED, mkError);
}

void ReportCopyMoveResult(const tCopyMoveOutcome &outcome, bool move)
{
    // Files that did not arrive are named; the count says what really did.
    if (!outcome.failed.empty())
        ShowFailureReport(Tr(move ? txtNotMovedFiles : txtNotCopiedFiles), outcome.failed);
    // Show is the option that the result window's own toggle turns on and off.
    if (Show)
        ShowCopyMoveResult(FormatMsg(Tr(move ? txtMovedFiles : txtCopiedFiles), {QString::number(outcome.doneCount)}));
}
