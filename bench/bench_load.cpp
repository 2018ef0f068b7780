// Loading 100,000 chosen files into the list model, sorted by name and
// duplicate-marked, side by side with a bare loop that only calls stat and
// statvfs on the same files. Prints both times, the ratio and the memory each
// row takes. Target: the load takes at most twice the bare loop.
#include "core/collect/FileListModel.h"
#include "core/collect/FileRowBuilder.h"
#include "core/collect/Sorting.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int folders = 100;
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kovrin-bench-load-XXXXXX"));
    std::vector<QByteArray> paths;
    paths.reserve(size_t(files));
    std::printf("preparing %d files in %d folders under %s ...\n", files, folders, qPrintable(root.path()));
    for (int d = 0; d < folders; ++d) {
        const QByteArray dir = QFile::encodeName(root.path()) + "/project-" + QByteArray::number(d) + "/src/module";
        QDir().mkpath(QFile::decodeName(dir));
        for (int i = d; i < files; i += folders) {
            // Realistic names; every 50th name repeats in another folder.
            const QByteArray name = "source_file_" + QByteArray::number(i % 50 == 0 ? i / 50 : i) + (i % 3 ? ".cpp" : ".h");
            const QByteArray p = dir + '/' + name;
            const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                if (i % 7 == 0)
                    (void)::write(fd, "data", 4);
                ::close(fd);
            }
            paths.push_back(p);
        }
    }

    for (int round = 0; round < 2; ++round) { // the first round warms the caches
        // The bare loop: what any loader must ask the system.
        const auto b0 = Clock::now();
        unsigned long long sink = 0;
        for (const QByteArray &p : paths) {
            struct stat st;
            struct statvfs vfs;
            if (::stat(p.constData(), &st) == 0)
                sink += quint64(st.st_size);
            if (::statvfs(p.constData(), &vfs) == 0)
                sink += vfs.f_frsize;
        }
        const auto b1 = Clock::now();

        // The program's load: rows, model, name order, duplicate marks.
        const size_t heapBefore = mallinfo2().uordblks;
        const auto l0 = Clock::now();
        FileListModel model;
        tRowBuilder builder;
        std::vector<FileRow> batch;
        batch.reserve(4096);
        qsizetype n = 0;
        for (const QByteArray &p : paths) {
            batch.push_back(builder.make(p, n++));
            if (batch.size() == 4096)
                model.appendRows(std::move(batch));
        }
        model.appendRows(std::move(batch));
        model.sortBy(0);
        const tDuplicateInfo dup = model.markDuplicates();
        const auto l1 = Clock::now();
        const size_t heapAfter = mallinfo2().uordblks;

        const double bare = Seconds(b0, b1), load = Seconds(l0, l1);
        if (round == 1) {
            std::printf("bare stat+statvfs loop: %.3f s\n", bare);
            std::printf("load into model (rows, sort by name, duplicates %u): %.3f s\n", dup.DuplicateCount, load);
            std::printf("ratio load/bare: %.2f (target <= 2.00)\n", load / bare);
            std::printf("memory per row: %.0f bytes\n", double(heapAfter - heapBefore) / double(model.rowCount()));
        }
        if (sink == 42)
            std::puts("");
    }
    return 0;
}
