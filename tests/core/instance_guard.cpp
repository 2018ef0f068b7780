// The single-instance guard between real processes.
#include "core/app/InstanceGuard.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

namespace {
QString Probe() { return QStringLiteral(KOVRIN_HELPER_DIR "/guard_probe"); }

QProcessEnvironment EnvWithRuntime(const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    return env;
}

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
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(QString::fromLatin1(first.readLine()).trimmed(), QStringLiteral("first"));

    EXPECT_EQ(RunProbe(runtime.path()), QStringLiteral("running"));

    // A crash must not leave the program unable to start.
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(RunProbe(runtime.path()), QStringLiteral("first"));
}

TEST(InstanceGuard, RefusesBlankNameAndZeroSize)
{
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
    ASSERT_EQ(::symlink(victim.constData(), link.constData()), 0);
    qputenv("XDG_RUNTIME_DIR", runtime.native());
    EXPECT_EQ(TakeInstanceGuard(QString::fromLatin1(InstanceGuardName), 32), tGuardResult::CannotCreate);
    EXPECT_EQ(ReadWholeFile(victim), QByteArray("keep me"));
}
} // namespace
