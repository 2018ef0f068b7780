// A job killed with SIGKILL in the middle: nothing lost, nothing half-written
// under a final name.
#include "FileOpSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace fotest;

namespace {

constexpr int Files = 8;
constexpr qint64 FileSize = 8 << 20;

// Starts the helper and kills it once it reports `killAt` bytes done.
// Returns false when the job ended before it could be killed.
bool runAndKill(const QStringList &args, qint64 killAt)
{
    QProcess p;
    p.start(QStringLiteral(KOVRIN_HELPER_DIR "/fileop_run"), args);
    if (!p.waitForStarted())
        return false;
    QByteArray pending;
    while (p.state() == QProcess::Running) {
        if (!p.waitForReadyRead(10000))
            break;
        pending += p.readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.startsWith("P ") && line.mid(2).toLongLong() >= killAt) {
                ::kill(pid_t(p.processId()), SIGKILL);
                p.waitForFinished();
                return p.exitStatus() == QProcess::CrashExit;
            }
        }
    }
    p.waitForFinished();
    return false;
}

// Every file is whole in the source or the target (or both), and every
// name in the target holds exactly the data of the source of that name.
void expectNothingLost(const QByteArray &srcDir, const QByteArray &target)
{
    std::map<QByteArray, int> seen;
    for (const QByteArray &name : listDir(target)) {
        ASSERT_TRUE(name.startsWith('f')) << "stray file in the target: " << name.constData();
        const int i = name.mid(1).toInt();
        EXPECT_EQ(readFile(target + "/" + name), content(i, FileSize)) << name.constData();
        ++seen[name];
    }
    for (int i = 0; i < Files; ++i) {
        const QByteArray name = "f" + QByteArray::number(i);
        const QByteArray s = srcDir + "/" + name;
        if (exists(s))
            EXPECT_EQ(readFile(s), content(i, FileSize)) << "source " << name.constData();
        else
            EXPECT_EQ(seen[name], 1) << name.constData() << " is neither in the source nor in the target";
    }
}

QStringList helperArgs(const char *op, const QByteArray &target, const QByteArray &srcDir)
{
    QStringList a{QString::fromLatin1(op), QString::fromUtf8(target), QStringLiteral("--slow")};
    for (int i = 0; i < Files; ++i)
        a << QString::fromUtf8(srcDir + "/f" + QByteArray::number(i));
    return a;
}

void makeSources(const QByteArray &dir)
{
    makeDir(dir);
    for (int i = 0; i < Files; ++i)
        ASSERT_TRUE(writeFile(dir + "/f" + QByteArray::number(i), content(i, FileSize)));
}

} // namespace

TEST(FileOpKilled, CopyKilledMidwayLeavesOnlyWholeFiles)
{
    QTemporaryDir tmp;
    const QByteArray root = tmp.path().toUtf8();
    makeSources(root + "/src");
    for (qint64 at : {FileSize / 2, 3 * FileSize + FileSize / 3}) {
        const QByteArray target = makeDir(root + "/t" + QByteArray::number(at));
        ASSERT_TRUE(runAndKill(helperArgs("copy", target, root + "/src"), at)) << "the job ended before the kill";
        expectNothingLost(root + "/src", target);
        EXPECT_LT(listDir(target).size(), size_t(Files));
    }
}

TEST(FileOpKilled, CrossDeviceMoveKilledMidwayLosesNothing)
{
    QTemporaryDir tmp;
    const QByteArray root = tmp.path().toUtf8();
    SmallFs fs("200m");
    if (!fs.mounted)
        GTEST_SKIP() << fs.why;
    // disk -> tmpfs and tmpfs -> disk
    const QByteArray diskSrc = root + "/src", diskTarget = root + "/target";
    makeSources(diskSrc);
    makeDir(diskTarget);
    ASSERT_TRUE(runAndKill(helperArgs("move", fs.path, diskSrc), 2 * FileSize + 100));
    expectNothingLost(diskSrc, fs.path);

    const QByteArray tmpSrc = makeDir(fs.path + "/src");
    for (const QByteArray &n : listDir(fs.path))
        if (n != "src")
            ::unlink((fs.path + "/" + n).constData());
    makeSources(tmpSrc);
    ASSERT_TRUE(runAndKill(helperArgs("move", diskTarget, tmpSrc), 5 * FileSize));
    expectNothingLost(tmpSrc, diskTarget);
}
