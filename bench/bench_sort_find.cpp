// Sorting and finding in a list of 100,000 rows, timed side by side in one run.
//
// Targets:
//   - SortFileRows in each of the six orders takes at most 3x a plain std::sort
//     of the same rows' keys built beforehand (the least work any key sort can
//     do: no key building, no moving of rows);
//   - a find of a text that is in no row (names and folders) takes under a
//     tenth of one sort by name.
// Each figure is the best of several runs (argument 1, default 9), since the
// machine is shared.
#include "BenchRows.h"
#include "core/collect/ListFind.h"
#include "core/collect/Sorting.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int RowCount = 100000;

double Ms(const std::function<void()> &work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
    // The two sides of each comparison are timed in alternation, so that
    // load from other programs falls on both alike; the best run counts.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::vector<FileRow> rows = MakeBenchRows(RowCount);
    bool allMet = true;

    struct Order { int kind; const char *name; };
    const Order orders[] = {{skByName, "name"}, {skByPath, "folder"}, {skByTime, "time"},
                            {skUnsorted, "loading order"}, {skByExt, "extension"}, {skBySize, "size"}};

    const QString absent = QStringLiteral("qzxw-not-here");
    tListFinder finder;
    finder.StartFind(1); // names and folders
    int found = -1;
    double findMs = 1e300, findCaseMs = 1e300;

    std::printf("%d rows, best of %d runs\n", RowCount, runs);
    std::printf("%-14s %14s %20s %8s\n", "order", "SortFileRows", "std::sort of keys", "ratio");
    double nameSortMs = 0;
    for (const Order &o : orders) {
        std::vector<QString> baseKeys;
        baseKeys.reserve(rows.size());
        for (const FileRow &r : rows)
            baseKeys.push_back(SortKey(r, o.kind));

        double sortMs = 1e300, keysMs = 1e300;
        for (int run = 0; run < runs; ++run) {
            std::vector<FileRow> work = rows;
            sortMs = std::min(sortMs, Ms([&] { SortFileRows(work, o.kind); }));
            std::vector<QString> keys = baseKeys;
            keysMs = std::min(keysMs, Ms([&] {
                std::sort(keys.begin(), keys.end(),
                          [](const QString &a, const QString &b) { return CompareSortKeys(a, b) < 0; });
            }));
            if (o.kind == skByName) {
                findMs = std::min(findMs, Ms([&] { found = std::max(found, finder.FindNext(rows, absent, true, false)); }));
                findCaseMs = std::min(findCaseMs, Ms([&] { found = std::max(found, finder.FindNext(rows, absent, true, true)); }));
            }
        }

        const double ratio = sortMs / keysMs;
        const bool met = ratio <= 3.0;
        allMet = allMet && met;
        std::printf("%-14s %11.2f ms %17.2f ms %8.2f %s\n", o.name, sortMs, keysMs, ratio,
                    met ? "" : "(above 3x)");
        if (o.kind == skByName)
            nameSortMs = sortMs;
    }

    const double findRatio = findMs / nameSortMs;
    const bool findMet = found == -1 && findRatio < 0.1;
    allMet = allMet && findMet;
    std::printf("\nfind absent text, names and folders: %.3f ms (match case: %.3f ms)\n", findMs, findCaseMs);
    std::printf("ratio to the sort by name: %.4f %s\n", findRatio,
                found != -1 ? "(the text was found: bad test data)" : findMet ? "" : "(not under 0.1)");

    std::printf("\n%s\n", allMet ? "all targets met" : "SOME TARGETS MISSED");
    return allMet ? 0 : 1;
}
