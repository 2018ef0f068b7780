#include "core/app/InstanceGuard.h"

#include "core/util/Format.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString GuardFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat st;
        if (::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            return QString::fromLocal8Bit(runtime);
    }
    // No session runtime folder: a private folder of this user. It must be a
    // real directory owned by us with no access for others, or a local user
    // could plant a guard file and keep the program from starting.
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/kovrin-files-" + QByteArray::number(::getuid());
    ::mkdir(dir.constData(), 0700);
    struct stat st;
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 077) != 0)
        ::chmod(dir.constData(), 0700);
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
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return tGuardResult::CannotCreate;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? tGuardResult::Running : tGuardResult::CannotCreate;
    }
    // The guard has the size it was asked for; its bytes are never used.
    if (::ftruncate(fd, off_t(Size)) != 0) {
        // The lock is what counts; a size that cannot be set changes nothing.
    }
    return tGuardResult::First; // fd stays open until the process ends
}
