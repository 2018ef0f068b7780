#include "core/collect/Sorting.h"

#include "core/collect/RowStore.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

inline char16_t FoldLatin(char16_t c)
{
    return char16_t(c - u'a') < 26u ? char16_t(c - (u'a' - u'A')) : c;
}

// Writes a key through Put(QStringView) / PutChar(char16_t); the one place the
// key layout is defined, used both for SortKey and for the sort's key buffer.
template <class Sink>
void BuildKey(const FileRow &row, int SortKind, Sink &out)
{
    const QString &name = row.Caption;
    const QString &folder = row.SubItems[siFolder];
    switch (SortKind) {
    case skByName:
        out.put(name); out.sep(); out.put(folder); out.sep();
        break;
    case skByPath: {
        // The folder ends with '/'; without it /a sorts before "/a b" and /a/sub.
        QStringView f(folder);
        if (!f.isEmpty())
            f.chop(1);
        out.put(f); out.sep(); out.put(name); out.sep();
        break;
    }
    case skByTime:
    case skUnsorted:
    case skByExt: {
        const int field = SortKind == skByTime ? siTime : SortKind == skUnsorted ? siOrder : siExt;
        out.put(row.SubItems[field]); out.sep(); out.put(name); out.sep(); out.put(folder); out.sep();
        break;
    }
    default: {
        char16_t hex[16];
        std::uint64_t v = row.Data;
        for (int i = 15; i >= 0; --i, v >>= 4)
            hex[i] = u"0123456789ABCDEF"[v & 15];
        out.put(QStringView(hex, 16)); out.sep(); out.put(name); out.sep();
        break;
    }
    }
}

struct LengthSink {
    qsizetype n = 0;
    void put(QStringView s) { n += s.size(); }
    void sep() { ++n; }
};

struct QStringSink {
    QString &s;
    void put(QStringView v) { s.append(v); }
    void sep() { s.append(QChar(SortKeySep)); }
};

} // namespace

QString SortKey(const FileRow &row, int SortKind)
{
    LengthSink len;
    BuildKey(row, SortKind, len);
    QString key;
    key.reserve(len.n);
    QStringSink out{key};
    BuildKey(row, SortKind, out);
    return key;
}

int CompareSortKeys(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(FoldLatin(pa[i])) - int(FoldLatin(pb[i]));
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int ListViewSortProc(const FileRow &row1, const FileRow &row2, int SortKind)
{
    return CompareSortKeys(SortKey(row1, SortKind), SortKey(row2, SortKind));
}

void SortFileRows(std::vector<FileRow> &rows, int SortKind)
{
    if (rows.size() < 2)
        return;
    tRowStore store;
    store.append(rows);
    const std::vector<std::uint32_t> order = SortedOrder(store, SortKind);
    std::vector<FileRow> sorted;
    sorted.reserve(rows.size());
    for (std::uint32_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows.swap(sorted);
}

// ---------------------------------------------------------------- the list's sort

namespace {

// What one order's key is made of, in this sequence:
//   NumUnits units of a number (time, order key, size) or of the
//   folder rank (the folder order), then, with Ext, the extension and SEP,
//   then the name and SEP; with Rank, rows whose keys are equal so far go
//   on by the folder's rank.
// Numbers are fixed-width and compare as their hexadecimal texts do; the
// order key's text (4 to 8 digits and SEP) is made such a number.
// A folder rank stands for the folder's text and SEP: folders whose texts
// fold equal share a rank, and ranks follow the folded texts.
struct tShape {
    int NumUnits = 0;
    bool Ext = false;
    bool Rank = false;
};

tShape ShapeOf(int kind)
{
    switch (kind) {
    case skByName: return {0, false, true};
    case skByPath: return {2, false, false};
    case skByTime: return {2, false, true};
    case skUnsorted: return {4, false, true};
    case skByExt: return {0, true, true};
    default: return {4, false, false};
    }
}

// The text of a row's key: its name, and the extension's start in it.
struct tSrc {
    const char16_t *Name;
    std::uint16_t NameLen;
    std::uint16_t ExtAt;
};

// The rows' key texts read straight from the list's records: no copy of
// them is made for a sort (a large list's copy costs more to set up than
// reading the record does).
struct tRecordSrc {
    const tRowRecord *Rows;
    const tTextStore *Text;
    tSrc operator[](std::uint32_t row) const
    {
        const tRowRecord &r = Rows[row];
        return tSrc{Text->data(r.NameAt), r.NameLen, r.ExtAt};
    }
    const void *place(std::uint32_t row) const { return Rows + row; }
};

// Key texts made beforehand (folders, names of a load).
struct tArraySrc {
    const std::vector<tSrc> &Texts;
    const tSrc &operator[](std::uint32_t row) const { return Texts[row]; }
    const void *place(std::uint32_t row) const { return &Texts[row]; }
};

struct tItem {
    std::uint64_t Key;
    std::uint32_t Row;
    std::uint32_t Len; // key length in units
};

inline std::uint32_t KeyLength(const tShape &sh, const tSrc &s)
{
    return std::uint32_t(sh.NumUnits + (sh.Ext ? s.NameLen - s.ExtAt + 1 : 0) + s.NameLen + 1);
}

// Unit q of a row's key text, q from NumUnits on (the number's units are
// read once, into the first four units: FirstChunk); 0 past its end (below
// every unit a key holds at that place, so that a key that ends first sorts
// first).
inline std::uint32_t Unit(const tShape &sh, const tSrc &s, std::uint32_t q)
{
    q -= std::uint32_t(sh.NumUnits);
    if (sh.Ext) {
        const std::uint32_t e = std::uint32_t(s.NameLen - s.ExtAt);
        if (q < e)
            return FoldLatin(s.Name[s.ExtAt + q]);
        if (q == e)
            return SortKeySep;
        q -= e + 1;
    }
    if (q < s.NameLen)
        return FoldLatin(s.Name[q]);
    if (q == s.NameLen)
        return SortKeySep;
    return 0;
}

// Where the text behind unit p of a row's key lies (near enough to fetch it early).
inline const char16_t *TextAt(const tShape &sh, const tSrc &s, std::uint32_t p)
{
    const std::uint32_t nameStart = std::uint32_t(sh.NumUnits) + (sh.Ext ? std::uint32_t(s.NameLen - s.ExtAt) + 1 : 0);
    return s.Name + std::min(p > nameStart ? p - nameStart : 0u, std::uint32_t(s.NameLen));
}

inline std::uint64_t Chunk(const tShape &sh, const tSrc &s, std::uint32_t p)
{
    // The common case, four units of the name: read them at once.
    const std::uint32_t nameStart = std::uint32_t(sh.NumUnits) + (sh.Ext ? std::uint32_t(s.NameLen - s.ExtAt) + 1 : 0);
    if (p >= nameStart && p + 4 <= nameStart + s.NameLen) {
        const char16_t *n = s.Name + (p - nameStart);
        return (std::uint64_t(FoldLatin(n[0])) << 48) | (std::uint64_t(FoldLatin(n[1])) << 32)
               | (std::uint64_t(FoldLatin(n[2])) << 16) | std::uint64_t(FoldLatin(n[3]));
    }
    return (std::uint64_t(Unit(sh, s, p)) << 48) | (std::uint64_t(Unit(sh, s, p + 1)) << 32)
           | (std::uint64_t(Unit(sh, s, p + 2)) << 16) | std::uint64_t(Unit(sh, s, p + 3));
}

// The first four units of a row's key: the number's units (at most four),
// then the key's text.
inline std::uint64_t FirstChunk(const tShape &sh, const tSrc &s, std::uint64_t num)
{
    if (sh.NumUnits == 4)
        return num;
    std::uint64_t k = sh.NumUnits == 0 ? 0 : num << (16 * (4 - sh.NumUnits));
    for (int q = sh.NumUnits; q < 4; ++q)
        k |= std::uint64_t(Unit(sh, s, std::uint32_t(q))) << (16 * (3 - q));
    return k;
}

// Negative, 0 or positive as a's key from unit `from` (4 or more) on goes
// before, equals or goes after b's, four units at a time.
template <class Src>
inline int CompareFrom(const tShape &sh, const Src &src, const tItem &a, const tItem &b, std::uint32_t from)
{
    const tSrc sa = src[a.Row], sb = src[b.Row];
    const std::uint32_t n = std::max(a.Len, b.Len);
    for (std::uint32_t q = from; q < n; q += 4) {
        const std::uint64_t ca = Chunk(sh, sa, q), cb = Chunk(sh, sb, q);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

// The whole order between two rows from unit `from` on: key (a key that
// ends first goes first), then the present position (equal keys keep
// their order).
template <class Src>
inline bool Less(const tShape &sh, const Src &src, const tItem &a, const tItem &b, std::uint32_t from)
{
    const int c = CompareFrom(sh, src, a, b, from);
    return c != 0 ? c < 0 : a.Row < b.Row;
}

// Sorts items by their 64-bit keys: least significant byte first, each pass
// a stable counting sort. All eight bytes are counted in one go, and a pass
// whose byte is the same for every item is skipped (the high byte of every
// unit of a Latin name, for one).
void RadixByKey(tItem *a, std::size_t n, std::vector<tItem> &tmp)
{
    if (tmp.size() < n)
        tmp.resize(n);
    std::uint32_t count[8][256] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = a[i].Key;
        for (int d = 0; d < 8; ++d)
            ++count[d][(k >> (8 * d)) & 0xFF];
    }
    tItem *from = a, *to = tmp.data();
    for (int d = 0; d < 8; ++d) {
        std::uint32_t *c = count[d];
        if (c[(from[0].Key >> (8 * d)) & 0xFF] == n)
            continue;
        std::uint32_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            const std::uint32_t v = c[b];
            c[b] = sum;
            sum += v;
        }
        const int shift = 8 * d;
        for (std::size_t i = 0; i < n; ++i)
            to[c[(from[i].Key >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != a)
        std::copy(from, from + n, a);
}

// Sorts items whose Key holds their first four units (FirstChunk).
template <class Src>
struct tSorter {
    tShape sh;
    const Src &src;
    std::vector<tItem> tmp;
    // When set, the runs of rows whose whole keys are equal, as [begin, end)
    // positions from `base`: what a key left out of the sort (the folder's
    // rank) still has to decide.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> *ties = nullptr;
    const tItem *base = nullptr;

    void tie(const tItem *b, const tItem *e)
    {
        ties->emplace_back(std::uint32_t(b - base), std::uint32_t(e - base));
    }

    void sort(tItem *a, std::size_t n, std::uint32_t depth)
    {
        while (n > 1) {
            const std::uint32_t p = depth * 4;
            if (n <= 16) {
                // A few rows: each one's next four units read once, the
                // rest of the key only between rows equal in those.
                if (depth > 0)
                    for (std::size_t i = 0; i < n; ++i)
                        a[i].Key = Chunk(sh, src[a[i].Row], p);
                auto same = [&](const tItem &x, const tItem &y) {
                    return x.Key == y.Key && CompareFrom(sh, src, x, y, p + 4) == 0;
                };
                for (std::size_t i = 1; i < n; ++i) {
                    const tItem x = a[i];
                    std::size_t j = i;
                    for (; j > 0; --j) {
                        const tItem &y = a[j - 1];
                        if (x.Key != y.Key ? x.Key > y.Key : !Less(sh, src, x, y, p + 4))
                            break;
                        a[j] = y;
                    }
                    a[j] = x;
                }
                if (ties) {
                    for (std::size_t s = 0, e; s < n; s = e) {
                        for (e = s + 1; e < n && same(a[s], a[e]); ++e) {}
                        if (e - s > 1)
                            tie(a + s, a + e);
                    }
                }
                return;
            }
            // Past the first level the rows lie scattered in memory: each
            // row's record and text are fetched a few rows ahead.
            constexpr std::size_t RecAhead = 16, TextAhead = 8;
            for (std::size_t i = 0; i < n && depth > 0; ++i) {
                if (i + RecAhead < n)
                    __builtin_prefetch(src.place(a[i + RecAhead].Row));
                if (i + TextAhead < n)
                    __builtin_prefetch(TextAt(sh, src[a[i + TextAhead].Row], p));
                a[i].Key = Chunk(sh, src[a[i].Row], p);
            }
            if (n >= 64)
                RadixByKey(a, n, tmp);
            else
                std::sort(a, a + n, [](const tItem &x, const tItem &y) { return x.Key < y.Key; });
            // Each run of equal units goes on at the next four; rows whose
            // key ended within these units go first, in their present order.
            std::size_t biggest = 0, bigAt = 0;
            for (std::size_t s = 0; s < n;) {
                std::size_t e = s + 1;
                while (e < n && a[e].Key == a[s].Key)
                    ++e;
                if (e - s > 1) {
                    // The rest is sorted in full below: its order here does not matter.
                    tItem *m = std::partition(a + s, a + e, [p](const tItem &x) { return x.Len <= p + 4; });
                    std::sort(a + s, m, [](const tItem &x, const tItem &y) { return x.Row < y.Row; });
                    // Keys that end within equal units are equal: no key
                    // unit is 0.
                    if (ties && m - (a + s) > 1)
                        tie(a + s, m);
                    const std::size_t rest = std::size_t((a + e) - m);
                    if (rest > biggest) {
                        if (biggest > 1)
                            sort(a + bigAt, biggest, depth + 1);
                        biggest = rest;
                        bigAt = std::size_t(m - a);
                    } else if (rest > 1) {
                        sort(m, rest, depth + 1);
                    }
                }
                s = e;
            }
            // The largest run goes on here rather than one call deeper.
            a += bigAt;
            n = biggest;
            ++depth;
        }
    }
};

// Compares a text with SEP after it against another, a-z folded.
int CompareTextKeys(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // Names in one list often share long beginnings: those units are
    // passed over without folding.
    const qsizetype same = std::mismatch(a.utf16(), a.utf16() + n, b.utf16()).first - a.utf16();
    for (qsizetype i = same; i < n; ++i) {
        const int d = int(FoldLatin(a[i].unicode())) - int(FoldLatin(b[i].unicode()));
        if (d != 0)
            return d;
    }
    if (a.size() == b.size())
        return 0;
    // One ends here with SEP, the other goes on.
    const int next = a.size() < b.size() ? int(FoldLatin(b[n].unicode())) : int(FoldLatin(a[n].unicode()));
    const int d = int(SortKeySep) - next;
    const int sign = a.size() < b.size() ? 1 : -1;
    return d != 0 ? sign * d : -sign;
}

// Ranks of the folders in the order of their texts (without the trailing
// '/' for the folder order); texts that fold equal share a rank. Folders of
// one list share long beginnings, so they are put in order a few units at a
// time like the rows' names, not compared whole again and again.
std::vector<std::uint32_t> FolderRanks(const tRowStore &store, bool chopSlash)
{
    const std::uint32_t count = store.folderCount();
    std::vector<std::uint32_t> ranks(count);
    std::vector<tSrc> src(count);
    std::vector<tItem> items(count);
    const tShape sh{0, false, false}; // "text SEP"
    bool longText = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        QStringView t = store.folderText(i);
        if (chopSlash && !t.isEmpty())
            t.chop(1);
        longText = longText || t.size() > 0xFFFF;
        const std::uint16_t len = std::uint16_t(std::min<qsizetype>(t.size(), 0xFFFF));
        src[i] = tSrc{t.utf16(), len, len};
        items[i] = tItem{FirstChunk(sh, src[i], 0), i, KeyLength(sh, src[i])};
    }
    if (longText) {
        // Beyond what a name's length holds: compared whole.
        auto text = [&](std::uint32_t id) {
            QStringView t = store.folderText(id);
            if (chopSlash && !t.isEmpty())
                t.chop(1);
            return t;
        };
        std::vector<std::uint32_t> ids(count);
        for (std::uint32_t i = 0; i < count; ++i)
            ids[i] = i;
        std::sort(ids.begin(), ids.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return CompareTextKeys(text(x), text(y)) < 0; });
        std::uint32_t rank = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i > 0 && CompareTextKeys(text(ids[i - 1]), text(ids[i])) != 0)
                ++rank;
            ranks[ids[i]] = rank;
        }
        return ranks;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ties;
    const tArraySrc texts{src};
    tSorter<tArraySrc> sorter{sh, texts, {}, &ties, items.data()};
    sorter.sort(items.data(), count, 0);
    std::sort(ties.begin(), ties.end());
    std::uint32_t rank = 0;
    std::size_t t = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        while (t < ties.size() && ties[t].second <= i)
            ++t;
        const bool sameAsBefore = t < ties.size() && ties[t].first < i;
        if (i > 0 && !sameAsBefore)
            ++rank;
        ranks[items[i].Row] = rank;
    }
    return ranks;
}

// The order key's text (four to eight hexadecimal digits, then SEP) as a
// number that sorts as the text does: its digits left-aligned in 32 bits,
// then the count of digits (of two texts equal as far as the shorter goes,
// the shorter goes first, its SEP being below every digit).
std::uint64_t OrderKeyNumber(std::uint32_t order)
{
    int digits = 4;
    while (digits < 8 && (order >> (4 * digits)) != 0)
        ++digits;
    return ((std::uint64_t(order) << (4 * (8 - digits))) << 4) | std::uint64_t(digits);
}

// Names or folders holding SEP itself break the units' shortcut (a rank
// stands for "folder SEP" only when no folder holds SEP): such lists are
// sorted by the text keys themselves.
std::vector<std::uint32_t> SortedByTextKeys(const tRowStore &store, int kind)
{
    const std::size_t count = std::size_t(store.size());
    std::vector<QString> keys(count);
    for (std::size_t i = 0; i < count; ++i)
        keys[i] = SortKey(store.row(qsizetype(i)), kind);
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = std::uint32_t(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return CompareSortKeys(keys[a], keys[b]) < 0; });
    return order;
}

} // namespace

std::vector<std::uint32_t> SortedOrder(const tRowStore &store, int kind)
{
    const std::size_t count = std::size_t(store.size());
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = std::uint32_t(i);
    if (count < 2)
        return order;

    // The folder's rank decides only between rows whose keys are equal up
    // to it: the rows are sorted without it, and the ranks are worked out
    // only when such rows turn up (in the time, size and loading orders
    // they seldom do).
    const tShape full = ShapeOf(kind);
    tShape sh = full;
    sh.Rank = false;
    const bool byPath = kind == skByPath;
    bool sep = false;
    for (std::uint32_t f = 0; f < store.folderCount() && !sep; ++f)
        sep = store.folder(f).Sep;
    if (sep)
        return SortedByTextKeys(store, kind);

    const std::vector<std::uint32_t> pathRanks = byPath ? FolderRanks(store, true) : std::vector<std::uint32_t>();
    const tRecordSrc src{store.records().data(), store.text().get()};
    std::vector<tItem> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        const tRowRecord &r = store.rec(qsizetype(i));
        sep = sep || (r.Flags & rfSepName);
        std::uint64_t num = 0;
        switch (kind) {
        case skByPath: num = pathRanks[r.Folder]; break;
        case skByTime: num = r.Time; break;
        case skUnsorted: num = OrderKeyNumber(r.Order); break;
        case skByName:
        case skByExt: break;
        default: num = r.Size; break;
        }
        const tSrc s = src[std::uint32_t(i)];
        items[i] = tItem{FirstChunk(sh, s, num), std::uint32_t(i), KeyLength(sh, s)};
    }
    if (sep)
        return SortedByTextKeys(store, kind);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ties;
    tSorter<tRecordSrc> sorter{sh, src, {}, full.Rank ? &ties : nullptr, items.data()};
    sorter.sort(items.data(), count, 0);
    if (!ties.empty()) {
        // Between rows that tie the folder's rank decides, then the
        // present order.
        const std::vector<std::uint32_t> ranks = FolderRanks(store, false);
        for (const auto &[b, e] : ties) {
            for (std::uint32_t k = b; k < e; ++k)
                items[k].Key = (std::uint64_t(ranks[store.rec(items[k].Row).Folder]) << 32) | items[k].Row;
            std::sort(items.begin() + b, items.begin() + e, [](const tItem &x, const tItem &y) { return x.Key < y.Key; });
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        order[i] = items[i].Row;
    return order;
}

int SortKindFromMenuTag(int tag, int current)
{
    switch (tag) {
    case 1: return skByName;
    case 2: return skByPath;
    case 3: return skByExt;
    case 4: return skByTime;
    case 5: return skBySize;
    case 6: return skUnsorted;
    default: return current;
    }
}

QString SortColumnCaption(int column, int SortKind, const QString &text)
{
    return (SortKind == column ? QStringLiteral("\u2191 ") : QStringLiteral("   ")) + text;
}

std::vector<std::uint32_t> SortedNames(const std::vector<tNameKey> &names)
{
    const std::size_t count = names.size();
    std::vector<tSrc> src(count);
    std::vector<tItem> items(count);
    const tShape sh{0, false, false}; // "name SEP"
    for (std::size_t i = 0; i < count; ++i) {
        src[i] = tSrc{names[i].Name, std::uint16_t(names[i].Len), std::uint16_t(names[i].Len)};
        items[i] = tItem{FirstChunk(sh, src[i], 0), std::uint32_t(i), KeyLength(sh, src[i])};
    }
    const tArraySrc texts{src};
    tSorter<tArraySrc> sorter{sh, texts, {}};
    sorter.sort(items.data(), count, 0);
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = items[i].Row;
    return order;
}

int CompareNameKeys(const tNameKey &a, const tNameKey &b)
{
    return CompareTextKeys(QStringView(a.Name, qsizetype(a.Len)), QStringView(b.Name, qsizetype(b.Len)));
}

bool NameOrderFolderRanks(const tRowStore &store, std::vector<std::uint32_t> &ranks)
{
    for (std::uint32_t f = 0; f < store.folderCount(); ++f)
        if (store.folder(f).Sep)
            return false;
    for (const tRowRecord &r : store.records())
        if (r.Flags & rfSepName)
            return false;
    ranks = FolderRanks(store, false);
    return true;
}
