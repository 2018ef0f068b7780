// Sorting 100,000 rows by each of the six orders through the list model with a
// view attached, side by side with a plain std::sort of the same rows'
// precomputed keys; and a find of a text absent from every name and folder,
// against one such sort. Targets: model sort <= 3x the plain sort; the find
// under a tenth of one sort.
#include "BenchRows.h"
#include "core/collect/FileListModel.h"
#include "core/collect/ListFind.h"
#include "core/collect/Sorting.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
static double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = 100000;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::vector<FileRow> original = MakeBenchRows(count);

    FileListModel model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->hide();
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();

    const struct { int kind; const char *name; } orders[] = {
        {0, "name"}, {1, "folder"}, {2, "time"}, {3, "loading order"}, {4, "extension"}, {-1, "size"}};
    double nameSort = 0;
    for (const auto &o : orders) {
        double best = 1e18, bestPlain = 1e18;
        for (int r = 0; r < runs; ++r) {
            // Through the model, from the loading order each time, view attached.
            model.clear();
            model.appendRows(std::vector<FileRow>(original));
            QApplication::processEvents();
            const auto t0 = Clock::now();
            view.setUpdatesEnabled(false);
            model.sortBy(o.kind);
            view.setUpdatesEnabled(true);
            QApplication::processEvents();
            const auto t1 = Clock::now();
            best = std::min(best, Ms(t0, t1));

            // The plain sort of keys computed beforehand.
            std::vector<QString> keys;
            keys.reserve(original.size());
            for (const FileRow &row : original)
                keys.push_back(SortKey(row, o.kind));
            const auto p0 = Clock::now();
            std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return CompareSortKeys(a, b) < 0; });
            const auto p1 = Clock::now();
            bestPlain = std::min(bestPlain, Ms(p0, p1));
        }
        if (o.kind == 0)
            nameSort = best;
        std::printf("sort by %-13s: model+view %7.1f ms, std::sort of keys %7.1f ms, ratio %.2f (target <= 3)\n",
                    o.name, best, bestPlain, best / bestPlain);
    }

    double bestFind = 1e18;
    for (int r = 0; r < runs; ++r) {
        tListFinder finder;
        finder.StartFind(1);
        const auto f0 = Clock::now();
        const int found = finder.FindNext(model.findText(), QStringLiteral("zq#absent#qz"), true, false);
        const auto f1 = Clock::now();
        if (found != -1)
            std::printf("unexpected match\n");
        bestFind = std::min(bestFind, Ms(f0, f1));
    }
    std::printf("find absent text in names and folders: %.2f ms, %.3f of the name sort (target < 0.1)\n", bestFind,
                bestFind / nameSort);
    return 0;
}
