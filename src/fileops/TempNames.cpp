/*
 * Builds and reads back the names of temporaries. ThisTemporaryHost tags the machine id and the
 * boot id once each, using a keyed SHA-256 cut to 8 hex digits. TemporaryName joins the pid, a
 * counter and those tags, and TemporaryFate splits a found name back into the same parts to decide
 * whether it may go. Both functions must agree on the layout prefix, pid, '-', n, '-', machine
 * tag, boot tag, suffix.
 */
#include "fileops/TempNames.h"

#include <QFile>
#include <QList>
#include <QMessageAuthenticationCode>

namespace {
constexpr int TagDigits = 8;

QByteArray readId(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most 128 bytes are read; trimmed drops any trailing newline or spaces so the hash covers
    // only the id.
    return f.read(128).trimmed();
}

QByteArray tag(const QByteArray &id)
{
    if (id.isEmpty())
        return {};
    return QMessageAuthenticationCode::hash(id, QByteArrayLiteral("kovrin files: temporaries"), QCryptographicHash::Sha256)
        .toHex()
        .left(TagDigits);
}

bool isHex(const QByteArray &s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}
} // namespace

const tTemporaryHost &ThisTemporaryHost()
{
    // Computed on the first call only; neither id changes while the process runs.
    static const tTemporaryHost host = [] {
        QByteArray machine = readId("/etc/machine-id");
        if (machine.isEmpty())
            machine = readId("/var/lib/dbus/machine-id");
        return tTemporaryHost{tag(machine), tag(readId("/proc/sys/kernel/random/boot_id"))};
    }();
    return host;
}

QByteArray TemporaryName(pid_t pid, unsigned n, const tTemporaryHost &host)
{
    QByteArray name = TemporaryPrefix + QByteArray::number(pid) + '-' + QByteArray::number(n);
    // An unknown part is written as zeros, which no hash stands for here.
    name += '-' + (host.Machine.isEmpty() ? QByteArray(TagDigits, '0') : host.Machine);
    name += host.Boot.isEmpty() ? QByteArray(TagDigits, '0') : host.Boot;
    return name + TemporarySuffix;
}

tTemporaryFate TemporaryFate(const QByteArray &name, const tTemporaryHost &here, pid_t *pid)
{
    if (!name.startsWith(TemporaryPrefix) || !name.endsWith(TemporarySuffix))
        return tTemporaryFate::Keep;
    // Strips the prefix and suffix (sizeof counts the closing zero, hence the - 1) and splits at
    // '-': ".kovrin-123-4-<16 hex>.part" gives "123", "4" and the 16 hex digits.
    const QList<QByteArray> parts =
        name.mid(sizeof TemporaryPrefix - 1, name.size() - int(sizeof TemporaryPrefix - 1) - int(sizeof TemporarySuffix - 1)).split('-');
    bool ok = false;
    const long number = parts[0].toLong(&ok);
    if (!ok || number <= 0 || parts.size() < 2)
        return tTemporaryFate::Keep;
    *pid = pid_t(number);
    // Exactly two parts is the older form with no host tags, and it is treated as made in this
    // boot.
    if (parts.size() == 2)
        return tTemporaryFate::AskProcess;
    const QByteArray &where = parts[2];
    // Any extra part, or a third part that is not exactly 16 lowercase hex digits, means the name
    // is left alone.
    if (parts.size() != 3 || where.size() != 2 * TagDigits || !isHex(where))
        return tTemporaryFate::Keep;
    const QByteArray machine = where.left(TagDigits), boot = where.mid(TagDigits);
    // The boot is checked first: within the same boot the pid still means something, so its
    // process is asked about. An empty tag here never matches, so a host that cannot tell keeps
    // everything.
    if (!here.Boot.isEmpty() && boot == here.Boot)
        return tTemporaryFate::AskProcess;
    if (!here.Machine.isEmpty() && machine == here.Machine)
        return tTemporaryFate::Remove;
    return tTemporaryFate::Keep;
}
