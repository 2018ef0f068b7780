#include "core/app/InstanceGuard.h"

#include "core/util/Format.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder only this user can put files into: a planted guard file would
// keep the program from starting.
bool IsPrivateFolder(const QByteArray &dir)
{
    struct stat st;
    return ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 022) == 0;
}
} // namespace

QString GuardFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime))
        return QString::fromLocal8Bit(runtime);
    // No session runtime folder: a private folder under the user's own cache
    // folder (never the shared temporary folder, where another local user
    // could take the name first).
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/'))
        cache = QFile::encodeName(QDir::homePath()) + "/.cache";
    const QByteArray dir = cache + "/kovrin-files";
    if (!QDir().mkpath(QFile::decodeName(cache)))
        return {};
    ::mkdir(dir.constData(), 0700);
    struct stat st;
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(dir.constData(), 0700) != 0)
        return {};
    return QString::fromLocal8Bit(dir);
}

tGuardResult TakeInstanceGuard(const QString &Name, quint32 Size)
{
    const QString name = TrimBlanksAndControls(Name);
    if (name.isEmpty() || Size == 0 || name.contains(QLatin1Char('/')))
        return tGuardResult::BadParameter;
    const QString folder = GuardFolder();
    if (folder.isEmpty())
        return tGuardResult::CannotCreate;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
    // A guard file left by an earlier run is used as it is; only a file this
    // call created is ever written to.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    const bool created = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return tGuardResult::CannotCreate;
    // Ours alone: a regular file of this user with no other name and no
    // access for others (root would otherwise lock anybody's file).
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || st.st_nlink != 1
        || (st.st_mode & 077) != 0) {
        ::close(fd);
        return tGuardResult::CannotCreate;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? tGuardResult::Running : tGuardResult::CannotCreate;
    }
    // The guard has the size it was asked for; its bytes are never used.
    if (created && ::ftruncate(fd, off_t(Size)) != 0) {
        // The lock is what counts; a size that cannot be set changes nothing.
    }
    return tGuardResult::First; // fd stays open until the process ends
}
