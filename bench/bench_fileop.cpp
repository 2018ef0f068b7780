// Runs the copy/move engine without a window, for scripts/bench_fileop.sh:
//   bench_fileop copy|copy-verify|move <target> <list file: source paths separated by NUL>
// Prints the seconds the job took, including the final sync of the target.
//   bench_fileop uncache <folder>
// Drops the cached pages of every file in the folder (they must be on the
// disk already), as the peer of a verified copy does before it compares.
#include "fileops/FileOperation.h"
#include "fileops/SpaceCheck.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {
int uncache(const char *folder)
{
    DIR *d = ::opendir(folder);
    if (!d)
        return 1;
    while (dirent *e = ::readdir(d)) {
        const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
    ::closedir(d);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "uncache") == 0)
        return uncache(argv[2]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s copy|copy-verify|move <target> <nul-separated list>\n", argv[0]);
        return 2;
    }
    tFileOpRequest req;
    req.Operation = std::strcmp(argv[1], "move") == 0 ? tFileOpKind::Move : tFileOpKind::Copy;
    req.Verify = std::strcmp(argv[1], "copy-verify") == 0;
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
    // The job as the window runs it: every file looked at first, a file gone
    // or a target too small refuses the job, then the work.
    if (!std::getenv("KOVRIN_NO_CHECKS"))
        req.Check = [&req](const std::vector<struct stat> &stats, const std::vector<char> &found) {
            for (size_t i = 0; i < found.size(); ++i)
                if (!found[i] || S_ISDIR(stats[i].st_mode))
                    return false;
            return CheckTargetSpace(req.Operation, stats, found, req.Target, [&req](size_t i) { return req.Sources[i]; })
                .fits();
        };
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
