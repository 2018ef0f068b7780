// Files coming in from the desktop, on the real main window offscreen:
// text/uri-list drops on the list and the source button (files, a folder tree
// with a link loop, URIs that are no local files, missing files, a drop while
// a load runs), rows dragged out, Add folder with its filter and Cancel, and
// lists saved and opened again with names no text encoding survives, files
// pasted from a file manager, files on shares the file manager has open,
// and a folder dropped on the target.
#include "core/app/Settings.h"
#include "core/collect/UriList.h"
#include "core/texts/LangTexts.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/ShadowLabel.h"
#include "gui/util/FileDialogs.h"

#include "gui/collect/JobRunner.h"

#include "gui/FilesInFixture.h"
#include "support/MountedFs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST_F(FilesIn, DroppedFilesAndFoldersBecomeRowsAndLinksAreNotFollowed)
{
    const QByteArray spaced = dir.write("in/a b.txt", "1");
    const QByteArray raw = dir.write("in/raw-\xFF\xFE.dat", "2");
    const QByteArray tree = dir.mkdir("tree");
    const QByteArray x = dir.write("tree/x.jpg", "3");
    const QByteArray y = dir.write("tree/sub/y.png", "4");
    const QByteArray hidden = dir.write("tree/.hidden", "5");
    ::symlink(tree.constData(), (tree + "/sub/loop").constData());
    ::symlink(x.constData(), (tree + "/link-to-x.jpg").constData());

    // Written as a file manager writes it: percent-encoded, CR LF.
    const QByteArray list = "file://" + dir.native() + "/in/a%20b.txt\r\n" + FileUri(raw) + "\r\n" + FileUri(tree) + "\r\n";
    ASSERT_TRUE(drop(w->ListView->viewport(), list));
    settle();
    EXPECT_EQ(listed(), (QSet<QByteArray>{spaced, raw, x, y, hidden}));
    EXPECT_EQ(w->model()->rowCount(), 5) << "the loop and the link add nothing";
    EXPECT_EQ(w->lblFiles->text(), QStringLiteral("5"));
    EXPECT_EQ(w->SortKind, 0);
    EXPECT_FALSE(w->IsBusy);
    EXPECT_EQ(w->PanelPageControl->currentWidget(), w->pnlViewer);
    EXPECT_TRUE(g_messages.empty());

    // The source button takes drops too; the same file again is a duplicate.
    ASSERT_TRUE(drop(w->btnSource, FileUri(x) + "\r\n"));
    settle();
    EXPECT_EQ(w->model()->rowCount(), 6);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, QStringLiteral("Found duplication 1 file(s)"));
}

TEST_F(FilesIn, DropsThatAreNoLocalFilesAreReportedAndTheRestIsAdded)
{
    const QByteArray a = dir.write("a.txt", "1");
    const QByteArray gone = dir.native() + "/gone.txt";
    ASSERT_TRUE(drop(w->ListView->viewport(), "smb://server/share/doc.txt\r\n" + FileUri(a) + "\r\nsftp://box/x\r\n" +
                                                  FileUri(gone) + "\r\n"));
    settle();
    EXPECT_EQ(listed(), QSet<QByteArray>{a});
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0].kind, mkError);
    EXPECT_TRUE(g_messages[0].text.startsWith(Tr(txtOnlyLocalFiles)));
    EXPECT_TRUE(g_messages[0].text.contains(QStringLiteral("smb://server/share/doc.txt")));
    EXPECT_TRUE(g_messages[0].text.contains(QStringLiteral("sftp://box/x")));
    EXPECT_TRUE(g_messages[1].text.startsWith(Tr(txtNotAdded)));
    EXPECT_TRUE(g_messages[1].text.contains(QString::fromUtf8(gone)));

    // Text that is no list of URIs is not taken at all.
    QMimeData text;
    text.setText(QStringLiteral("/etc/passwd"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->ListView->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// GNOME's Files drags and copies a file on a share it has opened as the
// share's URI. On each kind of share, opened through GVfs as Files opens it,
// dropped and pasted URIs load the files through GVfs's FUSE folder, names
// with blanks and '%' included; a URI of a share that is not open (here
// on another server) is reported as before.
TEST_F(FilesIn, FilesOnSharesOpenInTheFileManagerComeInByTheirUris)
{
    using Kind = tMountedFs::Kind;
    for (const Kind kind : {Kind::GvfsSmb, Kind::GvfsSftp, Kind::GvfsDav, Kind::GvfsFtp}) {
        SCOPED_TRACE(tMountedFs::kindName(kind));
        QString why;
        auto fs = tMountedFs::mount(kind, 0, &why);
        ASSERT_TRUE(fs) << why.toStdString();
        const QByteArray sub = fs->path() + "/sub";
        ASSERT_EQ(::mkdir(sub.constData(), 0755), 0);
        for (const QByteArray &name : {sub + "/a b%.txt", fs->path() + "/top.txt"}) {
            QFile f(QFile::decodeName(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("data") == 4);
        }
        const QByteArray uri = fs->shareUri();
        const QByteArray closed = QByteArray(uri).replace("127.0.0.1", "127.0.0.2") + "/top.txt";
        w->ClearClick();
        g_messages.clear();
        ASSERT_TRUE(drop(w->ListView->viewport(), uri + "/sub/a%20b%25.txt\r\n" + closed + "\r\n" + uri + "/top.txt\r\n"));
        settle();
        EXPECT_EQ(listed(), (QSet<QByteArray>{sub + "/a b%.txt", fs->path() + "/top.txt"}));
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_TRUE(g_messages[0].text.startsWith(Tr(txtOnlyLocalFiles)));
        EXPECT_TRUE(g_messages[0].text.contains(QString::fromUtf8(closed)));

        paste(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uri + "/top.txt");
        EXPECT_EQ(listed(), QSet<QByteArray>{fs->path() + "/top.txt"});
        EXPECT_TRUE(g_messages.empty());
    }
}

// A folder dropped on the target's button, or later on its field, becomes
// the target as if chosen in the dialog (with the notice for a folder that
// is not empty); a file or more than one folder does not.
TEST_F(FilesIn, AFolderDroppedOnTheTargetBecomesTheTarget)
{
    const QByteArray full = dir.mkdir("full");
    dir.write("full/x.txt", "x");
    const QByteArray empty = dir.mkdir("empty");
    const QByteArray file = dir.write("file.txt", "f");
    const QString before = w->edTarget->text();

    EXPECT_FALSE(drop(w->btnTarget_Set, FileUri(full) + "\r\n" + FileUri(empty) + "\r\n"));
    ASSERT_TRUE(drop(w->btnTarget_Set, FileUri(file) + "\r\n"));
    settle();
    EXPECT_EQ(w->edTarget->text(), before);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, Tr(txtDropOneFolder));
    EXPECT_EQ(g_messages[0].kind, mkError);

    g_messages.clear();
    ASSERT_TRUE(drop(w->btnTarget_Set, FileUri(full) + "\r\n"));
    settle();
    EXPECT_EQ(w->edTarget->text(), QFile::decodeName(full) + "/");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, Tr(txtFolderNotEmpty));

    g_messages.clear();
    ASSERT_TRUE(drop(w->edTarget, FileUri(empty)));
    settle();
    EXPECT_EQ(w->edTarget->text(), QFile::decodeName(empty) + "/");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(FilesIn, FilesCopiedInAFileManagerArePastedWithCtrlV)
{
    const QByteArray a = dir.write("a.txt", "1");
    const QByteArray b = dir.write("b c.txt", "2");
    const QByteArray uris = FileUri(a) + "\r\n" + FileUri(b) + "\r\n";
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    const struct {
        const char *what;
        QString format;
        QByteArray data;
        QSet<QByteArray> rows;
    } cases[] = {
        {"a URI list (KDE, GTK 4)", QStringLiteral("text/uri-list"), uris, {a, b}},
        {"GNOME's copy", QStringLiteral("x-special/gnome-copied-files"), "copy\n" + FileUri(a) + "\n" + FileUri(b), {a, b}},
        {"GNOME's cut", QStringLiteral("x-special/gnome-copied-files"), "cut\n" + FileUri(b), {b}},
        {"text only", QStringLiteral("text/plain"), a, {}},
        {"nothing", QString(), {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        paste(c.format, c.data);
        EXPECT_EQ(listed(), c.rows);
        if (c.rows.isEmpty()) {
            ASSERT_EQ(g_messages.size(), 1u);
            EXPECT_EQ(g_messages[0].text, Tr(txtNoFilesToPaste));
            EXPECT_EQ(g_messages[0].kind, mkInformation);
        } else {
            EXPECT_TRUE(g_messages.empty());
        }
    }
}

TEST_F(FilesIn, ADropWhileALoadRunsIsRefused)
{
    const QByteArray a = dir.write("a", "1");
    const QByteArray b = dir.write("b", "2");
    QList<QByteArray> many;
    for (int i = 0; i < 30000; ++i)
        many << a;
    bool busy = false, accepted = true;
    QTimer::singleShot(0, w.get(), [&] {
        busy = w->IsBusy;
        accepted = drop(w->ListView->viewport(), FileUri(b) + "\r\n");
    });
    w->LoadFiles(many);
    settle();
    ASSERT_TRUE(busy) << "the drop did not arrive during the load";
    EXPECT_FALSE(accepted);
    EXPECT_EQ(w->model()->rowCount(), 30000);
    EXPECT_FALSE(listed().contains(b));
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages[0].text, QStringLiteral("Program in the process.\rRequest is ignored."));
}

TEST_F(FilesIn, RowsDragOutAsTheirFilesAndAreOnlyCopied)
{
    const QByteArray a = dir.write("a.txt", "1");
    const QByteArray raw = dir.write("raw-\xFF\n.txt", "2");
    const QByteArray c = dir.write("c.txt", "3");
    w->LoadFiles({a, raw, c});
    ASSERT_EQ(w->model()->rowCount(), 3);
    w->ListView->selectRow(0);
    w->ListView->selectionModel()->select(w->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::unique_ptr<QMimeData> data(w->model()->mimeData(w->ListView->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(data);
    const tUriListEntries back = DecodeUriList(data->data(QStringLiteral("text/uri-list")), QByteArray());
    EXPECT_EQ(back.LocalPaths, (QList<QByteArray>{w->model()->row(0).nativePath(), w->model()->row(2).nativePath()}));
    EXPECT_TRUE(w->ListView->dragEnabled());
    // A move would let the view delete the rows once the drag is done.
    EXPECT_EQ(w->model()->supportedDragActions(), Qt::CopyAction);
}

TEST_F(FilesIn, AddFolderFiltersRemembersTheFilterAndCanBeCancelled)
{
    const QByteArray photos = dir.mkdir("photos");
    const QByteArray one = dir.write("photos/one.JPG", "1");
    const QByteArray two = dir.write("photos/trip/two.png", "2");
    dir.write("photos/trip/notes.txt", "3");
    dir.write("photos/.thumbs/three.jpg", "4");
    dialogs.folderAnswer = {photos, QStringLiteral("*.jpg; *.PNG"), false};
    w->AddFolderClick();
    EXPECT_EQ(listed(), (QSet<QByteArray>{one, two}));
    EXPECT_TRUE(ReadWholeFile(QFile::encodeName(SettingsFileName)).contains("\nNameFilter=*.jpg; *.PNG"));
    // The next time the dialog offers the last filter, and so does the next run.
    dialogs.folderAnswer = {};
    w->AddFolderClick();
    EXPECT_EQ(dialogs.folderOffered.Filter, QStringLiteral("*.jpg; *.PNG"));
    NameFilter.clear();
    LoadSettings();
    EXPECT_EQ(NameFilter, QStringLiteral("*.jpg; *.PNG"));

    // A long search shows its progress and stops at Cancel, adding nothing.
    // It runs on a worker while the window waits: thousands of folders give
    // the window time to see it and press Cancel.
    for (int d = 0; d < 5000; ++d)
        dir.write("big/d" + QByteArray::number(d) + "/f.jpg", "");
    dialogs.folderAnswer = {dir.native() + "/big", QString(), true};
    bool sawProgress = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
        if (!w->btnCancelLoad->isVisible())
            return;
        watch.stop();
        sawProgress = w->IsBusy && w->lblLoadingInfo->isVisible() && w->lblLoading->text() == Tr(txtSearching);
        QTest::mouseClick(w->btnCancelLoad, Qt::LeftButton);
    });
    watch.start(0);
    w->AddFolderClick();
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(w->model()->rowCount(), 2);
    EXPECT_FALSE(w->IsBusy);
    EXPECT_FALSE(w->btnCancelLoad->isVisible());
    EXPECT_EQ(w->PanelPageControl->currentWidget(), w->pnlViewer);
}

// Files loaded from a share that does not answer (its FUSE driver is
// stopped): the load waits in a call to it, which nothing can break off, not
// even a folder search's Cancel. Once the load has not moved for a while the
// loading screen says so and offers to close the program (here replaced, so
// that the test goes on and the share answers again). A folder search shows
// itself with its Cancel before its first look at the folder; cancelled, it
// adds nothing. Chosen files load once the share answers.
TEST_F(FilesIn, ALoadFromAShareThatNoLongerAnswersOffersToCloseTheProgram)
{
    QString why;
    auto fs = tMountedFs::mount(tMountedFs::Kind::Sshfs, 0, &why);
    ASSERT_TRUE(fs) << why.toStdString();
    for (int d = 0; d < 3; ++d) {
        const QByteArray folder = fs->path() + "/d" + QByteArray::number(d);
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        QFile f(QFile::decodeName(folder + "/f.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    }
    // The chosen file is made on the server's side, so that the system has
    // never seen it and must ask the stopped driver (a file just written
    // through the mount is answered from the system's cache for a moment).
    ASSERT_EQ(::mkdir((fs->remotePath() + "/new").constData(), 0755), 0);
    QFile made(QFile::decodeName(fs->remotePath() + "/new/n.jpg"));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly) && made.write("n") == 1);
    made.close();
    const QByteArray unseen = fs->path() + "/new/n.jpg";
    const pid_t driver = fs->daemonPid();
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{driver};
    const auto savedWait = JobNoAnswerWait;
    const auto savedQuit = QuitWhileJobHangs;
    JobNoAnswerWait = std::chrono::milliseconds(300);

    for (const bool search : {true, false}) {
        SCOPED_TRACE(search ? "Add folder" : "chosen files");
        ASSERT_EQ(::kill(driver, SIGSTOP), 0);
        // Whatever happens, the share answers again in the end.
        QTimer::singleShot(30000, w.get(), [driver] { ::kill(driver, SIGCONT); });
        bool quitAsked = false, saidSo = false, cancelled = false;
        QuitWhileJobHangs = [&] {
            quitAsked = true;
            ::kill(driver, SIGCONT);
        };
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
            if (search && !cancelled && w->btnCancelLoad->isVisible()) {
                QTest::mouseClick(w->btnCancelLoad, Qt::LeftButton);
                cancelled = true;
            }
            for (QLabel *l : w->pnlLoading->findChildren<QLabel *>())
                if (l->isVisible() && l->text() == Tr(txtLoadNoAnswer))
                    saidSo = true;
            for (QPushButton *b : w->pnlLoading->findChildren<QPushButton *>())
                if (!quitAsked && b->isVisible() && b->text() == Tr(txtJobCloseProgram))
                    b->click();
        });
        watch.start(10);
        if (search) {
            dialogs.folderAnswer = {fs->path(), QString(), true};
            w->AddFolderClick();
        } else {
            w->LoadFiles({unseen});
        }
        watch.stop();
        EXPECT_EQ(cancelled, search);
        EXPECT_TRUE(saidSo);
        EXPECT_TRUE(quitAsked);
        EXPECT_EQ(listed(), search ? QSet<QByteArray>{} : QSet<QByteArray>{unseen});
        EXPECT_FALSE(w->IsBusy);
        for (QPushButton *b : w->pnlLoading->findChildren<QPushButton *>())
            EXPECT_FALSE(b->text() == Tr(txtJobCloseProgram) && b->isVisibleTo(w->pnlLoading)) << "the notice stayed";
    }
    JobNoAnswerWait = savedWait;
    QuitWhileJobHangs = savedQuit;
}

TEST_F(FilesIn, SavedListsOpenAgainByteForByteAndMissingFilesAreSkipped)
{
    const QList<QByteArray> files = {
        dir.write("raw-\xFF\xFE.bin", "1"),
        dir.write("two\nlines.txt", "2"),
        dir.write("100% #1 ?.txt", "3"),
        dir.write("\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.doc", "4"), // отчёт.doc
    };
    w->LoadFiles(files);
    ASSERT_EQ(w->model()->rowCount(), 4);
    dialogs.listAnswer = dir.path() + QStringLiteral("/my list.uris");
    w->SaveListClick();
    const QByteArray saved = ReadWholeFile(QFile::encodeName(dialogs.listAnswer));
    EXPECT_EQ(saved.count("\r\n"), 4);
    EXPECT_TRUE(saved.startsWith("file:///"));

    w->ClearClick();
    ASSERT_EQ(w->model()->rowCount(), 0);
    ::unlink(files[1].constData());
    w->OpenListClick();
    EXPECT_EQ(listed(), (QSet<QByteArray>{files[0], files[2], files[3]}));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].kind, mkError);
    EXPECT_TRUE(g_messages[0].text.startsWith(Tr(txtNotAdded)));

    // A list that cannot be written or read says so and changes nothing.
    g_messages.clear();
    dialogs.listAnswer = dir.path() + QStringLiteral("/no/such/folder/list.uris");
    w->SaveListClick();
    w->OpenListClick();
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_TRUE(g_messages[0].text.startsWith(QStringLiteral("Cannot save the list to «")));
    EXPECT_TRUE(g_messages[1].text.startsWith(QStringLiteral("Cannot read the list «")));
    EXPECT_EQ(w->model()->rowCount(), 3);
}

TEST_F(FilesIn, PathsOfTheStartLoadAtTheFirstActivationInPlaceOfTheDialog)
{
    // Settings exist, so a plain start would open the dialog at once.
    w.reset();
    SaveSettings();
    LoadSettings();
    ASSERT_TRUE(IniExisted);
    const QByteArray a = dir.write("start/a.txt", "1");
    const QByteArray b = dir.write("start/sub/b.txt", "2");
    const QByteArray c = dir.write("later/c.txt", "3");
    TfrmKovrin window;
    window.StartPaths = {dir.native() + "/start"};
    // Handed over by another start before the window was ever active.
    window.ReceivePaths({c});
    EXPECT_EQ(window.model()->rowCount(), 0);
    window.show();
    window.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(window.model()->rowCount(), 3, 10000);
    EXPECT_EQ(dialogs.sourceDialogs, 0);
    EXPECT_TRUE(window.StartPaths.isEmpty());
    QSet<QByteArray> rows;
    for (const FileRow &r : window.model()->rows())
        rows.insert(r.nativePath());
    EXPECT_EQ(rows, (QSet<QByteArray>{a, b, c}));
}

} // namespace
