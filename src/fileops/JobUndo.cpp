#include "fileops/JobUndo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <xxhash.h>

namespace {

// Up to n bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadUpTo(int fd, char *buf, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += size_t(r);
    }
    return ssize_t(got);
}

// Whether the file's data has this hash (XXH3, 128 bits).
bool HasDataHash(const QByteArray &path, const std::array<quint64, 2> &hash)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    constexpr size_t Chunk = 1 << 20;
    const std::unique_ptr<char[]> buf(new char[Chunk]);
    const std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t *)> state(XXH3_createState(), XXH3_freeState);
    XXH3_128bits_reset(state.get());
    ssize_t n = 0;
    while ((n = ReadUpTo(fd, buf.get(), Chunk)) > 0)
        XXH3_128bits_update(state.get(), buf.get(), size_t(n));
    ::close(fd);
    const XXH128_hash_t h = XXH3_128bits_digest(state.get());
    return n == 0 && h.low64 == hash[0] && h.high64 == hash[1];
}

// Whether two files hold the same bytes, read to the end of both.
bool SameData(const QByteArray &a, const QByteArray &b)
{
    const int x = ::open(a.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const int y = ::open(b.constData(), O_RDONLY | O_CLOEXEC);
    bool same = x >= 0 && y >= 0;
    constexpr size_t Chunk = 1 << 20;
    const std::unique_ptr<char[]> p(new char[Chunk]), q(new char[Chunk]);
    while (same) {
        const ssize_t n = ReadUpTo(x, p.get(), Chunk);
        same = n >= 0 && ReadUpTo(y, q.get(), Chunk) == n && std::memcmp(p.get(), q.get(), size_t(n)) == 0;
        if (n == 0)
            break;
    }
    if (x >= 0)
        ::close(x);
    if (y >= 0)
        ::close(y);
    return same;
}

} // namespace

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
    // Where the target made the file's time up, a file of the job's size
    // that still holds exactly the data the job put there is the job's: a
    // copy that holds its original's data (removing it loses nothing), a
    // moved file whose data has the hash taken as it was moved.
    if (!file.Stamp.matches(FileStampOf(st))
        && !(file.Stamp.OwnTime && S_ISREG(st.st_mode) && st.st_size == file.Stamp.Size
             && (operation == tFileOpKind::Copy ? SameData(file.FinalPath, file.Source)
                                                : file.Stamp.DataHash != std::array<quint64, 2>{}
                         && HasDataHash(file.FinalPath, file.Stamp.DataHash))))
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
