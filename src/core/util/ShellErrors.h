#pragma once
// Why the desktop could not open a file, as the shell's failure results and
// their texts. The desktop here reports far less than a result code, so the
// program finds the reason itself (the file, its type's applications, the
// launcher) and names it with one of these codes; the texts stay the ones the
// program has always shown.
#include <QString>
#include <cstdint>

struct tShellExecuteErrors {
    std::int32_t Code;
    const char *Text; // English only, the same in both interface languages
};

// The twelve failure results with a text of their own, in table order.
inline constexpr int ShellExecuteErrorCount = 12;
extern const tShellExecuteErrors ShellExecuteErrors[ShellExecuteErrorCount];

enum : int {
    seOutOfResources = 0,
    seFileNotFound = 2,
    sePathNotFound = 3,
    seAccessDenied = 5,
    seOutOfMemory = 8,
    seBadFormat = 11,
    seShare = 26,
    seAssocIncomplete = 27,
    seDdeTimeout = 28,
    seDdeFail = 29,
    seDdeBusy = 30,
    seNoAssoc = 31,
    seDllNotFound = 32,
    seSuccess = 33, // any result above 32 means the file was handed over
};

// What the program found out about one attempt to open a file.
struct tOpenAttempt {
    int Errno = 0;                // errno of testing the file for reading, 0 when readable
    bool HasApplication = true;   // some application is registered for the file's type
    bool ApplicationUsable = true; // the default application's program can be found
    bool LauncherStarted = true;  // the desktop's launcher accepted the file
};

// The failure result for an attempt (seSuccess when nothing went wrong).
// The file's own state decides first, then the association, then the launch.
int ShellResultOf(const tOpenAttempt &attempt);

// The system's own description of the results 2, 3 and 11 (file not found,
// path not found, bad format), empty for any other result.
QString ShellSystemErrorText(int result);

// The text for a failure result: empty for success (above 32); the system's
// description for 2, 3 and 11; else the table's text; empty for a result
// found in neither place.
QString ShellExecuteErrorText(int result);
