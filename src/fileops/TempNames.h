#pragma once
// The names of a job's hidden temporaries in its target folder. A job that is
// killed, or a computer that loses power, leaves them behind; the next job in
// that folder removes those whose job is surely gone. The name says which
// process made it, on which computer and in which boot, because a stick or a
// network share is written by more than one computer, and process numbers
// start again after a reboot.
#include <QByteArray>
#include <sys/types.h>

// This computer and this boot, each as 8 hex digits of a keyed hash (the
// machine's id is not to be shown to others as it stands). Either is empty
// where the system does not say.
struct tTemporaryHost {
    QByteArray Machine;
    QByteArray Boot;
};
const tTemporaryHost &ThisTemporaryHost();

// ".kovrin-<pid>-<n>-<machine><boot>.part"
inline constexpr char TemporaryPrefix[] = ".kovrin-";
inline constexpr char TemporarySuffix[] = ".part";
QByteArray TemporaryName(pid_t pid, unsigned n, const tTemporaryHost &host);

enum class tTemporaryFate {
    Keep,         // not one of ours, or its job may be running on another computer
    Remove,       // made on this computer in an earlier boot
    AskProcess,   // made in this boot: stale when its process is gone
};
// What to do with a name found in a target folder. Names from before the
// computer and boot were part of them count as made in this boot.
tTemporaryFate TemporaryFate(const QByteArray &name, const tTemporaryHost &here, pid_t *pid);
