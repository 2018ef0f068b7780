/*
 * Reads /proc/self/mountinfo line by line and splits each line at blanks. It finds the lone "-"
 * that ends the optional fields and keeps the device, the unescaped mount point, the type and the
 * still escaped source of each mount.
 */
#include "core/util/MountInfo.h"

#include <QList>
#include <cstdio>
#include <cstdlib>

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes in a path as \ooo.
QByteArray UnescapeMountPath(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits, the first at most 3, is an escape, so
        // the byte stays within 0 to 255: "\040" becomes a blank.
        const bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
                           && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7';
        if (!octal) {
            out += field[i];
            continue;
        }
        out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
        i += 3;
    }
    return out;
}

} // namespace

std::vector<tMountInfoEntry> ReadMountInfo()
{
    std::vector<tMountInfoEntry> mounts;
    FILE *f = std::fopen("/proc/self/mountinfo", "re");
    if (!f)
        return mounts;
    char *line = nullptr;
    size_t cap = 0;
    while (::getline(&line, &cap, f) > 0) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = QByteArray(line).trimmed().split(' ');
        const qsizetype dash = fields.indexOf("-");
        // A dash above index 4 means the mount point field exists; a line without a source field
        // gives an empty Source.
        if (dash > 4 && dash + 1 < fields.size())
            mounts.push_back({fields[2], UnescapeMountPath(fields[4]), fields[dash + 1], fields.value(dash + 2)});
    }
    std::free(line);
    std::fclose(f);
    return mounts;
}
