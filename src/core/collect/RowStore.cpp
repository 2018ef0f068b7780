/*
 * Keeps the file list as compact row records over one shared UTF-16 text store that is carved into
 * fixed-size chunks. Folder texts are interned through an open-addressed hash index keyed on their
 * native bytes, so rows of one folder share a single entry. When a name or folder's native bytes
 * do not round-trip through UTF-8, those exact bytes are packed right after its text. Rows come in
 * as FileRow values and go back out the same way. derive() builds a new store over reordered
 * records that either shares the old text or copies only what is still listed.
 */
#include "core/collect/RowStore.h"

#include "core/collect/FileRowBuilder.h"
#include "core/collect/Sorting.h"
#include "core/util/DosTime.h"

#include <QChar>
#include <QUtf8StringView>
#include <algorithm>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------- text

tTextStore::tTextStore() : m_chunks(new char16_t *[MaxChunks]())
{
}

// reserve() hands out chunks in ascending order with no gaps, so the first null entry means no
// later chunk was allocated.
tTextStore::~tTextStore()
{
    for (int i = 0; i < MaxChunks && m_chunks[i]; ++i)
        std::free(m_chunks[i]);
}

quint32 tTextStore::reserve(quint32 n)
{
    Q_ASSERT(n <= ChunkUnits);
    // The mask and the shift both treat ChunkUnits as a power of two. For example, if a chunk held
    // 16 units and m_end were 14, a 5-unit request would start at 16 and leave 2 units unused.
    quint64 at = m_end;
    // A text never crosses into the next chunk.
    if ((at & (ChunkUnits - 1)) + n > ChunkUnits)
        at = (at | (ChunkUnits - 1)) + 1;
    const quint64 chunk = at >> ChunkBits;
    // qFatal ends the process here, so callers never get a position outside the chunk table. A
    // zero-length request is checked only by its start.
    if (chunk >= quint64(MaxChunks) || (n > 0 && ((at + n - 1) >> ChunkBits) >= quint64(MaxChunks)))
        qFatal("The list's text store is full");
    if (!m_chunks[chunk]) {
        // Chunks of one size come straight from the system (and go back to
        // it when freed); only the pages written are resident.
        m_chunks[chunk] = static_cast<char16_t *>(std::malloc(size_t(ChunkUnits) * sizeof(char16_t)));
        if (!m_chunks[chunk])
            qFatal("Out of memory for the list's text");
    }
    // m_end moves past any skipped tail of the previous chunk, so those units stay unused.
    m_end = at + n;
    return quint32(at);
}

// Returns where the copy starts. A zero-length text still gets a position but copies nothing.
quint32 tTextStore::append(const char16_t *p, quint32 n)
{
    const quint32 at = reserve(n);
    if (n)
        std::memcpy(data(at), p, n * sizeof(char16_t));
    return at;
}

// Layout: the first unit holds the byte count, then the bytes follow two per unit, low byte first.
// For example, bytes 41 C3 FF are written as 3, C341, 00FF.
quint32 tTextStore::appendBytesAfter(quint32 textAt, quint32 textLen, const QByteArray &bytes)
{
    // Written right after the text, so reserve() must hand out the units
    // that follow it: the caller reserved text and bytes together.
    char16_t *p = data(textAt) + textLen;
    p[0] = char16_t(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t lo = char16_t(uchar(bytes[i]));
        const char16_t hi = i + 1 < bytes.size() ? char16_t(uchar(bytes[i + 1])) : 0;
        p[1 + i / 2] = char16_t(lo | (hi << 8));
    }
    return UnitsForBytes(bytes.size());
}

// Reverses appendBytesAfter: i / 2 picks the unit, and i & 1 picks the low or the high byte.
QByteArray tTextStore::bytesAfter(quint32 textAt, quint32 textLen) const
{
    const char16_t *p = data(textAt) + textLen;
    const qsizetype n = p[0];
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char((p[1 + i / 2] >> (8 * (i & 1))) & 0xFF);
    return out;
}

// ---------------------------------------------------------------- hashing

namespace {

// One hashing step: xor in the value, then multiply by a 64-bit odd constant.
inline quint64 Mix(quint64 h, quint32 v)
{
    h ^= v;
    h *= 0x100000001B3ull;
    return h;
}

// Shifts and multiplies so that the high bits affect the low 32 bits that are returned.
inline quint32 Finish(quint64 h)
{
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return quint32(h);
}

// Next case-folded code point of s from i (i advances).
inline char32_t NextFolded(QStringView s, qsizetype &i)
{
    const char16_t u = s[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(u) && i < s.size() && QChar::isLowSurrogate(s[i].unicode())) {
        const char32_t cp = QChar::surrogateToUcs4(u, s[i].unicode());
        ++i;
        return QChar::toCaseFolded(cp);
    }
    return u < 0x80 ? (char16_t(u - u'A') < 26u ? char32_t(u + 32) : char32_t(u)) : QChar::toCaseFolded(char32_t(u));
}

} // namespace

// Names that FoldedNamesEqual treats as equal feed the same code points into the mix, so they get
// the same hash.
quint32 FoldedNameHash(QStringView name)
{
    quint64 h = 0xCBF29CE484222325ull;
    for (qsizetype i = 0; i < name.size();)
        h = Mix(h, quint32(NextFolded(name, i)));
    return Finish(h);
}

// Compares code point by code point, so two names of different unit lengths can still be equal.
// Both names must run out together.
bool FoldedNamesEqual(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (NextFolded(a, i) != NextFolded(b, j))
            return false;
    return i == a.size() && j == b.size();
}

// Hashes raw bytes with no case folding. Folder lookup uses it, so folders are matched byte for
// byte.
quint32 NativeHash(const char *p, qsizetype n)
{
    quint64 h = 0xCBF29CE484222325ull;
    for (qsizetype i = 0; i < n; ++i)
        h = Mix(h, uchar(p[i]));
    return Finish(h);
}

// Gives the index just after the last dot: "a.tar.gz" gives 6. With no dot it gives the length,
// which makes the extension empty.
quint16 ExtensionStart(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return quint16(dot < 0 ? name.size() : dot + 1);
}

// ---------------------------------------------------------------- rows

tRowStore::tRowStore() : m_text(std::make_shared<tTextStore>())
{
}

// The view points into the text store and stays valid only as long as that store lives.
QStringView tRowStore::folderText(quint32 folder) const
{
    const tFolderEntry &f = m_folders[folder];
    return m_text->view(f.At, f.Len);
}

// A non-raw folder's UTF-8 equals its native bytes, because addFolder set Raw exactly when they
// differ.
QByteArray tRowStore::folderNative(quint32 folder) const
{
    const tFolderEntry &f = m_folders[folder];
    return f.Raw ? m_text->bytesAfter(f.At, f.Len) : m_text->view(f.At, f.Len).toUtf8();
}

QByteArray tRowStore::nameNative(const tRowRecord &r) const
{
    return (r.Flags & rfRawName) ? m_text->bytesAfter(r.NameAt, r.NameLen) : nameOf(r).toUtf8();
}

// Folder bytes taken from RawPath keep their trailing '/', so concatenating the folder and the
// name gives the whole path.
QByteArray tRowStore::nativePath(qsizetype i) const
{
    const tRowRecord &r = rec(i);
    return folderNative(r.Folder) + nameNative(r);
}

QString tRowStore::fullPath(qsizetype i) const
{
    const tRowRecord &r = rec(i);
    QString s;
    s.reserve(folderOf(r).size() + r.NameLen);
    s += folderOf(r);
    s += nameOf(r);
    return s;
}

FileRow tRowStore::row(qsizetype i) const
{
    const tRowRecord &r = rec(i);
    FileRow out;
    out.Caption = nameOf(r).toString();
    out.SubItems[siFolder] = folderOf(r).toString();
    out.SubItems[siOrder] = OrderKey(r.Order);
    out.SubItems[siTime] = TimeKey(r.Time);
    out.SubItems[siExt] = extensionOf(r).toString();
    out.ImageIndex = r.Icon == 0xFFFF ? -1 : int(r.Icon);
    out.StateIndex = StateIndexOf(r);
    out.Data = r.Size;
    // RawPath is filled only when the name or the folder is raw, which matches what append() reads
    // back.
    if ((r.Flags & rfRawName) || m_folders[r.Folder].Raw)
        out.RawPath = nativePath(i);
    return out;
}

void tRowStore::indexFolder(quint32 id)
{
    // Keeps at least twice as many slots as folders, so probing always reaches an empty slot. When
    // that margin is missing, the table is rebuilt at four times the count instead.
    if (m_folderIndex.size() < 2 * m_folders.size() + 2) {
        rebuildFolderIndex();
        return;
    }
    const size_t mask = m_folderIndex.size() - 1;
    // Linear probing. A slot holds id + 1 so that 0 can mean empty.
    for (size_t s = m_folders[id].Hash & mask;; s = (s + 1) & mask) {
        if (m_folderIndex[s] == 0) {
            m_folderIndex[s] = id + 1;
            return;
        }
    }
}

void tRowStore::rebuildFolderIndex()
{
    // The size stays a power of two so that masking can stand in for modulo. For example, 10
    // folders give 16, then 32, then 64 slots.
    size_t cap = 16;
    while (cap < 4 * m_folders.size())
        cap *= 2;
    m_folderIndex.assign(cap, 0);
    const size_t mask = cap - 1;
    for (quint32 id = 0; id < m_folders.size(); ++id) {
        size_t s = m_folders[id].Hash & mask;
        while (m_folderIndex[s] != 0)
            s = (s + 1) & mask;
        m_folderIndex[s] = id + 1;
    }
}

qint64 tRowStore::findFolder(const char *native, qsizetype n, quint32 hash) const
{
    if (m_folderIndex.empty())
        return -1;
    const size_t mask = m_folderIndex.size() - 1;
    // A probe chain ends at the first empty slot. The stored hash is compared before the bytes are
    // fetched, which skips most collisions cheaply.
    for (size_t s = hash & mask; m_folderIndex[s] != 0; s = (s + 1) & mask) {
        const quint32 id = m_folderIndex[s] - 1;
        if (m_folders[id].Hash != hash)
            continue;
        const QByteArray have = folderNative(id);
        if (have.size() == n && std::memcmp(have.constData(), native, size_t(n)) == 0)
            return id;
    }
    return -1;
}

quint32 tRowStore::addFolder(QStringView text, const QByteArray &native, quint32 hash)
{
    tFolderEntry e;
    e.Len = quint32(text.size());
    e.Hash = hash;
    // Raw marks native bytes that decoding cannot reproduce. In that case the exact bytes are
    // stored after the text.
    e.Raw = !QUtf8StringView(native).isValidUtf8() || text.toUtf8() != native;
    e.Sep = text.contains(QChar(SortKeySep));
    const quint32 extra = e.Raw ? tTextStore::UnitsForBytes(native.size()) : 0;
    // Text and bytes are reserved in one call, so the bytes land right after the text in the same
    // chunk, as appendBytesAfter requires.
    e.At = m_text->reserve(e.Len + extra);
    if (e.Len)
        std::memcpy(m_text->data(e.At), text.utf16(), e.Len * sizeof(char16_t));
    if (e.Raw)
        m_text->appendBytesAfter(e.At, e.Len, native);
    addFolderEntry(e);
    return quint32(m_folders.size() - 1);
}

void tRowStore::addFolderEntry(const tFolderEntry &e)
{
    m_folders.push_back(e);
    // m_liveUnits counts the units that listed entries occupy, and derive() compares it with the
    // store size.
    m_liveUnits += e.Len + (e.Raw ? tTextStore::bytesUnitsAt(*m_text, e.At, e.Len) : 0);
    indexFolder(quint32(m_folders.size() - 1));
}

quint32 tRowStore::internFolder(const QByteArray &native)
{
    const quint32 hash = NativeHash(native.constData(), native.size());
    const qint64 found = findFolder(native.constData(), native.size(), hash);
    if (found >= 0)
        return quint32(found);
    // fromUtf8 may replace invalid bytes, but the Raw flag set in addFolder keeps the originals.
    return addFolder(QString::fromUtf8(native), native, hash);
}

quint64 tRowStore::liveUnitsOf(const tRowRecord &r) const
{
    return r.NameLen + ((r.Flags & rfRawName) ? tTextStore::bytesUnitsAt(*m_text, r.NameAt, r.NameLen) : 0);
}

void tRowStore::writeName(tRowRecord &r, QStringView name, const QByteArray &raw)
{
    // Names longer than 0xFFFF units are cut. The extension, the stored text and the hash all use
    // the cut name.
    r.NameLen = quint16(std::min<qsizetype>(name.size(), 0xFFFF));
    r.ExtAt = ExtensionStart(name.first(r.NameLen));
    const bool isRaw = !raw.isEmpty();
    const quint32 extra = isRaw ? tTextStore::UnitsForBytes(raw.size()) : 0;
    r.NameAt = m_text->reserve(r.NameLen + extra);
    if (r.NameLen)
        std::memcpy(m_text->data(r.NameAt), name.utf16(), r.NameLen * sizeof(char16_t));
    // Clears both name flags before setting them, so a rewritten record keeps no stale flag.
    r.Flags = quint8((r.Flags & ~(rfRawName | rfSepName)) | (isRaw ? rfRawName : 0)
                     | (name.contains(QChar(SortKeySep)) ? rfSepName : 0));
    if (isRaw)
        m_text->appendBytesAfter(r.NameAt, r.NameLen, raw);
    r.NameHash = FoldedNameHash(name.first(r.NameLen));
}

// "1A" gives 26. An empty or unparsable text gives the fallback.
static quint32 HexValue(const QString &text, quint32 fallback)
{
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const quint32 v = text.toUInt(&ok, 16);
    return ok ? v : fallback;
}

void tRowStore::append(const std::vector<FileRow> &rows)
{
    // Reserves capacity for all the rows first, so appending them does not reallocate repeatedly.
    reserve(size() + qsizetype(rows.size()));
    for (const FileRow &r : rows)
        append(r);
}

void tRowStore::append(const FileRow &row)
{
    QByteArray folderNativeBytes, nameNativeBytes;
    if (!row.RawPath.isEmpty()) {
        // "dir/sub/a.txt" splits into "dir/sub/" and "a.txt". With no slash, the folder is empty
        // and the whole path is the name.
        const qsizetype slash = row.RawPath.lastIndexOf('/');
        folderNativeBytes = row.RawPath.left(slash + 1);
        nameNativeBytes = row.RawPath.mid(slash + 1);
    } else {
        folderNativeBytes = row.SubItems[siFolder].toUtf8();
        nameNativeBytes = row.Caption.toUtf8();
    }
    tRowRecord r;
    const quint32 hash = NativeHash(folderNativeBytes.constData(), folderNativeBytes.size());
    const qint64 found = findFolder(folderNativeBytes.constData(), folderNativeBytes.size(), hash);
    r.Folder = found >= 0 ? quint32(found) : addFolder(row.SubItems[siFolder], folderNativeBytes, hash);
    // The name counts as raw only when the caption's UTF-8 differs from the native name bytes.
    const bool raw = !row.RawPath.isEmpty() && row.Caption.toUtf8() != nameNativeBytes;
    writeName(r, row.Caption, raw ? nameNativeBytes : QByteArray());
    // A row without an order key takes its position as the order, so such rows keep their
    // insertion order.
    r.Order = HexValue(row.SubItems[siOrder], quint32(m_rows.size()));
    r.Time = HexValue(row.SubItems[siTime], InvalidDosTime);
    r.Size = row.Data;
    // 0xFFFF stands for no icon, and row() turns it back into -1.
    r.Icon = row.ImageIndex < 0 || row.ImageIndex >= 0xFFFF ? 0xFFFF : quint16(row.ImageIndex);
    r.Mark = row.StateIndex != -1;
    appendRecord(r);
}

void tRowStore::clear()
{
    // A new text store: a job or a load may still hold the old one.
    std::vector<tRowRecord>().swap(m_rows);
    m_text = std::make_shared<tTextStore>();
    m_folders.clear();
    m_folders.shrink_to_fit();
    m_folderIndex.clear();
    m_folderIndex.shrink_to_fit();
    m_totalSize = 0;
    m_liveUnits = 0;
}

void tRowStore::recount()
{
    m_totalSize = 0;
    m_liveUnits = 0;
    for (const tFolderEntry &f : m_folders)
        m_liveUnits += f.Len + (f.Raw ? tTextStore::bytesUnitsAt(*m_text, f.At, f.Len) : 0);
    for (const tRowRecord &r : m_rows) {
        m_totalSize += r.Size;
        m_liveUnits += liveUnitsOf(r);
    }
}

// The new store shares the folder table and, unless it repacks, the text too. Records only point
// into that text, so nothing is copied.
tRowStore tRowStore::derive(std::vector<tRowRecord> &&rows, tPack pack) const
{
    tRowStore out;
    out.m_rows = std::move(rows);
    out.m_folders = m_folders;
    out.m_folderIndex = m_folderIndex;
    out.m_text = m_text;
    out.recount();
    // Text of rows no longer listed stays behind until most of it is such.
    if (pack == tPack::Never
        || (pack == tPack::WhenWasteful && m_text->size() <= 2 * out.m_liveUnits + tTextStore::ChunkUnits))
        return out;
    auto text = std::make_shared<tTextStore>();
    auto copy = [&](quint32 at, quint32 len, bool raw) {
        // Raw entries carry their packed bytes along, so their offset relative to the text stays
        // the same.
        const quint32 extra = raw ? tTextStore::bytesUnitsAt(*m_text, at, len) : 0;
        const quint32 to = text->reserve(len + extra);
        if (len + extra)
            std::memcpy(text->data(to), m_text->data(at), (len + extra) * sizeof(char16_t));
        return to;
    };
    for (tFolderEntry &f : out.m_folders)
        f.At = copy(f.At, f.Len, f.Raw);
    // The names are read in the rows' order, which may be another than
    // the text's (after a sort): each is fetched a few rows ahead.
    const std::size_t count = out.m_rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 8 < count)
            __builtin_prefetch(m_text->data(out.m_rows[i + 8].NameAt));
        tRowRecord &r = out.m_rows[i];
        r.NameAt = copy(r.NameAt, r.NameLen, r.Flags & rfRawName);
    }
    out.m_text = std::move(text);
    return out;
}
