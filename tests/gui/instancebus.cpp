// Two real starts meeting on a private D-Bus session bus (a dbus-daemon this
// test starts and stops): a second start of the program hands its paths, raw
// bytes and names that look like options included, to the running window and
// ends; without a session bus, or with nobody answering on it, it says so.
#include "core/app/AppName.h"
#include "core/app/InstanceGuard.h"
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "gui/app/InstanceBus.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"

#include "support/PrivateBus.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

bool RecordNothing(const QString &, tMsgKind) { return false; }

QByteArray PrivateFolder(const QByteArray &path)
{
    ::chmod(path.constData(), 0700); // as a session's runtime folder is
    return path;
}

// A child process started with byte arguments (QProcess would pass them
// through QString and lose what is not UTF-8). The event loop keeps running
// while it works, so the window of this process can answer it.
class tChild {
public:
    tChild(const QByteArray &program, const QList<QByteArray> &args, const QList<QByteArray> &env, const QByteArray &cwd)
    {
        QList<QByteArray> argStore = QList<QByteArray>{program} + args;
        QList<QByteArray> envStore;
        for (char **e = environ; *e; ++e) {
            const QByteArray entry(*e);
            const QByteArray name = entry.left(entry.indexOf('=') + 1);
            bool replaced = false;
            for (const QByteArray &mine : env)
                replaced |= mine.startsWith(name);
            if (!replaced)
                envStore.append(entry);
        }
        envStore += env;
        std::vector<char *> argv, envp;
        for (QByteArray &a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray &e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 2);
            if (::chdir(cwd.constData()) == 0)
                ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_err = fds[0];
        ::fcntl(m_err, F_SETFL, O_NONBLOCK);
    }
    ~tChild()
    {
        if (m_pid > 0 && m_status < 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_err >= 0)
            ::close(m_err);
    }
    // The exit code, or -1 when it did not end within the time.
    int wait(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (m_pid > 0 && m_status < 0 && t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            drain();
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        drain();
        return m_status;
    }
    void stop()
    {
        if (m_pid > 0 && m_status < 0) {
            ::kill(m_pid, SIGTERM);
            if (wait(10000) < 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_status = 128;
            }
        }
    }
    QByteArray errors;

private:
    void drain()
    {
        char buf[4096];
        ssize_t n;
        while (m_err >= 0 && (n = ::read(m_err, buf, sizeof buf)) > 0)
            errors.append(buf, n);
    }
    pid_t m_pid = -1;
    int m_status = -1;
    int m_err = -1;
};

class HandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon";
        SetMsgHook(&RecordNothing);
        SetProgramFilePathForTest(dir.path() + QStringLiteral("/kovrin-files"));
        LoadSettings();
        Language = 0;
        LangIndex = 0;
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("kovrin-test"));
        SetMsgHook(nullptr);
    }
    // The environment of a start of the program in this test.
    QList<QByteArray> env(const QByteArray &busAddress, const QByteArray &runtime) const
    {
        return {"DBUS_SESSION_BUS_ADDRESS=" + busAddress, "XDG_RUNTIME_DIR=" + runtime, "QT_QPA_PLATFORM=offscreen",
                "KOVRIN_NO_ERROR_BOX=1", "SDL_AUDIODRIVER=dummy", "LC_ALL=C.UTF-8"};
    }
    // This process becomes the running instance of the runtime folder.
    void holdGuard()
    {
        qputenv("XDG_RUNTIME_DIR", runtime);
        ASSERT_EQ(TakeInstanceGuard(QString::fromLatin1(InstanceGuardName), 32), tGuardResult::First);
    }
    tPrivateBus bus;
    tTempDir dir;
    QByteArray runtime = PrivateFolder(dir.mkdir("runtime"));
};

TEST_F(HandOver, ASecondStartHandsItsPathsToTheRunningWindow)
{
    holdGuard();
    TfrmKovrin w;
    w.show();
    tInstanceService service([&w](const QList<QByteArray> &paths) { w.ReceivePaths(paths); });
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(bus.address), QStringLiteral("kovrin-test"));
    ASSERT_TRUE(service.registerOn(connection));

    const QByteArray a = dir.write("work/a.jpg", "1");
    const QByteArray b = dir.write("work/folder/deep/b.txt", "2");
    const QByteArray raw = dir.write("work/raw-\xFF\xFE.jpg", "3");
    const QByteArray dashed = dir.write("work/-style", "4");
    // Relative to the second start's working folder; after "--" even a
    // name Qt knows as an option is a path.
    tChild second(KOVRIN_PROGRAM, {"a.jpg", "folder", "--", "raw-\xFF\xFE.jpg", "-style"},
                  env(bus.address, runtime), dir.native() + "/work");
    ASSERT_EQ(second.wait(60000), 0) << second.errors.constData();
    QTRY_COMPARE_WITH_TIMEOUT(w.model()->rowCount(), 4, 30000);
    QSet<QByteArray> listed;
    for (const FileRow &r : w.model()->rows())
        listed.insert(r.nativePath());
    EXPECT_EQ(listed, (QSet<QByteArray>{a, b, raw, dashed}));
}

TEST_F(HandOver, WithoutABusOrAnAnswerTheSecondStartSaysSo)
{
    holdGuard();
    const QByteArray a = dir.write("a.jpg", "1");
    tChild noBus(KOVRIN_PROGRAM, {a}, env("unix:path=" + dir.native() + "/no-bus-here", runtime), dir.native());
    EXPECT_EQ(noBus.wait(60000), 1);
    EXPECT_TRUE(noBus.errors.contains(QByteArray(txtNoSessionBus.s[0]))) << noBus.errors.constData();

    // A bus, but the running instance is not on it.
    tChild noAnswer(KOVRIN_PROGRAM, {a}, env(bus.address, runtime), dir.native());
    EXPECT_EQ(noAnswer.wait(60000), 1);
    EXPECT_TRUE(noAnswer.errors.contains(QByteArray(txtNoAnswer.s[0]))) << noAnswer.errors.constData();
}

TEST_F(HandOver, TheProgramTakesItsNameOnTheBusAndALaterStartReachesIt)
{
    // Both ends are the program itself, in a folder of its own (its settings
    // and log go beside it).
    const QByteArray bin = dir.mkdir("bin") + "/kovrin-files";
    ASSERT_TRUE(QFile::copy(QStringLiteral(KOVRIN_PROGRAM), QFile::decodeName(bin)));
    const QByteArray a = dir.write("a.jpg", "1");
    tChild first(bin, {}, env(bus.address, runtime), dir.native());
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(bus.address), QStringLiteral("kovrin-test"));
    QTRY_VERIFY_WITH_TIMEOUT(connection.interface()->isServiceRegistered(QString::fromLatin1(AppId)).value(), 60000);
    tChild second(bin, {a}, env(bus.address, runtime), dir.native());
    EXPECT_EQ(second.wait(60000), 0) << second.errors.constData();
    first.stop();
}

} // namespace
