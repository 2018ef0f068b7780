// A second start of the whole program while the first one runs: two real
// processes on the offscreen platform, each with a private home and runtime
// folder (so the instance guard is the test's own), watched through the
// program's window probe (gui/app/WindowProbe.h).
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One window from a probe report: its class name, its geometry, and the text and rectangle of each
// of its buttons, in report order.
struct tShownWindow {
    QString className;
    QRect geometry;
    std::vector<std::pair<QString, QRect>> buttons;
};
using tSnapshot = std::vector<tShownWindow>;

// Reads four words from index from as x, y, width, height; for "window TfrmKovrin 10 20 300 200"
// and from 2 it gives QRect(10, 20, 300, 200), and a word that is not a number becomes 0.
QRect RectOf(const QList<QByteArray> &w, int from)
{
    return QRect(w[from].toInt(), w[from + 1].toInt(), w[from + 2].toInt(), w[from + 3].toInt());
}

class SecondStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program keeps its settings and log beside itself: a copy of it
        // in the test's folder keeps them there.
        dir.mkdir("prog");
        // A hard link costs nothing; the copy is only the fallback when linking fails, for example
        // when the test folder is on another file system.
        program = dir.path() + QStringLiteral("/prog/kovrin-files");
        if (::link(KOVRIN_PROGRAM, QFile::encodeName(program).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(KOVRIN_PROGRAM), program));
        }
        dir.mkdir("home");
        // The runtime folder holds the instance guard, so both starts of a test meet the same
        // guard there; it is made private to the user (mode 0700), as runtime folders are expected
        // to be.
        dir.mkdir("run");
        ::chmod((dir.native() + "/run").constData(), 0700);
    }
    void TearDown() override
    {
        // Kills anything still running, so that no process outlives the test and its temporary
        // folder.
        for (auto &p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }
    // Returns a pointer owned by processes, valid until the fixture is destroyed; each call gets
    // the same home, config, state and runtime folders.
    QProcess *start()
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("KOVRIN_NO_ERROR_BOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("KOVRIN_WINDOW_PROBE"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/home/.config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.path() + QStringLiteral("/home/.local/state"));
        p->setProcessEnvironment(env);
        // Standard output carries the probe's reports and is parsed line by line; standard error
        // stays apart for the failure messages.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(program, {});
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(p->waitForStarted(10000));
        processes.push_back(std::move(p));
        return processes.back().get();
    }
    // The probe's report once a window of that class shows and the windows
    // have come to rest (no new report for a second).
    static std::optional<tSnapshot> WaitForWindow(QProcess *p, const QString &className)
    {
        // t bounds the whole wait to 30 seconds; quiet counts the time since the last report that
        // held the class.
        QElapsedTimer t, quiet;
        t.start();
        tSnapshot current;
        std::optional<tSnapshot> found;
        while (t.elapsed() < 30000) {
            if (found && quiet.elapsed() > 1000)
                return found;
            // A report is a "window" line followed by that window's "button" lines, one such group
            // per window, closed by an "end" line.
            while (p->canReadLine()) {
                // An empty line splits into one empty word, so w[0] is always there.
                const QByteArray line = p->readLine().trimmed();
                const QList<QByteArray> w = line.split(' ');
                if (w[0] == "window" && w.size() == 6) {
                    current.push_back({QString::fromUtf8(w[1]), RectOf(w, 2), {}});
                } else if (w[0] == "button" && w.size() >= 5 && !current.empty()) {
                    // The text is everything from word 5 on, joined again with single spaces, so
                    // "Close" or a text with spaces survives; words 1 to 4 are the rectangle.
                    current.back().buttons.emplace_back(QString::fromUtf8(line.split(' ').mid(5).join(' ')),
                                                        RectOf(w, 1));
                } else if (w[0] == "end") {
                    // The whole report is kept only if some window in it has the class; a later
                    // report without it does not clear found, and current is emptied either way.
                    for (const tShownWindow &s : current)
                        if (s.className == className) {
                            found = current;
                            quiet.start();
                        }
                    current.clear();
                }
            }
            // An ended process gives nullopt even when a matching report was already found.
            if (p->state() == QProcess::NotRunning)
                return std::nullopt;
            p->waitForReadyRead(100);
        }
        // At the deadline the last matching report, if any, is returned without the quiet second.
        return found;
    }
    tTempDir dir;
    QString program;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(SecondStart, ShowsTheRunningWindowUncoveredAndItsCloseButtonEndsIt)
{
    QProcess *first = start();
    // The first start must reach its main window before the second one starts, so the guard is
    // already taken.
    ASSERT_TRUE(WaitForWindow(first, QStringLiteral("TfrmKovrin"))) << first->readAllStandardError().constData();

    QProcess *second = start();
    const std::optional<tSnapshot> shown = WaitForWindow(second, QStringLiteral("TfrmRunning"));
    ASSERT_TRUE(shown) << second->readAllStandardError().constData();
    // running is never left null here: WaitForWindow returns only a report that contains this
    // class.
    const tShownWindow *running = nullptr;
    for (const tShownWindow &s : *shown)
        if (s.className == QLatin1String("TfrmRunning"))
            running = &s;
    // Nothing of the second start (the splash above all) lies over it.
    for (const tShownWindow &s : *shown)
        EXPECT_TRUE(&s == running || !s.geometry.intersects(running->geometry))
            << s.className.toStdString() << " covers the running window";
    // A default QRect is invalid, so the ASSERT below fails when no button reads "Close".
    QRect close;
    for (const auto &[text, rect] : running->buttons)
        if (text == QLatin1String("Close"))
            close = rect;
    ASSERT_TRUE(close.isValid());
    EXPECT_TRUE(running->geometry.contains(close));

    // The probe takes commands on standard input; the click goes to the centre of the Close
    // button, and the probe answers with a "clicked <class>" line.
    second->write(QStringLiteral("click %1 %2\n").arg(close.center().x()).arg(close.center().y()).toUtf8());
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardOutput().contains("clicked TQuorBitBtn"));
    // The second start must end on its own, with exit code 0, while the first keeps running.
    EXPECT_EQ(first->state(), QProcess::Running); // the first instance is not touched
}

} // namespace
