#pragma once
// The many files the loading benchmarks choose: made once in a fresh folder
// and left until the end of the run.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// A thousand files to a folder (at least a hundred folders), names that
// repeat now and then in other folders, every seventh file with a few bytes
// in it. With create, the folders and files are made.
inline std::vector<QByteArray> BenchFilePaths(const QByteArray &root, int files, bool create)
{
    const int folders = std::max(100, files / 1000);
    std::vector<QByteArray> paths;
    paths.reserve(size_t(files));
    for (int d = 0; d < folders; ++d) {
        const QByteArray dir = root + "/project-" + QByteArray::number(d) + "/src/module";
        if (create)
            QDir().mkpath(QFile::decodeName(dir));
        for (int i = d; i < files; i += folders) {
            const QByteArray name =
                "source_file_" + QByteArray::number(i % 50 == 0 ? i / 50 : i) + (i % 3 ? ".cpp" : ".h");
            paths.push_back(dir + '/' + name);
            if (!create)
                continue;
            const int fd = ::open(paths.back().constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                if (i % 7 == 0 && ::write(fd, "data", 4) != 4)
                    std::printf("cannot write %s\n", paths.back().constData());
                ::close(fd);
            }
        }
    }
    return paths;
}
