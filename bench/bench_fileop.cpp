// Runs the copy/move engine without a window, for scripts/bench_fileop.sh:
//   bench_fileop copy|move <target> <list file: source paths separated by NUL>
// Prints the seconds the job took, including the final sync of the target.
#include "fileops/FileOperation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s copy|move <target> <nul-separated list>\n", argv[0]);
        return 2;
    }
    tFileOpRequest req;
    req.Operation = std::strcmp(argv[1], "move") == 0 ? tFileOpKind::Move : tFileOpKind::Copy;
    req.Target = argv[2];
    std::ifstream in(argv[3], std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t pos = 0; pos < list.size();) {
        size_t end = list.find('\0', pos);
        if (end == std::string::npos)
            end = list.size();
        if (end > pos)
            req.Sources.emplace_back(list.data() + pos, qsizetype(end - pos));
        pos = end + 1;
    }
    if (const char *t = std::getenv("KOVRIN_COPY_THREADS")) // for comparing worker counts by hand
        req.Threads = std::atoi(t);
    const auto t0 = std::chrono::steady_clock::now();
    FileOperationJob job(req);
    const tFileOpResult r = job.run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int done = r.count(tFileOpStatus::Done);
    std::printf("%.3f\n", s);
    if (done != int(req.Sources.size())) {
        std::fprintf(stderr, "%d of %zu files done\n", done, req.Sources.size());
        return 1;
    }
    return 0;
}
