// Adding a folder tree of 100,000 files in 1,000 folders, side by side with
// the least a program must do to learn the same: a bare nftw walk that
// stats every entry (nftw's own lstat, physical walk) and asks statvfs once
// per device. Rounds are interleaved (peer, walk, whole add, in turns) after
// one warm-up round, and each figure is printed as the median with its
// min-max over the rounds.
//
//   walk:  the program's folder walk (GatherFiles), the part that differs
//          between Add folder and the dialog. Target: at most 1.3 x the peer.
//   add:   the whole add as the window makes it: the walk and everything
//          the list does with the files (rows with size on disk, time and
//          icon, the model, name order, duplicate marks). Target: at most
//          1.3 x the peer.
//
//   build/bench/bench_add_folder [folders] [files per folder] [rounds]
#include "core/collect/FileListModel.h"
#include "core/collect/FileLoader.h"
#include "core/collect/FileRowBuilder.h"
#include "core/collect/FolderWalk.h"

#include "BenchStats.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// What the peer learns: the files and their size on disk, from each
// device's allocation unit.
struct PeerResult {
    long long files = 0;
    unsigned long long onDisk = 0;
    std::map<dev_t, unsigned long long> units;
};
PeerResult *g_peer = nullptr;
QByteArray g_root;

int PeerVisit(const char *path, const struct stat *st, int type, FTW *)
{
    if (type != FTW_F || !S_ISREG(st->st_mode))
        return 0;
    ++g_peer->files;
    auto unit = g_peer->units.find(st->st_dev);
    if (unit == g_peer->units.end()) {
        struct statvfs vfs;
        unit = g_peer->units.emplace(st->st_dev, ::statvfs(path, &vfs) == 0 && vfs.f_frsize ? vfs.f_frsize : 1).first;
    }
    g_peer->onDisk += (st->st_size + unit->second - 1) / unit->second * unit->second;
    return 0;
}

long long Peer()
{
    PeerResult r;
    g_peer = &r;
    ::nftw(g_root.constData(), PeerVisit, 64, FTW_PHYS);
    return r.files;
}

long long Walk()
{
    return GatherFiles({g_root}, {}).Files.size();
}

long long Add()
{
    // As the window adds a folder: the loader searches it, looks at every
    // file once, puts the list in order and marks the duplicates.
    FileListModel model;
    tFileLoader loader(model.store(), tIconTable(), {g_root}, {});
    loader.start({}, {});
    loader.wait();
    model.takeLoad(loader.result());
    return model.rowCount();
}

struct Series {
    const char *name;
    long long (*run)();
    std::vector<double> times;
    long long count = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintRatio(const Series &s, const Series &peer, double target)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < s.times.size(); ++i)
        ratios.push_back(s.times[i] / peer.times[i]);
    const double median = Median(ratios);
    ++(median <= target ? bench::Tally().met : bench::Tally().missed);
    std::printf("%-6s median %.3f s   ratio to nftw: median %.2f (min %.2f, max %.2f)   target <= %.2f%s\n", s.name,
                Median(s.times), median, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), target, median <= target ? "" : "  MISSED");
}

int RemoveEntry(const char *path, const struct stat *, int, FTW *)
{
    ::remove(path);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int folders = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int perFolder = argc > 2 ? std::atoi(argv[2]) : 100;
    const int rounds = std::max(3, argc > 3 ? std::atoi(argv[3]) : 5);

    // A fresh tree: ten top folders of a hundred subfolders each, names
    // shaped like a photo collection, every seventh file with content.
    const QByteArray base = QFile::encodeName(QDir::tempPath()) + "/kovrin-bench-add-XXXXXX";
    QByteArray rootBuf = base;
    if (!::mkdtemp(rootBuf.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    g_root = rootBuf;
    std::printf("preparing %d files in %d folders under %s ...\n", folders * perFolder, folders, g_root.constData());
    for (int d = 0; d < folders; ++d) {
        const QByteArray dir = g_root + "/trip-" + QByteArray::number(d / 100) + "/day-" + QByteArray::number(d);
        QDir().mkpath(QFile::decodeName(dir));
        for (int f = 0; f < perFolder; ++f) {
            const QByteArray p = dir + "/IMG_" + QByteArray::number(d * perFolder + f) + (f % 4 ? ".jpg" : ".png");
            const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                if (f % 7 == 0)
                    (void)::write(fd, "data", 4);
                ::close(fd);
            }
        }
    }

    Series peer{"nftw", &Peer, {}}, walk{"walk", &Walk, {}}, add{"add", &Add, {}};
    Series *order[] = {&peer, &walk, &add};
    for (int round = 0; round <= rounds; ++round) { // round 0 warms the caches
        for (int i = 0; i < 3; ++i) {
            Series *s = order[(i + round) % 3]; // each goes first in turn
            const auto t0 = Clock::now();
            s->count = s->run();
            const auto t1 = Clock::now();
            if (round > 0)
                s->times.push_back(Seconds(t0, t1));
        }
    }
    // Each round's three runs are matched up, so the ratios are of neighbours.
    std::printf("files found: nftw %lld, walk %lld, add %lld; %d rounds\n", peer.count, walk.count, add.count, rounds);
    std::printf("%-6s median %.3f s\n", peer.name, Median(peer.times));
    PrintRatio(walk, peer, 1.3);
    PrintRatio(add, peer, 1.3);
    bench::Tally().print();

    ::nftw(g_root.constData(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS);
    return walk.count == peer.count && add.count == peer.count ? 0 : 1;
}
