/*
 * Opens a regular file, records its size at that moment, and serves reads from a cache of at most
 * MaxPages 64 KB pages or straight through pread. read chooses the route, page finds or loads a
 * page and evicts one when full, and readDirect loops until the whole length is read; each failure
 * leaves its errno in m_error. open and openSame call close first, so a reader can be reused.
 */
#include "core/viewer/DumpReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

tDumpReader::~tDumpReader() { close(); }

bool tDumpReader::open(const QByteArray &nativePath)
{
    close();
    // The path is kept even when opening fails.
    m_path = nativePath;
    int fd;
    // Without blocking: a FIFO or a device would otherwise hold the window
    // until a writer appears. Only a regular file is accepted below.
    do
        fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL; // a device or pipe has no size to page through
    if (err) {
        m_error = err;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = st.st_size;
    m_error = 0;
    return true;
}

bool tDumpReader::openSame(const tDumpReader &other)
{
    close();
    m_path = other.m_path;
    // The duplicate shares the open file but has a descriptor of its own. Because every read goes
    // through pread with an explicit offset, a shared file position does not matter between
    // threads.
    const int fd = other.m_fd < 0 ? -1 : ::fcntl(other.m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        m_error = other.m_fd < 0 ? EBADF : errno;
        return false;
    }
    m_fd = fd;
    m_size = other.m_size;
    m_error = 0;
    return true;
}

void tDumpReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    // m_error and m_path are left unchanged.
    m_pages.clear();
}

qint64 tDumpReader::readDirect(qint64 offset, char *buf, qint64 len)
{
    qint64 done = 0;
    while (done < len) {
        // pread does not move the file position; the loop continues after short reads and EINTR.
        const ssize_t n = ::pread(m_fd, buf + done, size_t(len - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return -1;
        }
        if (n == 0) {
            // The end came before the size taken at opening: the file shrank.
            m_error = ENODATA;
            return -1;
        }
        done += n;
    }
    return done;
}

const tDumpReader::tPage *tDumpReader::page(qint64 index)
{
    // A linear scan over at most MaxPages entries.
    for (const tPage &p : m_pages)
        if (p.index == index)
            return &p;
    const qint64 start = index * PageSize;
    // The last page is short: for a 100000-byte file, page 1 holds 34464 bytes.
    const qint64 len = qMin(PageSize, m_size - start);
    QByteArray data(len, Qt::Uninitialized);
    if (readDirect(start, data.data(), len) < 0)
        return nullptr;
    if (int(m_pages.size()) >= MaxPages) {
        // Give up the page furthest from the one being loaded: the view moves
        // through the file in steps, so the near pages are the likely next.
        auto far = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (qAbs(it->index - index) > qAbs(far->index - index))
                far = it;
        m_pages.erase(far);
    }
    m_pages.push_back({index, std::move(data)});
    // The pointer stays valid only until the next call to page, which may erase from or reallocate
    // the vector.
    return &m_pages.back();
}

qint64 tDumpReader::read(qint64 offset, char *buf, qint64 len)
{
    if (m_fd < 0) {
        m_error = EBADF;
        return -1;
    }
    m_error = 0;
    // The error is cleared before the range checks, so a read past the end returns 0 with error 0.
    if (offset < 0 || len <= 0 || offset >= m_size)
        return 0;
    len = qMin(len, m_size - offset);
    // Reads larger than a page skip the cache and are not stored in it.
    if (len > PageSize)
        return readDirect(offset, buf, len);
    qint64 done = 0;
    while (done < len) {
        const qint64 pos = offset + done;
        const tPage *p = page(pos / PageSize);
        if (!p)
            return -1;
        // A read that crosses a page boundary copies the rest of one page and continues in the
        // next: offset 65530 with length 10 takes 6 bytes from page 0 and 4 from page 1.
        const qint64 in = pos % PageSize;
        const qint64 n = qMin(len - done, qint64(p->data.size()) - in);
        std::memcpy(buf + done, p->data.constData() + in, size_t(n));
        done += n;
    }
    return done;
}

QByteArray tDumpReader::read(qint64 offset, qint64 len, bool *ok)
{
    QByteArray out;
    if (offset >= 0 && len > 0 && offset < m_size)
        out.resize(qMin(len, m_size - offset));
    // An empty request still calls read, so a closed reader sets EBADF and *ok becomes false.
    const qint64 n = out.isEmpty() ? read(offset, nullptr, 0) : read(offset, out.data(), out.size());
    if (ok)
        *ok = n >= 0;
    if (n < 0)
        out.clear();
    return out;
}

int tDumpReader::byte(qint64 offset)
{
    char c;
    return read(offset, &c, 1) == 1 ? int(uchar(c)) : -1;
}
