// Start-up: from starting the program to its main window shown and active,
// beside a bare Qt Widgets window shown by this benchmark itself (started as
// a child process of its own, "--bare"), which is the least a Qt program
// with one window does. Both stop at the same moment: the first activation of
// their window. The program is told to stop there by KOVRIN_EXIT_WHEN_SHOWN.
//
//   bench_startup [--rounds N] [--platform offscreen|xcb]
//
// With --platform xcb both draw on the X server in DISPLAY (Xvfb will do).
//
// A bare window draws no text, so it never starts the system's font
// configuration, which any window with one line of text pays for; a second,
// informative case sets the program beside a bare window with one label.
#include "BenchStats.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <sys/stat.h>
#include <cstring>

namespace {

// The bare window: as small as a Qt Widgets program gets.
class tBareWindow : public QWidget {
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::WindowActivate)
            std::_Exit(0);
        return QWidget::event(e);
    }
};

int RunBare(int argc, char **argv, bool withText)
{
    QApplication app(argc, argv);
    tBareWindow w;
    w.resize(666, 444);
    if (withText)
        new QLabel(QStringLiteral("Kovrin files"), &w);
    w.show();
    w.activateWindow();
    return app.exec();
}

std::string Option(int argc, char **argv, const char *name, const char *fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--bare") == 0 || std::strcmp(argv[i], "--bare-text") == 0)
            return RunBare(argc, argv, std::strcmp(argv[i], "--bare-text") == 0);

    const int rounds = bench::Rounds(argc, argv, 15);
    const std::string platform = Option(argc, argv, "--platform", "offscreen");
    // A private runtime folder (the instance guard) and home (settings and
    // log when the program's folder is not writable), made once.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("run"));
    ::chmod(QFile::encodeName(home.path() + QStringLiteral("/run")).constData(), 0700);
    const std::vector<std::string> env = {
        "QT_QPA_PLATFORM=" + platform,
        "XDG_RUNTIME_DIR=" + (home.path() + QStringLiteral("/run")).toStdString(),
        "HOME=" + home.path().toStdString(),
        "SDL_AUDIODRIVER=dummy",
        "KOVRIN_EXIT_WHEN_SHOWN=1",
    };
    auto timed = [&](const std::vector<std::string> &args) {
        int status = -1;
        const double t = bench::RunProcess(args, env, nullptr, &status);
        if (status != 0) {
            std::fprintf(stderr, "%s ended with status %d\n", args[0].c_str(), status);
            std::exit(1);
        }
        return t;
    };
    // A first run of each fills the system's caches with the libraries and
    // fonts; start-up from a warm cache is what users meet all day.
    timed({KOVRIN_PROGRAM});
    timed({bench::SelfPath(), "--bare"});
    timed({bench::SelfPath(), "--bare-text"});

    bench::tCase c;
    c.name = "start-up to the main window shown (" + platform + ")";
    c.peerName = "a bare Qt Widgets window shown and active";
    c.target = 1.3;
    c.program = [&] { return timed({KOVRIN_PROGRAM}); };
    c.peer = [&] { return timed({bench::SelfPath(), "--bare"}); };
    bench::Run(c, rounds);

    bench::tCase t = c;
    t.name = "start-up to the main window shown, beside a window with text (" + platform + ")";
    t.peerName = "a bare window with one label shown and active";
    t.target = 0;
    t.peer = [&] { return timed({bench::SelfPath(), "--bare-text"}); };
    bench::Run(t, rounds);
    bench::Tally().print();
    return 0;
}
