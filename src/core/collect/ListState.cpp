#include "core/collect/ListState.h"

#include <sys/stat.h>

tCommandState CommandStateFor(int rowCount, bool hasTarget, bool anySelected)
{
    tCommandState s;
    s.TargetShown = hasTarget;
    s.Clear = hasTarget || rowCount > 0;
    s.Go = hasTarget && rowCount > 0;
    s.SelectAll = rowCount > 0;
    s.Delete = anySelected;
    s.Find = rowCount > 2;
    s.Sorting = rowCount > 0;
    s.TargetView = hasTarget;
    return s;
}

QStringList MissingSourceNames(const std::vector<FileRow> &rows)
{
    QStringList missing;
    for (const FileRow &r : rows) {
        struct stat st;
        if (::stat(r.nativePath().constData(), &st) != 0 || S_ISDIR(st.st_mode))
            missing.append(r.Caption);
    }
    return missing;
}
