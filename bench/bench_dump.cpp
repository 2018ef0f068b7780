// The dump viewer on a big file.
// 1. Search for a text that is not there, through the viewer's search (match
//    case on and off), side by side with a bare pread + memmem loop over the
//    same file and with `grep -c -F` of it. Target: match case on within
//    1.5 times the bare loop.
// 2. The time to lay out and paint one screen of lines near the end of a
//    small and of a big file. Target: the same for both (the viewer reads only
//    the lines it shows).
// Usage: bench_dump [MiB]   (default 256)
#include "core/viewer/DumpLayout.h"
#include "core/viewer/DumpReader.h"
#include "core/viewer/DumpSearch.h"
#include "gui/viewer/HexView.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

static void WriteFile(const QByteArray &path, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(1 << 20);
    quint32 x = 12345;
    for (char &c : block) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    for (qint64 done = 0; done < size; done += qint64(block.size()))
        if (::write(fd, block.data(), size_t(qMin<qint64>(block.size(), size - done))) < 0)
            break;
    ::close(fd);
}

static qint64 BareSearch(const QByteArray &path, const QByteArray &pattern)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    std::vector<char> buf((1 << 20) + pattern.size() - 1);
    qint64 pos = 0, found = -1;
    for (;;) {
        const ssize_t n = ::pread(fd, buf.data(), buf.size(), pos);
        if (n < pattern.size())
            break;
        if (const void *hit = memmem(buf.data(), size_t(n), pattern.constData(), size_t(pattern.size()))) {
            found = pos + (static_cast<const char *>(hit) - buf.data());
            break;
        }
        pos += 1 << 20;
    }
    ::close(fd);
    return found;
}

static double PaintScreen(tHexView &view, const QByteArray &path, int repeats)
{
    view.openFile(path);
    QImage img(view.viewport()->size(), QImage::Format_ARGB32);
    view.setTopLine(view.layout().lineCount()); // clamped to the last screen
    view.viewport()->render(&img);             // warm the page cache
    const auto t0 = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        view.setTopLine(view.layout().lineCount() - 1 - (i % 8) * view.visibleLines());
        view.viewport()->render(&img);
    }
    return Seconds(t0, Clock::now()) / repeats;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 mib = argc > 1 ? std::atoll(argv[1]) : 256;
    QTemporaryDir dir;
    const QByteArray big = QFile::encodeName(dir.path()) + "/big.bin";
    const QByteArray small = QFile::encodeName(dir.path()) + "/small.bin";
    WriteFile(big, mib << 20);
    WriteFile(small, 64 << 10);
    const QString text = QStringLiteral("no such text here");
    const QByteArray pattern = text.toLatin1();

    // Each side once to fill the system's file cache, then timed.
    BareSearch(big, pattern);
    tDumpReader reader;
    reader.open(big);
    const tCodePage &cp = CodePage(1252);

    auto t0 = Clock::now();
    const qint64 bare = BareSearch(big, pattern);
    auto t1 = Clock::now();
    const qint64 exact = DumpFindText(reader, text, true, 0, cp);
    auto t2 = Clock::now();
    const qint64 folded = DumpFindText(reader, text, false, 0, cp);
    auto t3 = Clock::now();
    QProcess grep;
    grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-F"), QStringLiteral("-a"), text,
                                        QFile::decodeName(big)});
    grep.waitForFinished(-1);
    auto t4 = Clock::now();

    const double tBare = Seconds(t0, t1), tExact = Seconds(t1, t2), tFolded = Seconds(t2, t3), tGrep = Seconds(t3, t4);
    std::printf("search of an absent text in %lld MiB (results %lld %lld %lld)\n", mib, bare, exact, folded);
    std::printf("  pread+memmem loop      %8.3f s  %7.0f MiB/s\n", tBare, mib / tBare);
    std::printf("  grep -c -F             %8.3f s  %7.0f MiB/s\n", tGrep, mib / tGrep);
    std::printf("  viewer, match case     %8.3f s  %7.0f MiB/s  ratio to loop %.2f, to grep %.2f\n", tExact,
                mib / tExact, tExact / tBare, tExact / tGrep);
    std::printf("  viewer, ignore case    %8.3f s  %7.0f MiB/s  ratio to loop %.2f, to grep %.2f\n", tFolded,
                mib / tFolded, tFolded / tBare, tFolded / tGrep);

    tHexView view;
    view.resize(700, 600);
    view.show();
    const int repeats = 200;
    const double pSmall = PaintScreen(view, small, repeats);
    const double pBig = PaintScreen(view, big, repeats);
    std::printf("paint of one screen (%d lines) near the end, hexadecimal mode\n", view.visibleLines());
    std::printf("  64 KiB file            %8.3f ms\n", pSmall * 1e3);
    std::printf("  %lld MiB file         %8.3f ms  ratio %.2f\n", mib, pBig * 1e3, pBig / pSmall);
    return 0;
}
