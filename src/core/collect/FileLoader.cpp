#include "core/collect/FileLoader.h"

#include "core/collect/Sorting.h"
#include "core/util/DosTime.h"

#include <QStringDecoder>
#include <QUtf8StringView>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
constexpr qint64 ReportEveryMs = 25;
constexpr int IconCacheSlots = 64;
} // namespace

tFileLoader::tFileLoader(const tRowStore &list, tIconTable icons, QList<QByteArray> paths, tWalkOptions walk,
                         int sortKind)
    : m_list(list), m_text(list.text()), m_paths(std::move(paths)), m_walk(std::move(walk)), m_sortKind(sortKind)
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

void tFileLoader::report(bool force)
{
    if (!m_progress || (!force && m_sinceReport.isValid() && m_sinceReport.elapsed() < ReportEveryMs))
        return;
    m_sinceReport.start();
    tLoadProgress p = m_state;
    p.Rows = qsizetype(m_rows.size());
    p.NewFolders.assign(m_result.NewFolders.begin() + m_reportedFolders, m_result.NewFolders.end());
    m_reportedFolders = qsizetype(m_result.NewFolders.size());
    m_progress(std::move(p));
}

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
    const quint32 extra = e.Raw ? tTextStore::UnitsForBytes(n) : 0;
    e.At = m_text->reserve(e.Len + extra);
    if (e.Len)
        std::memcpy(m_text->data(e.At), text.utf16(), e.Len * sizeof(char16_t));
    if (e.Raw)
        m_text->appendBytesAfter(e.At, e.Len, m_lastFolder);
    const quint32 id = m_list.folderCount() + quint32(m_result.NewFolders.size());
    m_result.NewFolders.push_back(e);
    m_newFolderIds.insert(m_lastFolder, id);
    return m_lastFolderId = id;
}

void tFileLoader::addRow(const char *path, qsizetype pathLen, const struct statx *st)
{
    qsizetype slash = pathLen - 1;
    while (slash >= 0 && path[slash] != '/')
        --slash;
    tRowRecord r;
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
    if (ascii) {
        for (qsizetype i = 0; i < nameBytes; ++i)
            wide[i] = char16_t(uchar(name[i]));
        units = nameBytes;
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
    r.Flags = quint8((raw ? rfRawName : 0) | (nameText.contains(QChar(SortKeySep)) ? rfSepName : 0));
    r.NameHash = FoldedNameHash(nameText);
    r.Order = quint32(m_list.size() + qsizetype(m_rows.size()));

    if (st) {
        r.Time = m_dosTime.pack(std::time_t(st->stx_mtime.tv_sec));
        if (!S_ISDIR(st->stx_mode)) {
            const qint64 cluster = m_clusters.clusterFor(makedev(st->stx_dev_major, st->stx_dev_minor), path);
            if (cluster > 0)
                r.Size = quint64(RoundUpToCluster(qint64(st->stx_size), cluster));
        }
    }

    // The icon by extension, through a small cache of the extensions met.
    const QStringView ext = nameText.mid(r.ExtAt);
    quint32 h = 0;
    for (QChar c : ext)
        h = h * 31 + QChar::toLower(c.unicode());
    tIconSlot &slot = m_iconCache[h % IconCacheSlots];
    if (ext.isEmpty() || slot.index < 0 || slot.ext.size() != ext.size()
        || QStringView(slot.ext).compare(ext, Qt::CaseInsensitive) != 0) {
        const int index = m_result.Icons.indexFor(nameText);
        if (ext.isEmpty()) {
            r.Icon = quint16(index);
        } else {
            slot.ext = ext.toString();
            slot.index = index;
        }
    }
    if (!ext.isEmpty())
        r.Icon = quint16(slot.index);

    m_state.Size += r.Size;
    m_rows.push_back(r);
}

static bool StatX(const char *path, struct statx &st)
{
    return ::statx(AT_FDCWD, path, 0, STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME, &st) == 0;
}

void tFileLoader::run()
{
    m_iconCache.resize(IconCacheSlots);
    m_sinceReport.start();
    m_state.Total = m_paths.size();
    for (const QByteArray &p : m_paths) {
        if (m_cancel.load(std::memory_order_relaxed))
            break;
        struct statx st;
        const bool found = !p.isEmpty() && !p.contains('\0') && StatX(p.constData(), st);
        if (found && S_ISDIR(st.stx_mode)) {
            // A folder stands for the files under it: searched first (with
            // progress and Cancel), then listed.
            QList<QByteArray> files, unreadable;
            tWalkProgress counters;
            counters.Files = m_state.FilesFound;
            m_state.Searching = true;
            bool shown = false;
            const bool walked = WalkFolder(p, m_walk, files, unreadable, [this, &shown](const tWalkProgress &w) {
                m_state.FilesFound = w.Files;
                m_state.Folder = w.Folder;
                // The search shows itself at once, so that it can be cancelled.
                report(!shown);
                shown = true;
                return !m_cancel.load();
            }, &counters);
            m_state.Searching = false;
            m_state.FilesFound = counters.Files;
            m_result.NotFound += unreadable;
            if (!walked)
                break;
            m_state.Total += files.size() - 1;
            for (const QByteArray &f : files) {
                if ((m_state.Done & 255) == 0) {
                    if (m_cancel.load(std::memory_order_relaxed))
                        break;
                    report(false);
                }
                // A file that is gone by now is listed all the same, with
                // its time and size unknown, as any file that vanished.
                struct statx fst;
                addRow(f.constData(), f.size(), StatX(f.constData(), fst) ? &fst : nullptr);
                ++m_state.Done;
            }
            continue;
        }
        // One look at each path: a file becomes its row at once.
        if (found && S_ISREG(st.stx_mode))
            addRow(p.constData(), p.size(), &st);
        else
            m_result.NotFound.append(p);
        ++m_state.Done;
        if ((m_state.Done & 255) == 0)
            report(false);
    }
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

void tFileLoader::finish()
{
    // The whole list in one store: the rows it had, then the new ones.
    const qsizetype before = m_list.size();
    tRowStore all = m_list.derive(std::vector<tRowRecord>(m_list.records()));
    for (const tFolderEntry &e : m_result.NewFolders)
        all.addFolderEntry(e);
    all.reserve(before + qsizetype(m_rows.size()));
    for (const tRowRecord &r : m_rows)
        all.appendRecord(r);
    std::vector<tRowRecord>().swap(m_rows);
    m_result.Added = all.size() - before;

    const std::vector<std::uint32_t> order = SortedOrder(all, m_sortKind);
    std::vector<tRowRecord> sorted;
    sorted.reserve(order.size());
    m_result.NewPosition.assign(size_t(before), 0);
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        sorted.push_back(all.rec(order[i]));
        if (order[i] < before)
            m_result.NewPosition[order[i]] = i;
    }
    m_result.Duplicates = MarkDuplicates(sorted, *all.text());
    m_result.Rows = all.derive(std::move(sorted));
}
