// Files on the shares KDE's Dolphin has open, coming in by their KIO URLs
// through kio-fuse on the session bus, on the real main window offscreen.
// A program of its own: the window asks the process's session bus, which
// Qt connects once, and here that must be the share's.
#include "core/texts/LangTexts.h"
#include "gui/FilesInFixture.h"
#include "gui/collect/KioFuse.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/ShadowLabel.h"
#include "support/MountedFs.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <csignal>
#include <sys/stat.h>

namespace {

QByteArray writeServerFile(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("data") == 4) << path.constData();
    return path;
}

// Dolphin drags and copies a file on a share it has open as its KIO URL.
// With kio-fuse on the session bus, as on a KDE desktop, dropped and pasted
// URLs load the files through kio-fuse's folder (blanks and '%' in names
// included), a file the share does not have is reported as not found, and a
// folder dropped on the target's button becomes the target. While kio-fuse
// has not answered, the window says what it waits for and stays free, and
// Cancel ends the wait with nothing added.
TEST_F(FilesIn, FilesOnSharesOpenInKdeComeInThroughKioFuse)
{
    QString why;
    auto fs = tMountedFs::mount(tMountedFs::Kind::KioSmb, 0, &why);
    ASSERT_TRUE(fs) << why.toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", fs->busAddress());
    ASSERT_TRUE(KioFuseOnBus(QDBusConnection::sessionBus())) << "the session bus is not the share's";
    // Made on the server's side, as the files of a NAS are.
    const QByteArray server = fs->remotePath();
    ASSERT_EQ(::mkdir((server + "/sub").constData(), 0755), 0);
    writeServerFile(server + "/sub/a b%.txt");
    writeServerFile(server + "/top.txt");
    const QByteArray uri = fs->shareUri();

    ASSERT_TRUE(drop(w->ListView->viewport(), uri + "/sub/a%20b%25.txt\r\n" + uri + "/missing.txt\r\n" + uri + "/top.txt\r\n"));
    settle();
    EXPECT_EQ(listed(), (QSet<QByteArray>{fs->path() + "/sub/a b%.txt", fs->path() + "/top.txt"}));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_TRUE(g_messages[0].text.startsWith(Tr(txtNotAdded)));
    EXPECT_TRUE(g_messages[0].text.contains(QStringLiteral("missing.txt")));

    // Dolphin's Copy puts the same URLs on the clipboard.
    paste(QStringLiteral("text/uri-list"), uri + "/top.txt\r\n");
    EXPECT_EQ(listed(), QSet<QByteArray>{fs->path() + "/top.txt"});
    EXPECT_TRUE(g_messages.empty());

    ASSERT_TRUE(drop(w->btnTarget_Set, uri + "/sub/\r\n"));
    settle();
    EXPECT_EQ(w->edTarget->text(), QFile::decodeName(fs->path()) + "/sub/");

    // kio-fuse does not answer (stopped) for a folder it has not opened yet.
    w->ClearClick();
    g_messages.clear();
    ASSERT_EQ(::mkdir((server + "/later").constData(), 0755), 0);
    writeServerFile(server + "/later/x.txt");
    struct Stopped {
        pid_t pid;
        ~Stopped() { ::kill(pid, SIGCONT); }
    } stopped{fs->daemonPid()};
    ASSERT_NE(stopped.pid, 0);
    ASSERT_EQ(::kill(stopped.pid, SIGSTOP), 0);
    // Cancel is pressed once the wait shows, as a user would.
    bool sawWait = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
        if (!w->btnCancelLoad->isVisible())
            return;
        sawWait = w->IsBusy && w->lblLoading->text() == Tr(txtOpeningShare)
            && w->lblLoadingInfo->text().contains(QStringLiteral("later"));
        watch.stop();
        w->btnCancelLoad->click();
    });
    watch.start(50);
    ASSERT_TRUE(drop(w->ListView->viewport(), uri + "/later/x.txt\r\n"));
    settle();
    EXPECT_TRUE(sawWait);
    EXPECT_FALSE(w->IsBusy);
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_TRUE(g_messages.empty());
}

} // namespace
