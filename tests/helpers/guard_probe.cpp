// Takes the single-instance guard and says what it found: "first" or
// "running". With "hold" as argument the first instance then waits until it
// is killed, keeping the guard.
#include "core/app/InstanceGuard.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    const tGuardResult r = TakeInstanceGuard(QString::fromLatin1(InstanceGuardName), 32);
    std::printf("%s\n", r == tGuardResult::First ? "first" : r == tGuardResult::Running ? "running" : "error");
    std::fflush(stdout);
    if (r == tGuardResult::First && argc > 1 && std::strcmp(argv[1], "hold") == 0)
        for (;;)
            ::pause();
    return 0;
}
