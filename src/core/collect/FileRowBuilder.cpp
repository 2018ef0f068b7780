/*
 * Builds the fields of one list row from a native path. tRowBuilder::make stats the file once,
 * then takes the allocation unit from tClusterCache (one statvfs per device) to round the size up,
 * and the icon index from tIconTable (one MIME lookup per extension). The order key, time key and
 * extension are plain text derived from the row count, the packed time and the name.
 */
#include "core/collect/FileRowBuilder.h"

#include "core/util/DosTime.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUtf8StringView>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>

qint64 GetClusterSize(const QByteArray &nativePath)
{
    struct statvfs vfs;
    if (::statvfs(nativePath.constData(), &vfs) != 0 || vfs.f_frsize == 0)
        return 0;
    return qint64(vfs.f_frsize);
}

qint64 RoundUpToCluster(qint64 size, qint64 cluster)
{
    // The cluster must be positive, as callers check first. For size 5000 and cluster 4096: one
    // whole unit plus 904 left over gives 2 units, so 8192; size 0 stays 0.
    qint64 units = size / cluster;
    if (size % cluster > 0)
        ++units;
    return units * cluster;
}

bool GetSizeOnDisk(const QByteArray &nativePath, qint64 &size, qint64 &sizeOnDisk)
{
    size = -1;
    sizeOnDisk = -1;
    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        size = qint64(st.st_size);
    const qint64 cluster = GetClusterSize(nativePath);
    if (cluster <= 0)
        return false;
    // A folder has no size, so it returns true with both values still -1 once its volume answered.
    if (size == -1)
        return true;
    sizeOnDisk = RoundUpToCluster(size, cluster);
    return true;
}

QString OrderKey(qsizetype rowsBefore)
{
    // For 300 rows this gives "12C", padded to "012C"; longer keys are never cut.
    return QString::number(qulonglong(rowsBefore), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString ExtensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

qint64 tClusterCache::clusterFor(dev_t dev, const char *path)
{
    // The m_lastCluster check keeps the initial m_lastDev of 0 from matching a real device 0
    // before any answer.
    if (m_lastCluster > 0 && dev == m_lastDev)
        return m_lastCluster;
    auto it = m_clusters.find(dev);
    if (it == m_clusters.end()) {
        const qint64 c = GetClusterSize(QByteArray::fromRawData(path, qsizetype(strlen(path))));
        // A failed query is not stored, so the next file on that device asks again.
        if (c <= 0)
            return c;
        it = m_clusters.emplace(dev, c).first;
    }
    m_lastDev = dev;
    m_lastCluster = it->second;
    return m_lastCluster;
}

int tIconTable::indexFor(QStringView fileName)
{
    // Cached by extension so each type is looked up once.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QStringView ext = dot < 0 ? QStringView() : fileName.mid(dot + 1);
    // A name without an extension, or ending in a dot, keys on the whole name with its case kept.
    const QString key = ext.isEmpty() ? fileName.toString() : ext.toString().toLower();
    auto it = m_indexByKey.constFind(key);
    if (it != m_indexByKey.constEnd())
        return it.value();
    const QString mime = QMimeDatabase().mimeTypeForFile(fileName.toString(), QMimeDatabase::MatchExtension).name();
    // Different extensions with the same MIME type share one index.
    int index = m_indexByMime.value(mime, -1);
    if (index < 0) {
        index = int(m_mimeNames.size());
        m_mimeNames.append(mime);
        m_indexByMime.insert(mime, index);
    }
    m_indexByKey.insert(key, index);
    return index;
}

FileRow tRowBuilder::make(const QByteArray &nativePath, qsizetype rowsBefore)
{
    FileRow row;
    // Without a slash lastIndexOf gives -1, so the folder is empty and the name is the whole path.
    const qsizetype slash = nativePath.lastIndexOf('/');
    const QByteArray folder = nativePath.left(slash + 1);
    const QByteArray name = nativePath.mid(slash + 1);
    row.Caption = QString::fromUtf8(name);
    row.SubItems[siFolder] = QString::fromUtf8(folder);
    if (!QUtf8StringView(nativePath).isValidUtf8())
        row.RawPath = nativePath; // shown lossily, used byte for byte

    // Stays FFFFFFFF, the unknown time, when stat fails; Data then stays 0, as it does for a
    // folder.
    quint32 dos = 0xFFFFFFFFu;
    struct stat st;
    if (::stat(nativePath.constData(), &st) == 0) {
        dos = PackDosFileTime(st.st_mtim.tv_sec);
        if (!S_ISDIR(st.st_mode)) {
            const qint64 cluster = m_clusters.clusterFor(st.st_dev, nativePath.constData());
            if (cluster > 0)
                row.Data = quint64(RoundUpToCluster(qint64(st.st_size), cluster));
        }
    }
    row.SubItems[siOrder] = OrderKey(rowsBefore);
    row.SubItems[siTime] = TimeKey(dos);
    row.SubItems[siExt] = ExtensionOf(row.Caption);
    row.ImageIndex = iconIndexFor(row.Caption);
    return row;
}
