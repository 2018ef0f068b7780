// The single-instance guard between real processes.
#include "core/app/InstanceGuard.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The probe is a separate helper program. Given "hold", it prints its guard result and keeps
// running until killed; without arguments it prints the result and exits.
QString Probe() { return QStringLiteral(KOVRIN_HELPER_DIR "/guard_probe"); }

QProcessEnvironment EnvWithRuntime(const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    return env;
}

// Runs one probe to its end with the given runtime folder and returns its trimmed output, or
// "timeout" if it has not finished within 10 s.
QString RunProbe(const QString &runtime)
{
    QProcess p;
    p.setProcessEnvironment(EnvWithRuntime(runtime));
    p.start(Probe(), {});
    if (!p.waitForFinished(10000))
        return QStringLiteral("timeout");
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

TEST(InstanceGuard, SecondInstanceSeesTheFirstUntilItIsKilled)
{
    tTempDir runtime;
    QProcess first;
    first.setProcessEnvironment(EnvWithRuntime(runtime.path()));
    first.start(Probe(), {QStringLiteral("hold")});
    // Waiting for the first line ensures the first probe holds the guard before the second one is
    // started.
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(QString::fromLatin1(first.readLine()).trimmed(), QStringLiteral("first"));

    EXPECT_EQ(RunProbe(runtime.path()), QStringLiteral("running"));

    // A crash must not leave the program unable to start.
    ::kill(pid_t(first.processId()), SIGKILL);
    // SIGKILL gives the probe no chance to clean up, so a later probe reporting "first" shows that
    // the guard ends with the process that held it.
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(RunProbe(runtime.path()), QStringLiteral("first"));
}

TEST(InstanceGuard, RefusesBlankNameAndZeroSize)
{
    // A name made only of blanks and line breaks counts as blank, just as an empty size does.
    EXPECT_EQ(TakeInstanceGuard(QStringLiteral(" \t\r\n"), 32), tGuardResult::BadParameter);
    EXPECT_EQ(TakeInstanceGuard(QString::fromLatin1(InstanceGuardName), 0), tGuardResult::BadParameter);
}

TEST(InstanceGuard, PlantedLinkInRuntimeFolderIsNotFollowed)
{
    // The guard file is opened without following a link another user may
    // have placed there.
    tTempDir runtime;
    tTempDir elsewhere;
    const QByteArray victim = elsewhere.write("victim", "keep me");
    const QByteArray link = runtime.native() + "/" + InstanceGuardName;
    // The link points at a file in another folder. Taking the guard must fail with CannotCreate
    // and leave that file's bytes as they were.
    ASSERT_EQ(::symlink(victim.constData(), link.constData()), 0);
    qputenv("XDG_RUNTIME_DIR", runtime.native());
    EXPECT_EQ(TakeInstanceGuard(QString::fromLatin1(InstanceGuardName), 32), tGuardResult::CannotCreate);
    EXPECT_EQ(ReadWholeFile(victim), QByteArray("keep me"));
}
TEST(InstanceGuard, GuardFileThatIsNotPrivatelyOursIsNeitherUsedNorTouched)
{
    struct Case { const char *why; mode_t mode; uid_t owner; bool secondName; };
    // Three ways a guard file can be unsafe: readable by others, owned by another uid, or with a
    // second hard link. Each must give CannotCreate and keep the contents.
    const Case cases[] = {
        {"open to others", 0644, ::getuid(), false},
        {"another user's", 0600, ::getuid() + 1000, false},
        {"a second name of another file", 0600, ::getuid(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        tTempDir runtime;
        // The folder itself is made private, so only the file's own mode, owner or link count
        // decides the result.
        ASSERT_EQ(::chmod(runtime.native().constData(), 0700), 0);
        const QByteArray guard = runtime.write(InstanceGuardName, "someone's data");
        ASSERT_EQ(::chmod(guard.constData(), c.mode), 0);
        if (c.owner != ::getuid() && ::chown(guard.constData(), c.owner, gid_t(-1)) != 0)
            continue; // only root can hand a file to another user
        if (c.secondName) {
            ASSERT_EQ(::link(guard.constData(), (runtime.native() + "/other").constData()), 0);
        }
        qputenv("XDG_RUNTIME_DIR", runtime.native());
        EXPECT_EQ(TakeInstanceGuard(QString::fromLatin1(InstanceGuardName), 32), tGuardResult::CannotCreate);
        EXPECT_EQ(ReadWholeFile(guard), QByteArray("someone's data"));
    }
}

TEST(InstanceGuard, GuardFileOfAnEarlierRunIsLockedButNotTruncated)
{
    tTempDir runtime;
    ASSERT_EQ(::chmod(runtime.native().constData(), 0700), 0);
    // An existing file that is ours, mode 0600 and singly linked is taken as the guard: the result
    // is First and its contents stay unchanged.
    const QByteArray guard = runtime.write("Kovrin_guard_of_an_earlier_run", "left as it was");
    ASSERT_EQ(::chmod(guard.constData(), 0600), 0);
    qputenv("XDG_RUNTIME_DIR", runtime.native());
    EXPECT_EQ(TakeInstanceGuard(QStringLiteral("Kovrin_guard_of_an_earlier_run"), 32), tGuardResult::First);
    EXPECT_EQ(ReadWholeFile(guard), QByteArray("left as it was"));
}

TEST(InstanceGuard, WithoutAPrivateRuntimeFolderTheGuardLivesInTheUsersCacheFolder)
{
    tTempDir home;
    const QByteArray cache = home.native() + "/cache";
    qputenv("XDG_CACHE_HOME", cache);
    tTempDir open;
    ASSERT_EQ(::chmod(open.native().constData(), 0777), 0); // anybody could plant a file here
    // Both an empty runtime folder and one writable by everyone lead to the cache folder, and each
    // time that folder must exist with mode 0700.
    for (const QByteArray &runtime : {QByteArray(), open.native()}) {
        qputenv("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(GuardFolder(), QString::fromLocal8Bit(cache + "/kovrin-files"));
        struct stat st {};
        ASSERT_EQ(::stat((cache + "/kovrin-files").constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // Both variables are unset so later tests do not inherit these folders.
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
}
} // namespace
