#pragma once
// Reading the file the dump viewer shows: 64-bit offsets, reads with pread
// into a small cache of pages. The file is never mapped into memory: a file
// that another program shortens while it is shown would bring the program
// down on the next access to a mapped page; with pread it is a read error.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

class tDumpReader {
public:
    static constexpr qint64 PageSize = 64 * 1024;
    static constexpr int MaxPages = 32;

    tDumpReader() = default;
    ~tDumpReader();
    tDumpReader(const tDumpReader &) = delete;
    tDumpReader &operator=(const tDumpReader &) = delete;

    // Opens the file for reading (native byte path) and takes its size; false
    // with error() set when it cannot be opened or is not a regular file.
    bool open(const QByteArray &nativePath);
    // Reads the same open file as another reader, with a cache of its own,
    // so that a second thread can read it: the same file even when its path
    // now names another, and the size taken when the other opened it.
    bool openSame(const tDumpReader &other);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QByteArray &fileName() const { return m_path; }

    // Size of the file when it was opened.
    qint64 size() const { return m_size; }

    // Reads up to len bytes at offset into buf. Returns the count read, which
    // is less than len only at the end of the file as it was opened; -1 with
    // error() set on a failed read, also when the file has become shorter
    // than when it was opened. Small reads go through the page cache; large
    // ones go straight to the file.
    qint64 read(qint64 offset, char *buf, qint64 len);
    // The same into a new array; an empty array with *ok false on failure.
    QByteArray read(qint64 offset, qint64 len, bool *ok = nullptr);
    // The byte at offset, or -1 past the end or on a read error.
    int byte(qint64 offset);

    // errno of the last failure (ENODATA when the file had become shorter),
    // 0 when the last operation succeeded.
    int error() const { return m_error; }
    // Pages held now (tests watch the cache stay bounded).
    int cachedPages() const { return int(m_pages.size()); }

private:
    struct tPage {
        qint64 index;
        QByteArray data;
    };
    const tPage *page(qint64 index);
    qint64 readDirect(qint64 offset, char *buf, qint64 len);

    int m_fd = -1;
    QByteArray m_path;
    qint64 m_size = 0;
    int m_error = 0;
    std::vector<tPage> m_pages;
};
