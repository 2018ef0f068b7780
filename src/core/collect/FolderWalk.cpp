#include "core/collect/FolderWalk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// '*' and '?' over any sequence of characters; the classic two-pointer match
// that returns to the last star on a mismatch (linear for the usual "*.ext").
template <typename Char, typename Fold>
bool Glob(const Char *p, qsizetype pn, const Char *s, qsizetype sn, Fold fold)
{
    qsizetype pi = 0, si = 0, star = -1, mark = 0;
    while (si < sn) {
        if (pi < pn && p[pi] == Char('*')) {
            star = pi++;
            mark = si;
        } else if (pi < pn && (p[pi] == Char('?') || p[pi] == fold(s[si]))) {
            ++pi;
            ++si;
        } else if (star >= 0) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == Char('*'))
        ++pi;
    return pi == pn;
}

bool IsAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

bool IsHiddenName(const char *name) { return name[0] == '.'; }

bool IsDotOrDotDot(const char *n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Reports progress to the caller at most every few milliseconds' worth of
// entries, so a walk over a fast disk does not spend its time in the callback.
class tProgressGate {
public:
    tProgressGate(const tWalkProgressFn &fn, tWalkProgress &counters) : m_fn(fn), m_counters(counters) {}
    // False when the caller cancelled.
    bool report(const QByteArray &folder, bool newFolder)
    {
        if (!m_fn)
            return true;
        if (!newFolder && ++m_sinceReport < 1024)
            return true;
        m_sinceReport = 0;
        m_counters.Folder = folder;
        return m_fn(m_counters);
    }

private:
    const tWalkProgressFn &m_fn;
    tWalkProgress &m_counters;
    int m_sinceReport = 0;
};

} // namespace

tNameFilter::tNameFilter(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char(';'));
    for (const QString &part : t.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        tPattern pattern;
        pattern.folded = p.toCaseFolded();
        const QByteArray utf8 = p.toUtf8();
        if (IsAscii(utf8))
            pattern.ascii = utf8.toLower();
        m_patterns.push_back(std::move(pattern));
    }
}

bool tNameFilter::matches(const QByteArray &name) const
{
    if (m_patterns.empty())
        return true;
    const bool asciiName = IsAscii(name);
    QString folded; // made only for a name or a pattern beyond ASCII
    for (const tPattern &p : m_patterns) {
        if (asciiName && !p.ascii.isEmpty()) {
            if (Glob(p.ascii.constData(), p.ascii.size(), name.constData(), name.size(), AsciiLower))
                return true;
            continue;
        }
        if (folded.isNull())
            folded = QString::fromUtf8(name).toCaseFolded();
        if (Glob(p.folded.constData(), p.folded.size(), folded.constData(), folded.size(), [](QChar c) { return c; }))
            return true;
    }
    return false;
}

bool WalkFolder(const QByteArray &root, const tWalkOptions &options, QList<QByteArray> &files,
                QList<QByteArray> &unreadable, const tWalkProgressFn &progress, tWalkProgress *counters,
                const tWalkFileFn &onFile)
{
    tWalkProgress local;
    tWalkProgress &count = counters ? *counters : local;
    tProgressGate gate(progress, count);

    // One folder open at a time, whatever the depth: the folders still to
    // read wait as paths. A folder reached twice (a bind mount inside the
    // tree) is read once.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<QByteArray> pending;
    QByteArray start = root;
    while (start.size() > 1 && start.endsWith('/'))
        start.chop(1);
    pending.push_back(start);
    std::vector<QByteArray> subfolders;
    bool first = true;
    while (!pending.empty()) {
        const QByteArray folder = std::move(pending.back());
        pending.pop_back();
        // The root may be a link the user chose; nothing below it is followed.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (first ? 0 : O_NOFOLLOW);
        first = false;
        const int fd = ::open(folder.constData(), flags);
        if (fd < 0) {
            if (errno != ELOOP) // a folder turned into a link since it was listed
                unreadable.append(folder);
            continue;
        }
        struct stat st;
        if (::fstat(fd, &st) == 0 && !seen.emplace(st.st_dev, st.st_ino).second) {
            ::close(fd);
            continue;
        }
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            unreadable.append(folder);
            continue;
        }
        ++count.Folders;
        if (!gate.report(folder, true)) {
            ::closedir(dir);
            return false;
        }
        const QByteArray prefix = folder == "/" ? folder : folder + '/';
        subfolders.clear();
        while (const dirent *e = ::readdir(dir)) {
            const char *name = e->d_name;
            if (IsDotOrDotDot(name) || (!options.IncludeHidden && IsHiddenName(name)))
                continue;
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN) { // file systems that do not say: ask once
                struct stat est;
                if (::fstatat(::dirfd(dir), name, &est, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(est.st_mode) ? DT_DIR : S_ISREG(est.st_mode) ? DT_REG : DT_LNK;
            }
            if (type == DT_DIR) {
                subfolders.push_back(prefix + name);
            } else if (type == DT_REG) {
                const QByteArray n = QByteArray::fromRawData(name, qsizetype(strlen(name)));
                if (!options.Filter.matches(n))
                    continue;
                ++count.Files;
                if (onFile) {
                    if (!onFile(::dirfd(dir), prefix, n)) {
                        ::closedir(dir);
                        return false;
                    }
                } else {
                    files.append(prefix + n);
                }
                if (!gate.report(folder, false)) {
                    ::closedir(dir);
                    return false;
                }
            }
            // Links, devices, pipes and sockets are no files to gather.
        }
        ::closedir(dir);
        // Depth first, the subfolders in the order they were listed.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return true;
}

tGathered GatherFiles(const QList<QByteArray> &paths, const tWalkOptions &options, const tWalkProgressFn &progress)
{
    tGathered out;
    out.Files.reserve(paths.size());
    tWalkProgress counters;
    for (const QByteArray &path : paths) {
        struct stat st;
        if (path.isEmpty() || path.contains('\0') || ::stat(path.constData(), &st) != 0) {
            out.NotFound.append(path);
        } else if (S_ISDIR(st.st_mode)) {
            if (!WalkFolder(path, options, out.Files, out.NotFound, progress, &counters)) {
                out.Cancelled = true;
                return out;
            }
        } else if (S_ISREG(st.st_mode)) {
            out.Files.append(path);
        } else {
            out.NotFound.append(path);
        }
    }
    return out;
}
