#include "core/collect/Sorting.h"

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

// Writes the key with a-z already folded, so that the sort compares keys as
// plain code-unit strings: same order as CompareSortKeys, less work per step.
struct FoldedSink {
    char16_t *p;
    void put(QStringView v)
    {
        for (QChar c : v)
            *p++ = FoldLatin(c.unicode());
    }
    void sep() { *p++ = SortKeySep; }
};

struct KeyRef {
    const char16_t *p;
    std::uint32_t len;
    std::uint32_t row;
    std::u16string_view view() const { return {p, len}; }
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
    const std::size_t count = rows.size();
    if (count < 2)
        return;

    // All keys go into one buffer: one allocation for the whole sort, and the
    // keys of neighbouring rows stay close in memory.
    std::vector<qsizetype> lengths(count);
    qsizetype total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        LengthSink len;
        BuildKey(rows[i], SortKind, len);
        lengths[i] = len.n;
        total += len.n;
    }
    std::u16string buffer(std::size_t(total), u'\0');
    std::vector<KeyRef> keys(count);
    FoldedSink out{buffer.data()};
    for (std::size_t i = 0; i < count; ++i) {
        keys[i] = KeyRef{out.p, std::uint32_t(lengths[i]), std::uint32_t(i)};
        BuildKey(rows[i], SortKind, out);
    }

    std::stable_sort(keys.begin(), keys.end(),
                     [](const KeyRef &a, const KeyRef &b) { return a.view() < b.view(); });

    std::vector<FileRow> sorted;
    sorted.reserve(count);
    for (const KeyRef &k : keys)
        sorted.push_back(std::move(rows[k.row]));
    rows.swap(sorted);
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
