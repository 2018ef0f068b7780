#include "core/collect/FileLoader.h"

#include <QStringDecoder>
#include <QUtf8StringView>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
constexpr qint64 ReportEveryMs = 25;
constexpr int IconCacheSlots = 64;
constexpr std::size_t MinBatch = 4096;            // files handed over at a time, at least
constexpr std::uint32_t SameName = 0x80000000u;   // in the order: the same name as the row before
constexpr std::uint32_t IndexBits = 0x7FFFFFFFu;

constexpr unsigned StatMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;

bool StatX(const char *path, struct statx &st)
{
    return ::statx(AT_FDCWD, path, 0, StatMask, &st) == 0;
}

// Files of one folder usually come one after another. From the second
// file of a folder on, the folder is held open and each file looked up in
// it by name alone, so the system does not walk the whole path again for
// every file; a file alone in its folder costs one look as before.
class tFolderLooker {
public:
    ~tFolderLooker() { closeFolder(); }
    bool stat(const QByteArray &path, struct statx &st)
    {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash <= 0 || slash + 1 >= path.size())
            return StatX(path.constData(), st);
        const QByteArrayView folder(path.constData(), slash);
        if (folder != QByteArrayView(m_folder)) {
            closeFolder();
            m_folder = folder.toByteArray();
            return StatX(path.constData(), st); // perhaps the only file of its folder
        }
        if (m_fd < 0 && !m_failed) {
            m_fd = ::open(m_folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_failed = m_fd < 0;
        }
        if (m_fd < 0)
            return StatX(path.constData(), st);
        return ::statx(m_fd, path.constData() + slash + 1, 0, StatMask, &st) == 0;
    }

private:
    void closeFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_failed = false;
    }
    QByteArray m_folder;
    int m_fd = -1;
    bool m_failed = false;
};
} // namespace

tFileLoader::tFileLoader(const tRowStore &list, tIconTable icons, QList<QByteArray> paths, tWalkOptions walk)
    : m_list(list), m_text(list.text()), m_paths(std::move(paths)), m_walk(std::move(walk))
{
    m_result.Icons = std::move(icons);
}

tFileLoader::~tFileLoader()
{
    cancel();
    wait();
}

void tFileLoader::start(ProgressFn progress, FinishedFn finished)
{
    m_progress = std::move(progress);
    m_finished = std::move(finished);
    m_thread = std::thread([this] { run(); });
}

void tFileLoader::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

// ---------------------------------------------------------------- first worker

void tFileLoader::report(bool force)
{
    if (!m_progress || (!force && m_sinceReport.isValid() && m_sinceReport.elapsed() < ReportEveryMs))
        return;
    m_sinceReport.start();
    tLoadProgress p = m_state;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        p.NewFolders.assign(m_result.NewFolders.begin() + qsizetype(m_reportedFolders), m_result.NewFolders.end());
        m_reportedFolders = m_result.NewFolders.size();
    }
    m_progress(std::move(p));
}

const char *tFileLoader::tPathBlocks::add(QByteArrayView folder, QByteArrayView name)
{
    constexpr std::size_t BlockBytes = 256 * 1024;
    const std::size_t need = std::size_t(folder.size() + name.size()) + 1;
    if (m_used + need > m_size) {
        m_size = std::max(BlockBytes, need);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_size));
        m_used = 0;
    }
    char *at = m_blocks.back().get() + m_used;
    std::memcpy(at, folder.data(), size_t(folder.size()));
    std::memcpy(at + folder.size(), name.data(), size_t(name.size()));
    at[need - 1] = 0;
    m_used += need;
    return at;
}

void tFileLoader::see(const char *path, qsizetype pathLen, const struct statx *st)
{
    tSeen seen;
    seen.Path = path;
    seen.PathLen = pathLen;
    if (st) {
        seen.Found = true;
        seen.MTime = st->stx_mtime.tv_sec;
        if (!S_ISDIR(st->stx_mode)) {
            const qint64 cluster = m_clusters.clusterFor(makedev(st->stx_dev_major, st->stx_dev_minor), path);
            if (cluster > 0)
                seen.Size = quint64(RoundUpToCluster(qint64(st->stx_size), cluster));
        }
    }
    m_state.Size += seen.Size;
    ++m_state.Rows;
    m_batch.push_back(seen);
    // Handed over in batches that grow with the list (each merge copies
    // the order so far) yet stay small beside it, so that little is left
    // for the sorter once the last file has been looked at.
    if (m_batch.size() >= std::max<std::size_t>(MinBatch, std::size_t(m_state.Rows) / 16))
        handOver(false);
}

void tFileLoader::handOver(bool last)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_batch.empty())
            m_queue.push_back(std::move(m_batch));
        m_lastQueued = last;
    }
    m_batch = {};
    if (!last) // room for the next batch at once, rather than growing to it
        m_batch.reserve(std::max<std::size_t>(MinBatch, std::size_t(m_state.Rows) / 16));
    m_queued.notify_one();
}

void tFileLoader::run()
{
    m_sorter = std::thread([this] { sortAsTheyCome(); });
    m_sinceReport.start();
    m_state.Total = m_paths.size();
    tFolderLooker looker;
    for (const QByteArray &p : std::as_const(m_paths)) {
        if (m_cancel.load(std::memory_order_relaxed))
            break;
        struct statx st;
        const bool found = !p.isEmpty() && !p.contains('\0') && looker.stat(p, st);
        step();
        if (found && S_ISDIR(st.stx_mode)) {
            // A folder stands for the files under it: each file is looked
            // at as the search meets it, in the folder it has open, so
            // there is no second pass over the files and no list of them
            // all first.
            QList<QByteArray> none, unreadable;
            tWalkProgress counters;
            counters.Files = m_state.FilesFound;
            m_state.Searching = true;
            --m_state.Total; // the folder counts as its files
            bool shown = false;
            const bool walked = WalkFolder(p, m_walk, none, unreadable, [this, &shown](const tWalkProgress &w) {
                step();
                m_state.FilesFound = w.Files;
                m_state.Folder = w.Folder;
                // The search shows itself at once, so that it can be cancelled.
                report(!shown);
                shown = true;
                return !m_cancel.load();
            }, &counters, [this](int folderFd, QByteArrayView folder, QByteArrayView name) {
                if (m_cancel.load(std::memory_order_relaxed))
                    return false;
                // A file that is gone by now is listed all the same, with
                // its time and size unknown, as any file that vanished.
                struct statx fst;
                const bool there = ::statx(folderFd, name.data(), AT_SYMLINK_NOFOLLOW, StatMask, &fst) == 0;
                step();
                ++m_state.Total;
                ++m_state.Done;
                see(m_found.add(folder, name), folder.size() + name.size(), there ? &fst : nullptr);
                return true;
            });
            m_state.Searching = false;
            m_state.FilesFound = counters.Files;
            m_result.NotFound += unreadable;
            if (!walked)
                break;
            continue;
        }
        // One look at each path: a file goes to its row at once.
        if (found && S_ISREG(st.stx_mode))
            see(p.constData(), p.size(), &st);
        else
            m_result.NotFound.append(p);
        ++m_state.Done;
        if ((m_state.Done & 255) == 0)
            report(false);
    }
    handOver(true);
    m_sorter.join();
    if (m_cancel.load()) {
        m_result.Cancelled = true;
    } else {
        m_state.Sorting = true;
        report(true);
        finish();
    }
    m_done.store(true);
    if (m_finished)
        m_finished();
}

// ---------------------------------------------------------------- second worker

quint32 tFileLoader::folderFor(const char *path, qsizetype n)
{
    // Files come folder by folder: the last folder answers most of them.
    if (m_lastFolder.size() == n && std::memcmp(m_lastFolder.constData(), path, size_t(n)) == 0)
        return m_lastFolderId;
    m_lastFolder = QByteArray(path, n);
    const quint32 hash = NativeHash(path, n);
    const qint64 old = m_list.findFolder(path, n, hash);
    if (old >= 0)
        return m_lastFolderId = quint32(old);
    auto it = m_newFolderIds.constFind(m_lastFolder);
    if (it != m_newFolderIds.constEnd())
        return m_lastFolderId = it.value();
    // A folder not listed yet: its text goes into the list's text store,
    // the entry into the list when the load is taken.
    const QString text = QString::fromUtf8(m_lastFolder);
    tFolderEntry e;
    e.Len = quint32(text.size());
    e.Hash = hash;
    e.Raw = !QUtf8StringView(m_lastFolder).isValidUtf8();
    e.Sep = text.contains(QChar(SortKeySep));
    m_sepSeen = m_sepSeen || e.Sep;
    const quint32 extra = e.Raw ? tTextStore::UnitsForBytes(n) : 0;
    e.At = m_text->reserve(e.Len + extra);
    if (e.Len)
        std::memcpy(m_text->data(e.At), text.utf16(), e.Len * sizeof(char16_t));
    if (e.Raw)
        m_text->appendBytesAfter(e.At, e.Len, m_lastFolder);
    std::lock_guard<std::mutex> lock(m_lock);
    const quint32 id = m_list.folderCount() + quint32(m_result.NewFolders.size());
    m_result.NewFolders.push_back(e);
    m_newFolderIds.insert(m_lastFolder, id);
    return m_lastFolderId = id;
}

void tFileLoader::makeRow(const tSeen &seen)
{
    const char *path = seen.Path;
    const qsizetype pathLen = seen.PathLen;
    qsizetype slash = pathLen - 1;
    while (slash >= 0 && path[slash] != '/')
        --slash;
    tRowRecord &r = m_rows.emplace_back(); // made in place
    r.Folder = folderFor(path, slash + 1);
    const char *name = path + slash + 1;
    const qsizetype nameBytes = pathLen - slash - 1;

    // The name as UTF-16 straight into the text store; bytes that are not
    // UTF-8 are kept behind it.
    bool ascii = true;
    for (qsizetype i = 0; i < nameBytes && ascii; ++i)
        ascii = uchar(name[i]) < 0x80;
    char16_t wide[1024];
    qsizetype units = 0;
    bool raw = false;
    bool sep = false; // looked for on the way, for the plain names
    if (ascii) {
        units = std::min<qsizetype>(nameBytes, 1023);
        for (qsizetype i = 0; i < units; ++i) {
            wide[i] = char16_t(uchar(name[i]));
            sep = sep || wide[i] == SortKeySep;
        }
    } else {
        const QByteArrayView bytes(name, std::min<qsizetype>(nameBytes, 1023));
        raw = !QUtf8StringView(bytes).isValidUtf8();
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        units = decode.appendToBuffer(reinterpret_cast<QChar *>(wide), bytes) - reinterpret_cast<QChar *>(wide);
    }
    const QStringView nameText(wide, units);
    r.NameLen = quint16(units);
    r.ExtAt = ExtensionStart(nameText);
    const quint32 extra = raw ? tTextStore::UnitsForBytes(nameBytes) : 0;
    r.NameAt = m_text->reserve(r.NameLen + extra);
    std::memcpy(m_text->data(r.NameAt), wide, size_t(units) * sizeof(char16_t));
    if (raw)
        m_text->appendBytesAfter(r.NameAt, r.NameLen, QByteArray(name, nameBytes));
    if (!ascii)
        sep = nameText.contains(QChar(SortKeySep));
    m_sepSeen = m_sepSeen || sep;
    r.Flags = quint8((raw ? rfRawName : 0) | (sep ? rfSepName : 0));
    r.NameHash = FoldedNameHash(nameText);
    r.Order = quint32(m_list.size() + qsizetype(m_rows.size()) - 1);
    r.Size = seen.Size;
    if (seen.Found)
        r.Time = m_dosTime.pack(std::time_t(seen.MTime));

    // The icon by extension, through a small cache of the extensions met.
    const QStringView ext = nameText.mid(r.ExtAt);
    if (ext.isEmpty()) {
        r.Icon = quint16(m_result.Icons.indexFor(nameText));
    } else {
        quint32 h = 0;
        for (QChar c : ext)
            h = h * 31 + QChar::toLower(c.unicode());
        tIconSlot &slot = m_iconCache[h % IconCacheSlots];
        if (slot.index < 0 || slot.ext.size() != ext.size() || QStringView(slot.ext).compare(ext, Qt::CaseInsensitive) != 0) {
            slot.ext = ext.toString();
            slot.index = m_result.Icons.indexFor(nameText);
        }
        r.Icon = quint16(slot.index);
    }
}

quint32 tFileLoader::groupFor(std::uint32_t row)
{
    // The rows whose names fold equal share a group: the first such row in
    // the final order is the one not marked. A slot holds the hash and the
    // group's first row, so that probing reads no rows.
    const quint32 hash = row < std::uint32_t(m_list.size()) ? m_list.rec(row).NameHash : m_rows[row - m_list.size()].NameHash;
    if (2 * (m_groups + 1) > m_groupSlots.size()) {
        std::vector<tGroupSlot> old;
        old.swap(m_groupSlots);
        std::size_t cap = std::max<std::size_t>(1024, 2 * old.size());
        while (cap < 2 * (m_names.capacity() + 1))
            cap *= 2;
        m_groupSlots.assign(cap, tGroupSlot{});
        const std::size_t mask = cap - 1;
        for (const tGroupSlot &g : old) {
            if (!g.First)
                continue;
            std::size_t s = g.Hash & mask;
            while (m_groupSlots[s].First)
                s = (s + 1) & mask;
            m_groupSlots[s] = g;
        }
    }
    const std::size_t mask = m_groupSlots.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        tGroupSlot &g = m_groupSlots[s];
        if (!g.First) {
            g = tGroupSlot{hash, row + 1};
            return m_groups++;
        }
        if (g.Hash == hash
            && FoldedNamesEqual(QStringView(m_names[g.First - 1].Name, qsizetype(m_names[g.First - 1].Len)),
                                QStringView(m_names[row].Name, qsizetype(m_names[row].Len))))
            return m_group[g.First - 1];
    }
}

void tFileLoader::sortAsTheyCome()
{
    m_iconCache.resize(IconCacheSlots);
    // The rows listed before first: their names, groups and name order.
    const qsizetype before = m_list.size();
    const tTextStore &text = *m_text;
    m_names.reserve(size_t(before) + size_t(m_paths.size()));
    m_group.reserve(size_t(before) + size_t(m_paths.size()));
    for (const tRowRecord &r : m_list.records()) {
        m_names.push_back(tNameKey{text.data(r.NameAt), r.NameLen});
        m_sepSeen = m_sepSeen || (r.Flags & rfSepName);
    }
    for (std::uint32_t i = 0; i < std::uint32_t(before); ++i)
        m_group.push_back(groupFor(i));
    for (quint32 f = 0; f < m_list.folderCount(); ++f)
        m_sepSeen = m_sepSeen || m_list.folder(f).Sep;
    if (before > 0) {
        m_order = SortedOrder(m_list, 0);
        for (std::size_t i = 1; i < m_order.size(); ++i)
            if (CompareNameKeys(m_names[m_order[i - 1] & IndexBits], m_names[m_order[i]]) == 0)
                m_order[i] |= SameName;
    }
    // Then each batch as it comes: its rows made, sorted by themselves,
    // and merged in.
    for (;;) {
        std::vector<std::vector<tSeen>> batches;
        bool last = false;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_queued.wait(lock, [this] { return !m_queue.empty() || m_lastQueued || m_cancel.load(); });
            batches.swap(m_queue);
            last = m_lastQueued;
        }
        if (m_cancel.load())
            return;
        for (const std::vector<tSeen> &batch : batches) {
            const std::uint32_t base = std::uint32_t(before + qsizetype(m_rows.size()));
            std::vector<tNameKey> names;
            names.reserve(batch.size());
            for (const tSeen &seen : batch) {
                makeRow(seen);
                const tRowRecord &r = m_rows.back();
                names.push_back(tNameKey{text.data(r.NameAt), r.NameLen});
                m_names.push_back(names.back());
            }
            // The groups after the rows: each row's slot is fetched a few
            // rows ahead, so that the table's memory is not waited for.
            constexpr std::size_t Ahead = 8;
            for (std::size_t k = 0; k < batch.size(); ++k) {
                if (k + Ahead < batch.size() && !m_groupSlots.empty())
                    __builtin_prefetch(&m_groupSlots[m_rows[m_rows.size() - batch.size() + k + Ahead].NameHash
                                                     & (m_groupSlots.size() - 1)]);
                m_group.push_back(groupFor(base + std::uint32_t(k)));
            }
            std::vector<std::uint32_t> sorted = SortedNames(names);
            for (std::size_t i = sorted.size(); i-- > 0;) {
                const bool same = i > 0 && CompareNameKeys(names[sorted[i - 1]], names[sorted[i]]) == 0;
                sorted[i] = (base + sorted[i]) | (same ? SameName : 0);
            }
            mergeBatch(std::move(sorted));
        }
        if (last)
            return;
    }
}

void tFileLoader::mergeBatch(std::vector<std::uint32_t> &&batch)
{
    if (m_order.empty()) {
        m_order = std::move(batch);
        return;
    }
    // Each new row goes after every row with a name up to its own (rows
    // listed earlier go first among equal names); the place is found by
    // galloping from the last one, as the new rows come in name order too.
    const std::vector<std::uint32_t> &a = m_order;
    const std::size_t n = a.size();
    auto cmp = [this](std::uint32_t x, std::uint32_t y) {
        return CompareNameKeys(m_names[x & IndexBits], m_names[y & IndexBits]);
    };
    // Into the order the last merge left behind, so that its memory is
    // not given back and asked for again at every batch.
    std::vector<std::uint32_t> &out = m_mergeSpare;
    out.clear();
    out.reserve(n + batch.size());
    std::size_t i = 0;
    for (const std::uint32_t x : batch) {
        std::size_t p = i;
        if (p < n && cmp(a[p], x) <= 0) {
            std::size_t known = p, step = 1, probe = p + 1;
            while (probe < n && cmp(a[probe], x) <= 0) {
                known = probe;
                step *= 2;
                probe = known + step;
            }
            std::size_t lo = known + 1, hi = std::min(probe, n);
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (cmp(a[mid], x) <= 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            p = lo;
        }
        out.insert(out.end(), a.begin() + qsizetype(i), a.begin() + qsizetype(p));
        // After a row of the order, whether the names are equal is asked
        // here; right after the batch's row before, the batch knows.
        std::uint32_t e = x;
        if (p > i)
            e = (x & IndexBits) | (cmp(a[p - 1], x) == 0 ? SameName : 0);
        else if (out.empty())
            e = x & IndexBits;
        out.push_back(e);
        i = p;
    }
    out.insert(out.end(), a.begin() + qsizetype(i), a.end());
    m_order.swap(out);
}

// ---------------------------------------------------------------- the end

void tFileLoader::finish()
{
    const qsizetype before = m_list.size();
    const std::size_t count = std::size_t(before) + m_rows.size();
    m_result.Added = qsizetype(m_rows.size());
    tRowStore &out = m_result.Rows;
    out = m_list.derive({}, tRowStore::tPack::Never);
    for (const tFolderEntry &e : m_result.NewFolders)
        out.addFolderEntry(e);
    auto rec = [&](std::uint32_t i) -> const tRowRecord & {
        return i < std::uint32_t(before) ? m_list.rec(i) : m_rows[i - std::uint32_t(before)];
    };

    // The names are in order already; between equal names the folder
    // decides, now that every folder is known.
    std::vector<std::uint32_t> ranks;
    std::vector<std::uint32_t> order;
    if (!m_sepSeen && m_order.size() == count) {
        NameOrderFolderRanks(out, ranks);
        order.swap(m_order);
        for (std::size_t s = 0; s < order.size();) {
            std::size_t e = s + 1;
            while (e < order.size() && (order[e] & SameName))
                ++e;
            for (std::size_t k = s; k < e; ++k)
                order[k] &= IndexBits;
            if (e - s > 1)
                std::stable_sort(order.begin() + qsizetype(s), order.begin() + qsizetype(e),
                                 [&](std::uint32_t x, std::uint32_t y) { return ranks[rec(x).Folder] < ranks[rec(y).Folder]; });
            s = e;
        }
    } else {
        // A name or folder holding the key separator: the whole list by its
        // text keys.
        tRowStore all = m_list.derive(std::vector<tRowRecord>(m_list.records()), tRowStore::tPack::Never);
        for (const tFolderEntry &e : m_result.NewFolders)
            all.addFolderEntry(e);
        for (const tRowRecord &r : m_rows)
            all.appendRecord(r);
        order = SortedOrder(all, 0);
    }
    std::vector<std::uint32_t>().swap(m_order);
    std::vector<std::uint32_t>().swap(m_mergeSpare);

    // The rows in their order, each marked unless it is the first of its
    // group of equal names.
    std::vector<tRowRecord> &rows = out.mutableRecords();
    rows.resize(count);
    std::vector<char> seen(m_groups, 0);
    m_result.NewPosition.assign(size_t(before), 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t from = order[i];
        rows[i] = rec(from);
        char &first = seen[m_group[from]];
        rows[i].Mark = first;
        first = 1;
        if (from < std::uint32_t(before))
            m_result.NewPosition[from] = i;
    }
    std::vector<tRowRecord>().swap(m_rows);
    out.recount();
    m_result.Duplicates = CountDuplicates(rows);
}
