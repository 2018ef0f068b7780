// Runs one copy/move job without a window, for tests that kill it midway.
//   fileop_run copy|move <target> [--slow] <source>...
// Prints "P <bytes done>" at every progress report and "END <files done>" at
// the end, and each file not done, with its reason, to standard error.
#include "fileops/FileOperation.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {
// Small steps with a pause, one file after another: the job stays in the
// middle long enough to be killed there, with some files already named and
// one half copied. (With a worker per file, all of them would be half way at
// once, and the whole job could end between two progress reports.)
constexpr auto Pause = std::chrono::milliseconds(15);
struct SlowSystem : tFileOpSystem {
    ssize_t copyRange(int in, int out, size_t len) override
    {
        std::this_thread::sleep_for(Pause);
        return tFileOpSystem::copyRange(in, out, std::min<size_t>(len, 1 << 20));
    }
    ssize_t write(int fd, const void *b, size_t n) override
    {
        std::this_thread::sleep_for(Pause);
        return tFileOpSystem::write(fd, b, std::min<size_t>(n, 1 << 20));
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    tFileOpRequest req;
    req.Operation = std::strcmp(argv[1], "move") == 0 ? tFileOpKind::Move : tFileOpKind::Copy;
    req.Target = argv[2];
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--slow") == 0) {
            req.System = std::make_shared<SlowSystem>();
            req.Threads = 1;
        }
        else
            req.Sources.push_back(argv[i]);
    }
    FileOperationJob job(req);
    job.setProgressHandler([](const tFileOpProgress &p) {
        std::printf("P %lld\n", static_cast<long long>(p.BytesDone));
        std::fflush(stdout);
    });
    const tFileOpResult r = job.run();
    std::printf("END %d\n", r.count(tFileOpStatus::Done));
    for (const tFileOpOutcome &o : r.Files)
        if (o.Status != tFileOpStatus::Done)
            std::fprintf(stderr, "not done: %s (step %d): %s\n", o.Source.constData(), int(o.Step),
                         o.Reason.toLocal8Bit().constData());
    return r.count(tFileOpStatus::Done) == int(req.Sources.size()) ? 0 : 1;
}
