#include "core/collect/Duplicates.h"

#include <QSet>

tDuplicateInfo MarkDuplicates(std::vector<FileRow> &rows, std::vector<qsizetype> *changed)
{
    QSet<QString> seen;
    seen.reserve(qsizetype(rows.size()));
    tDuplicateInfo info;
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        FileRow &r = rows[size_t(i)];
        QString folded = r.Caption.toCaseFolded();
        const int mark = seen.contains(folded) ? DuplicateMark : -1;
        if (mark == -1)
            seen.insert(std::move(folded));
        if (r.StateIndex != mark && changed)
            changed->push_back(i);
        r.StateIndex = mark;
        if (mark != -1) {
            // Right after a load the list is in name order, so the row before
            // the first marked one holds the same name: that is the one to show.
            if (info.FirstDuplicateIndex == -1)
                info.FirstDuplicateIndex = i - 1;
            ++info.DuplicateCount;
        }
    }
    info.HasDuplicates = info.DuplicateCount > 0;
    return info;
}

std::vector<std::pair<int, int>> DuplicateRanges(const std::vector<FileRow> &rows)
{
    std::vector<std::pair<int, int>> ranges;
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        if (rows[size_t(i)].StateIndex == -1)
            continue;
        int j = i;
        while (j + 1 < n && rows[size_t(j + 1)].StateIndex != -1)
            ++j;
        ranges.emplace_back(i, j);
        i = j;
    }
    return ranges;
}
