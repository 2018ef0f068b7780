// Sorting the rows in each of the six orders through the list model with a
// view attached, as the window sorts them (updates held off, the view laid
// out again afterwards), beside a plain std::sort of the same rows' keys built
// and case-folded before the clock starts; and a find of a text absent from
// every name and folder through the model's packed texts, beside one sort by
// name through the model (target: under a tenth of it).
// Usage: bench_model_sort [--rounds N] [rows...]   (defaults 3, 100000 1000000)
#include "BenchRows.h"
#include "core/collect/FileListModel.h"
#include "core/collect/ListFind.h"
#include "core/collect/Sorting.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = bench::Rounds(argc, argv, 3);
    for (const long long count : bench::Numbers(argc, argv, {100000, 1000000})) {
        const std::vector<FileRow> original = MakeBenchRows(int(count));
        const std::string n = std::to_string(count) + " rows";
        FileListModel model;
        QTableView view;
        view.setModel(&model);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->hide();
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();

        // The model refilled in loading order (not timed), then sorted.
        auto sortModel = [&](int kind) {
            model.clear();
            model.appendRows(std::vector<FileRow>(original));
            QApplication::processEvents();
            return bench::Time([&] {
                view.setUpdatesEnabled(false);
                model.sortBy(kind);
                view.setUpdatesEnabled(true);
                QApplication::processEvents();
            });
        };
        RunSortCases(original, "sort by ", " through the model with a view", rounds, sortModel);

        bench::tCase c;
        c.name = "find an absent text in names and folders through the model, " + n;
        c.peerName = "a sort by name through the model";
        c.target = 0.1;
        c.program = [&] {
            tListFinder finder;
            finder.StartFind(1);
            int found = -1;
            const double s = bench::Time(
                [&] { found = finder.FindNext(model.store(), QStringLiteral("zq#absent#qz"), true, false); });
            if (found != -1)
                std::printf("the absent text was found in row %d\n", found);
            return s;
        };
        c.peer = [&] { return sortModel(skByName); };
        sortModel(skByName); // the model holds rows for the first find
        bench::Run(c, rounds);
    }
    bench::Tally().print();
    return 0;
}
