#pragma once
#include "core/collect/FileRow.h"
#include <utility>
#include <vector>

struct tDuplicateInfo {
    unsigned DuplicateCount = 0;
    qsizetype FirstDuplicateIndex = -1; // the row before the first marked row, or -1
    bool HasDuplicates = false;
};

// Marks every row whose name (folded as the user's locale folds letters, Latin
// and Cyrillic alike) was already seen earlier in list order. Returns the
// counters and, through changed, the indexes whose mark was switched.
tDuplicateInfo MarkDuplicates(std::vector<FileRow> &rows, std::vector<qsizetype> *changed = nullptr);

// The runs of marked rows, each as its first and last row index, in list
// order (what "Select duplicates" selects).
std::vector<std::pair<int, int>> DuplicateRanges(const std::vector<FileRow> &rows);
