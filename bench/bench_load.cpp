// Loading chosen files into the list model (rows built, sorted by name,
// duplicates marked) beside the least any loader must ask the system: one
// stat per file and one statvfs per device. Warm, and cold (the system's
// caches emptied before every run of either side). Memory per row is the
// growth of a fresh process's resident size over the load, with the model
// still held.
// Usage: bench_load [--rounds N] [files...]   (defaults 3, 100000 1000000)
#include "BenchFiles.h"
#include "BenchStats.h"
#include "core/collect/FileListModel.h"
#include "core/collect/FileLoader.h"
#include "core/collect/FileRowBuilder.h"
#include "core/collect/Sorting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The program's load as the window runs it: the loader's worker looks at
// every path, puts the whole list in name order and marks the duplicates,
// and the list takes it in one step. The model is handed back so that its
// freeing stays out of the clock.
double Load(const QList<QByteArray> &paths, std::unique_ptr<FileListModel> *keep)
{
    auto model = std::make_unique<FileListModel>();
    const double s = bench::Time([&] {
        tFileLoader loader(model->store(), tIconTable(), paths, {});
        loader.start({}, {});
        loader.wait();
        model->takeLoad(loader.result());
    });
    *keep = std::move(model);
    return s;
}

double Bare(const std::vector<QByteArray> &paths)
{
    unsigned long long sink = 0;
    const double s = bench::Time([&] {
        std::vector<dev_t> devices;
        for (const QByteArray &p : paths) {
            struct stat st;
            if (::stat(p.constData(), &st) != 0)
                continue;
            sink += quint64(st.st_blocks);
            if (std::find(devices.begin(), devices.end(), st.st_dev) == devices.end()) {
                devices.push_back(st.st_dev);
                struct statvfs vfs;
                if (::statvfs(p.constData(), &vfs) == 0)
                    sink += vfs.f_frsize;
            }
        }
    });
    if (sink == 42)
        std::puts("");
    return s;
}

// In a fresh process: the resident growth per row over one load.
int MeasureMemory(const QByteArray &root, int files)
{
    const std::vector<QByteArray> made = BenchFilePaths(root, files, false);
    const QList<QByteArray> paths(made.begin(), made.end());
    const long long before = bench::ResidentBytes();
    std::unique_ptr<FileListModel> model;
    Load(paths, &model);
    const long long after = bench::ResidentBytes();
    std::printf("%.1f\n", double(after - before) / double(model->rowCount()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--memory") == 0)
        return MeasureMemory(argv[2], std::atoi(argv[3]));
    const int rounds = bench::Rounds(argc, argv, 3);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kovrin-bench-load-XXXXXX"));
    for (const long long count : bench::Numbers(argc, argv, {100000, 1000000})) {
        const int files = int(std::max(1LL, count));
        const QByteArray root = QFile::encodeName(dir.path()) + "/n" + QByteArray::number(files);
        std::printf("preparing %d files under %s ...\n", files, root.constData());
        std::fflush(stdout);
        const std::vector<QByteArray> paths = BenchFilePaths(root, files, true);
        const QList<QByteArray> chosen(paths.begin(), paths.end());
        const std::string n = std::to_string(files) + " files";

        std::string out;
        bench::RunProcess({bench::SelfPath(), "--memory", root.toStdString(), std::to_string(files)}, {}, &out);
        const double perRow = std::atof(out.c_str());
        std::printf("memory per row at %d rows: %.0f bytes (resident size of a fresh process, before and after "
                    "the load), target <= 250%s\n",
                    files, perRow, perRow <= 250 ? "" : "  MISSED");
        ++(perRow <= 250 ? bench::Tally().met : bench::Tally().missed);

        for (bool cold : {false, true}) {
            std::unique_ptr<FileListModel> model;
            bench::tCase c;
            c.name = "load " + n + " into the list, sorted by name, duplicates marked, " + (cold ? "cold" : "warm");
            c.peerName = "stat per file + statvfs once per device";
            c.target = 1.3;
            c.cold = cold;
            c.program = [&] {
                const double s = Load(chosen, &model);
                model.reset();
                return s;
            };
            c.peer = [&] { return Bare(paths); };
            if (!cold)
                c.program(); // fills the caches
            bench::Run(c, rounds);
        }
    }
    bench::Tally().print();
    return 0;
}
