#include "fileops/JobUndo.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

tJobRecord RecordOfJob(const tFileOpResult &result)
{
    tJobRecord record;
    record.Operation = result.Operation;
    for (const tFileOpOutcome &o : result.Files)
        if (o.Status == tFileOpStatus::Done && o.Published.known())
            record.Files.push_back({o.Source, o.FinalPath, o.Published});
    return record;
}

tUndoCheck CheckForUndo(const tPublishedFile &file, tFileOpKind operation)
{
    struct stat st {};
    if (::lstat(file.FinalPath.constData(), &st) != 0)
        return tUndoCheck::Gone;
    if (!file.Stamp.matches(FileStampOf(st)))
        return tUndoCheck::Changed;
    // A copy read through a link, so its original is whatever the listed
    // path leads to.
    if (operation == tFileOpKind::Copy
        && (::stat(file.Source.constData(), &st) != 0 || !S_ISREG(st.st_mode)))
        return tUndoCheck::OriginalGone;
    return tUndoCheck::Ready;
}

std::pair<tUndoCheck, int> UndoCopy(const tPublishedFile &file)
{
    const tUndoCheck check = CheckForUndo(file, tFileOpKind::Copy);
    if (check != tUndoCheck::Ready)
        return {check, 0};
    // Between the check and the removal the name could be given to another
    // file; no call removes a name only while it is a given inode, and the
    // window is a moment after the user asked for exactly this.
    if (::unlink(file.FinalPath.constData()) != 0)
        return {check, errno};
    return {check, 0};
}

QByteArray OriginalFolder(const tPublishedFile &file)
{
    const int slash = file.Source.lastIndexOf('/');
    return slash < 0 ? QByteArray("./") : file.Source.left(slash + 1);
}

QByteArray OriginalName(const tPublishedFile &file) { return file.Source.mid(file.Source.lastIndexOf('/') + 1); }

std::vector<std::pair<QByteArray, std::vector<int>>> GroupByOriginalFolder(const std::vector<tPublishedFile> &files,
                                                                          const std::vector<int> &indices)
{
    std::vector<std::pair<QByteArray, std::vector<int>>> groups;
    std::unordered_map<QByteArray, size_t> groupOf;
    for (int i : indices) {
        const QByteArray folder = OriginalFolder(files[size_t(i)]);
        const auto [it, fresh] = groupOf.emplace(folder, groups.size());
        if (fresh)
            groups.push_back({folder, {}});
        groups[it->second].second.push_back(i);
    }
    return groups;
}
