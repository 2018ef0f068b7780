#pragma once
// Turns chosen paths into rows: size on disk, time key, order key, extension
// and icon index, each computed once per row. Volume facts and icon indexes
// are cached so that a load of many files costs one stat per file.
#include "core/collect/FileRow.h"

#include <QHash>
#include <QStringList>
#include <sys/types.h>
#include <unordered_map>

// Size and size on disk of a file; both -1 when they cannot be determined.
// The size on disk is the size rounded up to whole allocation units of its
// file system. Returns false when the file or its volume cannot be queried.
bool GetSizeOnDisk(const QByteArray &nativePath, qint64 &size, qint64 &sizeOnDisk);

// Allocation unit (f_frsize) of the file system holding the path; 0 on failure.
qint64 GetClusterSize(const QByteArray &nativePath);
// The size rounded up to whole allocation units.
qint64 RoundUpToCluster(qint64 size, qint64 cluster);

// Order key: a row count as upper-case hexadecimal with at least four digits.
QString OrderKey(qsizetype rowsBefore);

// The text after the last dot of a name, without the dot; empty without a dot.
QString ExtensionOf(const QString &name);

// The program's icon list: index -> MIME type name, the type guessed from
// the name alone (the file is never opened), looked up once per extension.
// A load works on its own copy and hands it back, so the windows never read
// a list that is growing.
class tIconTable {
public:
    int indexFor(QStringView fileName);
    const QStringList &mimeTypes() const { return m_mimeNames; }

private:
    QHash<QString, int> m_indexByKey;  // lower-case extension (or bare name) -> index
    QHash<QString, int> m_indexByMime; // MIME type name -> index
    QStringList m_mimeNames;
};

// One volume query per file system, not per file.
class tClusterCache {
public:
    qint64 clusterFor(dev_t dev, const char *path);

private:
    std::unordered_map<dev_t, qint64> m_clusters;
    // Files come many to a device: the last answer serves most of them.
    dev_t m_lastDev = 0;
    qint64 m_lastCluster = 0; // 0: none yet
};

class tRowBuilder {
public:
    // One row for the file at nativePath, as the rowsBefore-th row of the list.
    FileRow make(const QByteArray &nativePath, qsizetype rowsBefore);

    // The icon list; the windows turn each MIME type into a picture.
    const QStringList &iconMimeTypes() const { return m_icons.mimeTypes(); }
    int iconIndexFor(const QString &fileName) { return m_icons.indexFor(fileName); }
    tIconTable &icons() { return m_icons; }

private:
    tIconTable m_icons;
    tClusterCache m_clusters;
};
