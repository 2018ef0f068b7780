#pragma once
// Only one instance runs per user session. The running instance holds an
// exclusive lock on a file named after the guard in the user's runtime
// folder; the kernel drops the lock when the process ends, crash or not.
#include <QString>

inline constexpr const char *InstanceGuardName = "One_Instalation_Program_KovrinFiles_19_November_2011";

enum class tGuardResult {
    First,        // no other instance holds the guard; this process now does
    Running,      // another instance holds it
    BadParameter, // empty name or zero size
    CannotCreate, // the guard file cannot be made
};

// Takes the guard. The lock is held until the process ends; the descriptor is
// never closed on purpose.
tGuardResult TakeInstanceGuard(const QString &Name, quint32 Size);

// The folder the guard lives in: $XDG_RUNTIME_DIR when it is the user's own
// and closed to others, else the private folder (mode 0700) "kovrin-files" in
// the user's cache folder ($XDG_CACHE_HOME or ~/.cache). Empty when neither
// can be had.
QString GuardFolder();
