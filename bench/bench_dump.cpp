// The dump viewer on big files, beside the least a peer must do for the same
// answer:
// - the search for a text that is not in a file of text (1 GiB), ignore case
//   and match case, against `LC_ALL=C grep -c -i -F` / `grep -c -F` run as
//   processes, warm and cold; match case also against a bare pread + memmem
//   loop, the way the viewer searched before (it must not get slower);
// - one screen painted near the end of the big file against the same near the
//   end of a 64 KiB file (the viewer reads only the lines it shows);
// - a 10 GiB file opened and its first page painted, against `head -c 4096`
//   of it run as a process. The program side is this benchmark started again
//   as a driver process, which times itself from before it builds the
//   viewer's control to after the first page is painted; the window's
//   program has its fonts set up by then, so the driver does that before the
//   clock starts.
// Usage: bench_dump [--rounds N] [MiB]   (defaults 5 and 1024)
#include "BenchStats.h"
#include "core/viewer/DumpLayout.h"
#include "core/viewer/DumpReader.h"
#include "core/viewer/DumpSearch.h"
#include "gui/viewer/HexView.h"
#include "gui/ui/Cursors.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char Absent[] = "no such text here";

// Lines of English-like words, from a fixed seed; none of them is "such".
void WriteText(const QByteArray &path, qint64 size)
{
    static const char *const words[] = {"the",  "of",     "and",    "to",     "in",      "is",   "was",
                                        "for",  "that",   "with",   "on",     "as",      "by",   "File",
                                        "list", "Folder", "target", "copy",   "move",    "data", "Report",
                                        "draft", "notes", "main",   "utils",  "Summer",  "scan", "letter",
                                        "text", "here",   "no",     "budget", "invoice", "TEXT", "Here"};
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string block;
    quint32 x = 20111119;
    auto next = [&x](quint32 bound) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % bound;
    };
    for (qint64 done = 0; done < size;) {
        block.clear();
        while (block.size() < (1u << 20)) {
            const quint32 n = 3 + next(12);
            for (quint32 i = 0; i < n; ++i) {
                block += words[next(sizeof words / sizeof *words)];
                block += i + 1 < n ? ' ' : '\n';
            }
        }
        const size_t len = size_t(qMin<qint64>(qint64(block.size()), size - done));
        if (::write(fd, block.data(), len) != ssize_t(len))
            break;
        done += qint64(len);
    }
    ::close(fd);
}

qint64 BareSearch(const QByteArray &path, const QByteArray &pattern)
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

// The viewer's search as the window runs it: its own reader, from the top.
double ViewerSearch(const QByteArray &path, bool matchCase)
{
    qint64 found = 0;
    const double s = bench::Time([&] {
        tDumpReader reader;
        reader.open(path);
        found = tDumpSearch(QString::fromLatin1(Absent), matchCase, CodePage(1252)).findNext(reader, 0);
    });
    if (found != -1)
        std::printf("the viewer found the absent text at %lld\n", found);
    return s;
}

double Grep(const QByteArray &path, bool matchCase)
{
    static const std::string grep = bench::Which("grep");
    std::vector<std::string> args = {grep, "-c", "-F"};
    if (!matchCase)
        args.push_back("-i");
    args.insert(args.end(), {"--", Absent, path.toStdString()});
    std::string out;
    const double s = bench::RunProcess(args, {"LC_ALL=C"}, &out);
    if (out != "0\n")
        std::printf("grep answered %s", out.c_str());
    return s;
}

// Seconds per paint of one screen near the end of the file.
double PaintNearEnd(tHexView &view, const QByteArray &path, int repeats)
{
    view.openFile(path);
    QImage img(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    return bench::Time([&] {
               for (int i = 0; i < repeats; ++i) {
                   view.setTopLine(view.layout().lineCount() - 1 - (i % 8) * view.visibleLines());
                   view.viewport()->render(&img);
               }
           })
        / repeats;
}

// The driver: the control built, the file opened and the first page painted,
// with the seconds it took on standard output.
int PaintFirstPage(int argc, char **argv, const char *path)
{
    QApplication app(argc, argv);
    {
        // What the running program has done before the viewer opens: its
        // windows have drawn text and set their cursors.
        QLabel label(QStringLiteral("Kovrin files"));
        SetCursorSlot(&label, crArrow3D);
        QImage img(200, 30, QImage::Format_ARGB32_Premultiplied);
        label.resize(img.size());
        label.render(&img);
    }
    // The window's picture exists before the file is opened (it shows the
    // stage before the viewer): the page is painted into one made beforehand.
    QImage screen(700, 400, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    int lines = 0;
    const double s = bench::Time([&] {
        tHexView view;
        view.resize(680, 330); // the view in a viewer window of its first size
        view.show();
        view.openFile(path);
        view.viewport()->render(&screen);
        lines = view.visibleLines();
    });
    std::printf("%.9f %d\n", s, lines);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--paint-first-page") == 0)
        return PaintFirstPage(argc, argv, argv[2]);
    QApplication app(argc, argv);
    const int rounds = bench::Rounds(argc, argv, 5);
    const qint64 mib = std::max(1LL, bench::Numbers(argc, argv, {1024}).front());

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kovrin-bench-dump-XXXXXX"));
    const QByteArray text = QFile::encodeName(dir.path()) + "/text.txt";
    const QByteArray small = QFile::encodeName(dir.path()) + "/small.txt";
    const QByteArray huge = QFile::encodeName(dir.path()) + "/huge.bin";
    std::printf("preparing %lld MiB of text, 64 KiB of text and a 10 GiB file (its first 64 MiB written, "
                "the rest a hole) under %s ...\n",
                mib, qPrintable(dir.path()));
    std::fflush(stdout);
    WriteText(text, mib << 20);
    WriteText(small, 64 << 10);
    WriteText(huge, 64 << 20);
    if (::truncate(huge.constData(), 10LL << 30) != 0)
        std::printf("cannot make the 10 GiB file\n");
    const std::string self = bench::SelfPath();
    const std::string size = mib >= 1024 && mib % 1024 == 0 ? std::to_string(mib / 1024) + " GiB"
                                                            : std::to_string(mib) + " MiB";

    // Fill the caches for the warm cases.
    Grep(text, true);
    ViewerSearch(text, true);

    for (bool cold : {false, true}) {
        const char *state = cold ? "cold" : "warm";
        for (bool matchCase : {false, true}) {
            bench::tCase c;
            c.name = "search " + size + " of text for an absent text, " + (matchCase ? "match case" : "ignore case")
                + ", " + state;
            c.peerName = std::string("LC_ALL=C grep -c ") + (matchCase ? "" : "-i ") + "-F as a process";
            c.target = !cold && !matchCase ? 0.6 : 0; // cold, the disk sets the pace
            c.cold = cold;
            c.program = [&, matchCase] { return ViewerSearch(text, matchCase); };
            c.peer = [&, matchCase] { return Grep(text, matchCase); };
            bench::Run(c, rounds);
        }
    }
    {
        bench::tCase c;
        c.name = "search " + size + " of text for an absent text, match case, warm, against the plain loop";
        c.peerName = "pread of 1 MiB blocks + memmem, in-process";
        c.target = 1.0; // the viewer searched with this loop before
        c.program = [&] { return ViewerSearch(text, true); };
        c.peer = [&] {
            return bench::Time([&] {
                if (BareSearch(text, Absent) != -1)
                    std::printf("the loop found the absent text\n");
            });
        };
        bench::Run(c, rounds);
    }

    {
        tHexView view;
        view.resize(700, 600);
        view.show();
        const int repeats = 200;
        bench::tCase c;
        c.name = "paint one screen near the end of the " + size + " file, hexadecimal mode, per paint";
        c.peerName = "the same near the end of a 64 KiB file";
        c.target = 1.1; // the same: only the lines in view are read
        c.rounds = 15;
        c.program = [&] { return PaintNearEnd(view, text, repeats); };
        c.peer = [&] { return PaintNearEnd(view, small, repeats); };
        bench::Run(c, rounds);
    }

    {
        bench::tCase c;
        c.name = "open a 10 GiB file and paint the first page, warm";
        c.peerName = "head -c 4096 as a process (fork to exit); program timed inside a driver process, "
                     "from building the control to the first page painted";
        c.target = 1.5;
        c.rounds = 25;
        c.program = [&] {
            std::string out;
            bench::RunProcess({self, "--paint-first-page", huge.toStdString()}, {}, &out);
            double seconds = 0;
            int lines = 0;
            if (std::sscanf(out.c_str(), "%lf %d", &seconds, &lines) != 2 || lines < 15)
                std::printf("the driver painted %d lines\n", lines);
            return seconds;
        };
        const std::string head = bench::Which("head");
        c.peer = [&] { return bench::RunProcess({head, "-c", "4096", huge.toStdString()}); };
        c.program(); // caches filled for both
        bench::Run(c, rounds);
    }
    bench::Tally().print();
    return 0;
}
