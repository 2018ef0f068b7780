#pragma once
// What every benchmark shares: the program and its peer run in turns
// (program, peer, program, peer, ...) for several rounds, so that load from
// other programs on the machine falls on both alike; each case prints one
// line with the medians of both sides, the median of the per-round ratios
// with their range, and the target:
//
//   <case>: program <median> s, peer <median> s, ratio <median> (min <a>, max <b>), target <= <t> [...]
//
// The part in brackets gives each side's range, the rounds and what the peer
// is. A cold case empties the system's caches before every run of either side
// (as root); memory is the process's resident size, not what malloc counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

template <class Work>
double Time(Work &&work)
{
    const auto t0 = Clock::now();
    work();
    return Seconds(t0, Clock::now());
}

// Writes out dirty pages and empties the page, dentry and inode caches.
// False when this process may not (not root).
inline bool DropCaches()
{
    ::sync();
    std::FILE *f = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (!f)
        return false;
    const bool written = std::fputs("3", f) >= 0;
    return std::fclose(f) == 0 && written;
}

// Resident size of this process in bytes.
inline long long ResidentBytes()
{
    long long pages = 0, resident = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Runs a program to its end, with `env` ("NAME=value") before the inherited
// environment and its standard output to *out (or to /dev/null), and returns
// the wall time from before its start to after its exit. The exit status
// goes to *status (-1 when it could not start or was killed).
inline double RunProcess(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                         std::string *out = nullptr, int *status = nullptr)
{
    std::vector<char *> argv, envp;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    int pipeFd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out && ::pipe(pipeFd) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFd[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    const auto t0 = Clock::now();
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFd[1] >= 0)
        ::close(pipeFd[1]);
    if (out) {
        out->clear();
        char buf[4096];
        ssize_t n;
        while (pipeFd[0] >= 0 && (n = ::read(pipeFd[0], buf, sizeof buf)) > 0)
            out->append(buf, size_t(n));
    }
    int wstatus = 0;
    if (started)
        ::waitpid(pid, &wstatus, 0);
    const double elapsed = Seconds(t0, Clock::now());
    if (pipeFd[0] >= 0)
        ::close(pipeFd[0]);
    if (status)
        *status = started && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return elapsed;
}

// The full path of a program found on PATH (the name itself when it is not
// found): a peer started by its full path does not pay for the search.
inline std::string Which(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string candidate = dirs.substr(at, end - at) + "/" + name;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return name;
}

// The path of the running program, for benchmarks that start themselves as
// a driver process.
inline std::string SelfPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// "--rounds N" among the arguments, else the fallback (at least 3).
inline int Rounds(int argc, char **argv, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            return std::max(3, std::atoi(argv[i + 1]));
    return std::max(3, fallback);
}

// The numbers among the arguments, options (--name value) left out; the
// defaults when there are none.
inline std::vector<long long> Numbers(int argc, char **argv, std::vector<long long> defaults)
{
    std::vector<long long> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0)
            ++i;
        else
            numbers.push_back(std::atoll(argv[i]));
    }
    return numbers.empty() ? defaults : numbers;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct tCase {
    std::string name;
    std::string peerName; // what the peer does, for the report
    double target = 0;    // the ratio the program is held to (0: none)
    bool cold = false;
    // Rounds of their own for cases of a few milliseconds, where one busy
    // moment of the machine weighs on a round more (0: the benchmark's).
    int rounds = 0;
    // Each side times its own work and returns the seconds, so that setting
    // up (copying inputs, building keys) stays outside the clock.
    std::function<double()> program, peer;
};

// Counts of the cases run so far that met and missed their targets.
struct tTally {
    int met = 0, missed = 0;
    void print() const
    {
        std::printf("targets: %d met, %d missed\n", met, missed);
    }
};

inline tTally &Tally()
{
    static tTally tally;
    return tally;
}

// Runs the case for the rounds and prints its line.
inline void Run(const tCase &c, int rounds)
{
    rounds = std::max(rounds, c.rounds);
    std::vector<double> program, peer, ratio;
    bool dropped = true;
    auto once = [&](const std::function<double()> &side) {
        if (c.cold)
            dropped = DropCaches() && dropped;
        return side();
    };
    for (int r = 0; r < rounds; ++r) {
        program.push_back(once(c.program));
        peer.push_back(once(c.peer));
        ratio.push_back(peer.back() > 0 ? program.back() / peer.back() : 0);
    }
    const double median = Median(ratio);
    const auto [lo, hi] = std::minmax_element(ratio.begin(), ratio.end());
    const auto [pLo, pHi] = std::minmax_element(program.begin(), program.end());
    const auto [qLo, qHi] = std::minmax_element(peer.begin(), peer.end());
    char target[32] = "none";
    if (c.target > 0) {
        std::snprintf(target, sizeof target, "<= %.2f", c.target);
        ++(median <= c.target ? Tally().met : Tally().missed);
    }
    std::printf("%s: program %.4g s, peer %.4g s, ratio %.3f (min %.3f, max %.3f), target %s "
                "[program %.4g-%.4g s, peer %.4g-%.4g s, %d rounds; peer: %s%s]%s\n",
                c.name.c_str(), Median(program), Median(peer), median, *lo, *hi, target, *pLo, *pHi, *qLo, *qHi,
                rounds, c.peerName.c_str(), c.cold && !dropped ? "; CACHES NOT DROPPED (not root?)" : "",
                c.target > 0 && median > c.target ? "  MISSED" : "");
    std::fflush(stdout);
}

} // namespace bench
