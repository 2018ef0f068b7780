#include "core/collect/Duplicates.h"

#include "core/collect/RowStore.h"

#include <algorithm>

namespace {

// Rows by the hash of their folded name, open addressing: the first row of
// each name added so far.
class tNameTable {
public:
    tNameTable(const std::vector<tRowRecord> &rows, const tTextStore &text) : m_rows(rows), m_text(text)
    {
        std::size_t cap = 16;
        while (cap < 2 * rows.size())
            cap *= 2;
        m_slots.assign(cap, 0);
        m_mask = cap - 1;
    }
    // The row added with the same name as r, or -1.
    qsizetype find(const tRowRecord &r) const
    {
        for (std::size_t s = r.NameHash & m_mask;; s = (s + 1) & m_mask) {
            const std::uint32_t have = m_slots[s];
            if (have == 0)
                return -1;
            if (same(m_rows[have - 1], r))
                return have - 1;
        }
    }
    // The row added with the same name as the row, or -1 after adding it.
    qsizetype firstOrAdd(std::uint32_t row)
    {
        const tRowRecord &r = m_rows[row];
        for (std::size_t s = r.NameHash & m_mask;; s = (s + 1) & m_mask) {
            const std::uint32_t have = m_slots[s];
            if (have == 0) {
                m_slots[s] = row + 1;
                return -1;
            }
            if (same(m_rows[have - 1], r))
                return have - 1;
        }
    }

private:
    bool same(const tRowRecord &a, const tRowRecord &b) const
    {
        return a.NameHash == b.NameHash
               && FoldedNamesEqual(m_text.view(a.NameAt, a.NameLen), m_text.view(b.NameAt, b.NameLen));
    }
    const std::vector<tRowRecord> &m_rows;
    const tTextStore &m_text;
    std::vector<std::uint32_t> m_slots; // row + 1, 0 empty
    std::size_t m_mask = 0;
};

} // namespace

tDuplicateInfo CountDuplicates(const std::vector<tRowRecord> &rows)
{
    tDuplicateInfo info;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Mark)
            continue;
        // Right after a load the list is in name order, so the row before
        // the first marked one holds the same name: that is the one to show.
        if (info.FirstDuplicateIndex == -1)
            info.FirstDuplicateIndex = qsizetype(i) - 1;
        ++info.DuplicateCount;
    }
    info.HasDuplicates = info.DuplicateCount > 0;
    return info;
}

tDuplicateInfo MarkDuplicates(std::vector<tRowRecord> &rows, const tTextStore &text)
{
    tNameTable seen(rows, text);
    for (std::uint32_t i = 0; i < rows.size(); ++i)
        rows[i].Mark = seen.firstOrAdd(i) >= 0;
    return CountDuplicates(rows);
}

std::vector<tRowRecord> RowsWithout(const std::vector<tRowRecord> &rows, const std::vector<std::pair<int, int>> &removed,
                                    const tTextStore &text, bool marksRight, tDuplicateInfo &info)
{
    std::vector<tRowRecord> kept;
    std::vector<tRowRecord> lostFirsts; // unmarked rows that leave: their group needs a new first row
    std::size_t gone = 0;
    for (const auto &[a, b] : removed)
        gone += std::size_t(b - a + 1);
    kept.reserve(rows.size() - std::min(gone, rows.size()));
    std::size_t at = 0;
    for (const auto &[a, b] : removed) {
        kept.insert(kept.end(), rows.begin() + qsizetype(at), rows.begin() + a);
        for (int i = a; i <= b; ++i)
            if (!rows[std::size_t(i)].Mark)
                lostFirsts.push_back(rows[std::size_t(i)]);
        at = std::size_t(b) + 1;
    }
    kept.insert(kept.end(), rows.begin() + qsizetype(at), rows.end());

    if (!marksRight) {
        info = MarkDuplicates(kept, text);
        return kept;
    }
    if (!lostFirsts.empty()) {
        // The groups that lost their first row; the first marked row of each
        // in list order becomes unmarked.
        tNameTable lost(lostFirsts, text);
        for (std::uint32_t i = 0; i < lostFirsts.size(); ++i)
            lost.firstOrAdd(i);
        std::vector<char> settled(lostFirsts.size(), 0);
        std::size_t open = lostFirsts.size();
        for (std::size_t i = 0; i < kept.size() && open > 0; ++i) {
            tRowRecord &r = kept[i];
            if (!r.Mark)
                continue;
            const qsizetype group = lost.find(r);
            if (group < 0 || settled[std::size_t(group)])
                continue;
            settled[std::size_t(group)] = 1;
            --open;
            r.Mark = 0;
        }
    }
    info = CountDuplicates(kept);
    return kept;
}

tDuplicateInfo MarkDuplicates(std::vector<FileRow> &rows, std::vector<qsizetype> *changed)
{
    tRowStore store;
    store.append(rows);
    const tDuplicateInfo info = MarkDuplicates(store.mutableRecords(), *store.text());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int mark = tRowStore::StateIndexOf(store.rec(qsizetype(i)));
        if (rows[i].StateIndex != mark && changed)
            changed->push_back(qsizetype(i));
        rows[i].StateIndex = mark;
    }
    return info;
}

template <class Rows, class Marked>
static std::vector<std::pair<int, int>> Ranges(const Rows &rows, Marked marked)
{
    std::vector<std::pair<int, int>> ranges;
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        if (!marked(rows[std::size_t(i)]))
            continue;
        int j = i;
        while (j + 1 < n && marked(rows[std::size_t(j + 1)]))
            ++j;
        ranges.emplace_back(i, j);
        i = j;
    }
    return ranges;
}

std::vector<std::pair<int, int>> DuplicateRanges(const std::vector<FileRow> &rows)
{
    return Ranges(rows, [](const FileRow &r) { return r.StateIndex != -1; });
}

std::vector<std::pair<int, int>> DuplicateRanges(const std::vector<tRowRecord> &rows)
{
    return Ranges(rows, [](const tRowRecord &r) { return r.Mark != 0; });
}
