/*
 * Gives a test a scratch folder and works in it by native byte paths: mkdir makes each level of a
 * relative path, write makes the parent folders then the file, and ReadWholeFile reads a file
 * back.
 */
#include "support/TempDir.h"

#include <QFile>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

tTempDir::tTempDir() : m_dir(QDir::tempPath() + QStringLiteral("/kovrin-test-XXXXXX"))
{
    m_dir.setAutoRemove(false);
}

tTempDir::~tTempDir()
{
    // Removed by the native names: a name that is not UTF-8 does not survive
    // the trip through QString that QDir's own removal takes. Links are
    // removed, never followed.
    const QByteArray root = native();
    if (!root.isEmpty())
        ::nftw(root.constData(), [](const char *path, const struct stat *, int, FTW *) {
                    ::remove(path);
                    return 0; // go on: remove what can be removed
                },
               16, FTW_DEPTH | FTW_PHYS);
}

QByteArray tTempDir::native() const { return QFile::encodeName(m_dir.path()); }

QByteArray tTempDir::mkdir(const QByteArray &relative) const
{
    QByteArray p = native();
    for (const QByteArray &part : relative.split('/')) {
        // Skips empty parts from doubled or trailing slashes; a level that already exists just
        // makes mkdir fail quietly.
        if (part.isEmpty())
            continue;
        p += '/' + part;
        ::mkdir(p.constData(), 0755);
    }
    return p;
}

QByteArray tTempDir::write(const QByteArray &relative, const QByteArray &content) const
{
    const qsizetype slash = relative.lastIndexOf('/');
    // E.g. "x/y/f" makes x/y first; a bare name or a leading slash makes none.
    if (slash > 0)
        mkdir(relative.left(slash));
    const QByteArray p = native() + '/' + relative;
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        qsizetype off = 0;
        // Short writes are resumed; a zero or failed write ends the loop early.
        while (off < content.size()) {
            const ssize_t n = ::write(fd, content.constData() + off, size_t(content.size() - off));
            if (n <= 0)
                break;
            off += n;
        }
        ::close(fd);
    }
    return p;
}

QByteArray ReadWholeFile(const QByteArray &nativePath)
{
    QByteArray out;
    const int fd = ::open(nativePath.constData(), O_RDONLY);
    // A file that cannot be opened yields an empty array.
    if (fd < 0)
        return out;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fd);
    return out;
}
