// Sorting and finding in the list's rows alone, as the list keeps them (no
// model, no view):
// - a sort in each of the six orders (the new order and the rows put in it)
//   beside a plain std::sort of the same rows' keys, built and case-folded
//   before the clock starts (the least work any key sort can do: no key
//   building, no folding, no moving of rows);
// - a find of a text that is in no row (names and folders), ignore case and
//   match case, beside one sort of the rows by name: it is to take under a
//   tenth of it.
// Usage: bench_sort_find [--rounds N] [rows]   (defaults 5 and 100000)
#include "BenchRows.h"
#include "core/collect/FileListModel.h"
#include "core/collect/ListFind.h"
#include "core/collect/RowStore.h"

#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const int rounds = bench::Rounds(argc, argv, 5);
    const int count = int(std::max(1LL, bench::Numbers(argc, argv, {100000}).front()));
    const std::vector<FileRow> rows = MakeBenchRows(count);
    const std::string n = std::to_string(count) + " rows";
    tRowStore store;
    store.append(rows);

    auto sortRows = [&](int kind) {
        tListChange sorted;
        const double s = bench::Time([&] { sorted = SortChange(store, kind); });
        if (sorted.Rows.size() != store.size())
            std::printf("the sort lost rows: bad test\n");
        return s;
    };
    RunSortCases(rows, "sort of the list's rows by ", "", rounds, sortRows);

    const QString absent = QStringLiteral("qzxw-not-here");
    for (bool matchCase : {false, true}) {
        tListFinder finder;
        finder.StartFind(1); // names and folders
        bench::tCase c;
        c.name = "find an absent text in names and folders, " + std::string(matchCase ? "match" : "ignore") + " case, " + n;
        c.peerName = "a sort of the same rows by name";
        c.target = 0.1;
        c.program = [&, matchCase] {
            int found = -1;
            const double s = bench::Time([&] { found = finder.FindNext(store, absent, true, matchCase); });
            if (found != -1)
                std::printf("the absent text was found in row %d: bad test data\n", found);
            return s;
        };
        c.peer = [&] { return sortRows(skByName); };
        bench::Run(c, rounds);
    }
    bench::Tally().print();
    return 0;
}
