// The main window never freezes: the real window (offscreen) with a timer
// on its thread that ticks every millisecond; the longest gap between two
// ticks is the longest the window could not answer. Measured while loading
// many files, while copying many files with the real job, and during
// Select all, Select duplicates, Invert, Delete and a sort of a long list,
// while the copy is undone, and while the files are moved and moved back.
// Each case runs once per round (the list loaded anew each round); the
// median of the rounds' longest gaps is held to 50 ms. The window's
// resident size per row after the load is printed beside it.
// Usage: bench_stall [--rounds N] [rows copied]   (defaults 3, 1000000 100000)
#include "BenchFiles.h"
#include "BenchStats.h"
#include "core/app/Settings.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/util/FileDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <map>
#include <string>

namespace {

constexpr double TargetMs = 50;

// KOVRIN_BENCH_GAPS=1: every gap over 25 ms goes to standard error with the
// moment it ended on the monotonic clock, to be laid beside a recording of
// the scheduler (perf record -k CLOCK_MONOTONIC) and show who held the window.
const bool ReportGaps = qEnvironmentVariableIsSet("KOVRIN_BENCH_GAPS");

void ReportGap(qint64 ns)
{
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "gap %.3f ms ending at %lld.%06ld\n", double(ns) / 1e6, (long long)ts.tv_sec, ts.tv_nsec / 1000);
}

// Ticks on the window's thread and keeps the longest gap since begin().
class tStallMeter {
public:
    tStallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last);
            if (now - m_last > 25'000'000 && ReportGaps)
                ReportGap(now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_tick.start(1);
    }
    void begin()
    {
        m_last = m_clock.nsecsElapsed();
        m_worst = 0;
    }
    double worstMs() const { return std::max(m_worst, m_clock.nsecsElapsed() - m_last) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_worst = 0;
};

// Runs the action from the window's event loop, as a click would, and lets
// the loop go on a moment after it so that the repaint it causes counts.
double Measure(tStallMeter &meter, const std::function<void()> &action)
{
    QEventLoop loop;
    double worst = 0;
    QTimer::singleShot(0, [&] {
        meter.begin();
        action();
        QTimer::singleShot(200, [&] {
            worst = meter.worstMs();
            loop.quit();
        });
    });
    loop.exec();
    return worst;
}

class tBenchDialogs : public tFileDialogs {
public:
    QString target;
    QList<QByteArray> chooseSourceFiles(QWidget *, const tOpenDialogTexts &) override { return {}; }
    bool chooseFolder(QWidget *, const QString &, QString &folder) override
    {
        folder = target;
        return !target.isEmpty();
    }
};

int g_messages = 0;
bool CountMsg(const QString &, tMsgKind)
{
    ++g_messages;
    return false;
}

std::map<std::string, std::vector<double>> g_stalls;
std::vector<std::string> g_order;

void Record(const std::string &name, double ms)
{
    if (!g_stalls.count(name))
        g_order.push_back(name);
    g_stalls[name].push_back(ms);
}

int RowCount(const TfrmKovrin &w) { return w.model()->rowCount(); }

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = bench::Rounds(argc, argv, 3);
    const std::vector<long long> numbers = bench::Numbers(argc, argv, {1000000, 100000});
    const int rows = int(numbers[0]);
    const int copied = int(numbers.size() > 1 ? numbers[1] : 100000);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kovrin-bench-stall-XXXXXX"));
    const QByteArray root = QFile::encodeName(dir.path());
    SetProgramFilePathForTest(dir.path() + QStringLiteral("/kovrin-files"));
    LoadSettings();
    Show = false; // no result window after a copy
    tBenchDialogs dialogs;
    SetFileDialogs(&dialogs);
    SetMsgHook(&CountMsg);

    std::printf("preparing %d files (and %d to copy) under %s ...\n", rows, copied, root.constData());
    std::fflush(stdout);
    const std::vector<QByteArray> made = BenchFilePaths(root + "/list", rows, true);
    const QList<QByteArray> listPaths(made.begin(), made.end());
    const std::vector<QByteArray> madeToCopy = BenchFilePaths(root + "/copy", copied, true);
    const QList<QByteArray> copyPaths(madeToCopy.begin(), madeToCopy.end());

    tStallMeter meter;
    double perRow = 0;
    for (int r = 0; r < rounds; ++r) {
        {
            // Load, Select all, Delete every row (one range).
            TfrmKovrin w;
            w.show();
            QApplication::processEvents();
            const long long before = bench::ResidentBytes();
            Record("loading " + std::to_string(rows) + " files", Measure(meter, [&] { w.LoadFiles(listPaths); }));
            if (r == 0)
                perRow = double(bench::ResidentBytes() - before) / std::max(1, RowCount(w));
            if (RowCount(w) != rows)
                std::printf("the list holds %d rows, not %d\n", RowCount(w), rows);
            Record("sort by folder of " + std::to_string(rows) + " rows", Measure(meter, [&] { w.ListViewColumnClick(1); }));
            Record("Select all of " + std::to_string(rows) + " rows", Measure(meter, [&] { w.SelectAllClick(); }));
            Record("Delete of " + std::to_string(rows) + " selected rows (one range)", Measure(meter, [&] { w.DeleteClick(); }));
            if (RowCount(w) != 0)
                std::printf("%d rows left after deleting every row\n", RowCount(w));
        }
        {
            // Load, Select duplicates (many ranges), Invert, Delete the
            // rows that are no duplicates (many ranges).
            TfrmKovrin w;
            w.show();
            QApplication::processEvents();
            Record("loading " + std::to_string(rows) + " files", Measure(meter, [&] { w.LoadFiles(listPaths); }));
            Record("Select duplicates of " + std::to_string(rows) + " rows", Measure(meter, [&] { w.DuplicateClick(); }));
            const qsizetype ranges = w.ListView->selectionModel()->selection().size();
            Record("Invert of " + std::to_string(rows) + " rows (" + std::to_string(ranges) + " ranges)",
                   Measure(meter, [&] { w.mnReverseClick(); }));
            const int left = w.model()->duplicates().DuplicateCount;
            Record("Delete of the selected rows (" + std::to_string(ranges + 1) + " ranges)",
                   Measure(meter, [&] { w.DeleteClick(); }));
            if (RowCount(w) != left)
                std::printf("%d rows left after deleting all but the duplicates, not %d\n", RowCount(w), left);
        }
        {
            // Copy with the real job into a fresh folder.
            TfrmKovrin w;
            w.show();
            QApplication::processEvents();
            w.LoadFiles(copyPaths);
            dialogs.target = dir.path() + QStringLiteral("/target-") + QString::number(r);
            QDir().mkpath(dialogs.target);
            w.TargetClick();
            Record("copying " + std::to_string(copied) + " files", Measure(meter, [&] { w.CopyMoveClick(0); }));
            if (!w.edTarget->text().isEmpty())
                std::printf("the copy did not finish\n");
            // The undo removes every copy again.
            Record("undoing the copy of " + std::to_string(copied) + " files", Measure(meter, [&] { w.mnUndoClick(); }));
            if (const qsizetype left = QDir(dialogs.target).entryList(QDir::Files | QDir::Hidden).size())
                std::printf("%lld copies left after the undo\n", (long long)left);
            // The same files moved within the file system, and moved back
            // by the undo, ready for the next round.
            dialogs.target = dir.path() + QStringLiteral("/moved-") + QString::number(r);
            QDir().mkpath(dialogs.target);
            w.TargetClick();
            Record("moving " + std::to_string(copied) + " files", Measure(meter, [&] { w.CopyMoveClick(jtMove); }));
            Record("undoing the move of " + std::to_string(copied) + " files", Measure(meter, [&] { w.mnUndoClick(); }));
            const auto back = std::count_if(copyPaths.begin(), copyPaths.end(),
                                            [](const QByteArray &p) { return QFile::exists(QFile::decodeName(p)); });
            if (RowCount(w) != copied || back != copied)
                std::printf("after the move was undone: %d rows and %d files back, not %d\n", RowCount(w), int(back), copied);
        }
    }

    for (const std::string &name : g_order) {
        const std::vector<double> &v = g_stalls[name];
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        const double median = bench::Median(v);
        std::printf("longest stall of the window, %s: median %.1f ms (min %.1f, max %.1f), target <= %.0f ms [%zu rounds]%s\n",
                    name.c_str(), median, *lo, *hi, TargetMs, v.size(), median <= TargetMs ? "" : "  MISSED");
        ++(median <= TargetMs ? bench::Tally().met : bench::Tally().missed);
    }
    std::printf("the window's resident size per row after loading %d files: %.0f bytes (model, view and selection)\n",
                rows, perRow);
    bench::Tally().print();
    SetMsgHook(nullptr);
    SetFileDialogs(nullptr);
    return 0;
}
