/*
 * Turns what the program learned about opening a file into a shell failure code, and a code into
 * its text. ShellResultOf checks the file's errno first, then the association, then the launch.
 * ShellExecuteErrorText asks the system for 2, 3 and 11 and looks every other code up in the
 * table.
 */
#include "core/util/ShellErrors.h"

#include <cerrno>
#include <cstring>

// The rows are not in code order and there is no row for 11; its text always comes from the
// system.
const tShellExecuteErrors ShellExecuteErrors[ShellExecuteErrorCount] = {
    {0, "The operating system is out of memory or resources"},
    {5, "The operating system denied access to the specified file."},
    {27, "The filename association is incomplete or invalid."},
    {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
    {29, "The DDE transaction failed."},
    {28, "The DDE transaction could not be completed because the request timed out."},
    {32, "The specified dynamic-link library was not found."},
    {2, "The specified file was not found."},
    {31, "There is no application associated with the given filename extension."},
    {8, "There was not enough memory to complete the operation."},
    {3, "The specified path was not found."},
    {26, "A sharing violation occurred."},
};

int ShellResultOf(const tOpenAttempt &a)
{
    // Any nonzero Errno returns here, so an unreadable file hides a missing application: EACCES
    // with no application still gives seAccessDenied.
    switch (a.Errno) {
    case 0:
        break;
    case ENOENT:
        return seFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        // a folder on the way is missing or is not a folder
        return sePathNotFound;
    case EACCES:
    case EPERM:
        return seAccessDenied;
    case ENOMEM:
        return seOutOfMemory;
    case ETXTBSY:
    case EBUSY:
        return seShare;
    default:
        // EMFILE, ENFILE, EIO and the rest: the system could not serve the request
        return seOutOfResources;
    }
    if (!a.HasApplication)
        return seNoAssoc;
    if (!a.ApplicationUsable || !a.LauncherStarted)
        return seAssocIncomplete;
    return seSuccess;
}

QString ShellSystemErrorText(int result)
{
    int err = 0;
    switch (result) {
    case seFileNotFound:
    case sePathNotFound:
        // Linux has one error number for a missing file and a missing folder
        err = ENOENT;
        break;
    case seBadFormat:
        err = ENOEXEC;
        break;
    default:
        return {};
    }
    return QString::fromLocal8Bit(::strerror(err));
}

QString ShellExecuteErrorText(int result)
{
    // Only results above 32 mean success. A negative or unknown code matches no row and gives an
    // empty text.
    if (result > 32)
        return {};
    QString text = ShellSystemErrorText(result);
    if (!text.isEmpty())
        return text;
    // The rows for 2 and 3 are reached only when the system text comes back empty.
    for (const tShellExecuteErrors &row : ShellExecuteErrors)
        if (row.Code == result)
            return QString::fromLatin1(row.Text);
    return {};
}
