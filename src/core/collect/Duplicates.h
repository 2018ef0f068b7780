#pragma once
// Duplicate names: a row is marked when an earlier row in list order has the
// same name, case-folded as the user's locale folds letters (Latin and
// Cyrillic alike); the folder plays no part.
#include "core/collect/FileRow.h"
#include <utility>
#include <vector>

class tRowStore;
class tTextStore;
struct tRowRecord;

struct tDuplicateInfo {
    unsigned DuplicateCount = 0;
    qsizetype FirstDuplicateIndex = -1; // the row before the first marked row, or -1
    bool HasDuplicates = false;
};

// Marks the rows and returns the counters and, through changed, the indexes
// whose mark was switched.
tDuplicateInfo MarkDuplicates(std::vector<FileRow> &rows, std::vector<qsizetype> *changed = nullptr);

// The same over the list's records (names in the text store).
tDuplicateInfo MarkDuplicates(std::vector<tRowRecord> &rows, const tTextStore &text);

// The rows left when the rows at `removed` (ascending, distinct indexes)
// leave the list. With marksRight (the marks were made in the present
// order) only the groups whose unmarked first row left are looked at again:
// their next row, if any, loses its mark; otherwise every mark is made anew.
std::vector<tRowRecord> RowsWithout(const std::vector<tRowRecord> &rows, const std::vector<std::pair<int, int>> &removed,
                                    const tTextStore &text, bool marksRight, tDuplicateInfo &info);

// The counters of marks already made.
tDuplicateInfo CountDuplicates(const std::vector<tRowRecord> &rows);

// The runs of marked rows, each as its first and last row index, in list
// order (what "Select duplicates" selects).
std::vector<std::pair<int, int>> DuplicateRanges(const std::vector<FileRow> &rows);
std::vector<std::pair<int, int>> DuplicateRanges(const std::vector<tRowRecord> &rows);
