// The shell operations on a desktop of the test's own: temporary XDG folders
// with small desktop entries, a launcher that records what would leave the
// program (and starts real child processes only for the chooser's own
// entries), and the program's own chooser and properties windows offscreen.
#include "core/texts/LangTexts.h"
#include "gui/texts/Messages.h"
#include "gui/util/FileDialogs.h"
#include "gui/util/OpenWith.h"
#include "gui/util/PropertiesWindow.h"
#include "gui/util/Shell.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One message as it reached the hook: its text and its kind.
struct tShown {
    QString text;
    tMsgKind kind;
};
QList<tShown> g_messages;
// Every message is recorded in g_messages instead of being shown, and the tests compare against
// that list.
bool RecordMsg(const QString &text, tMsgKind kind)
{
    g_messages.append({text, kind});
    return false;
}

// Records each way out of the program; only startDetached goes on to the real base call, which is
// why the chooser test can wait for the file that cp writes.
class tRecordingLauncher : public tDesktopLauncher {
public:
    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }
    bool startDetached(const QString &program, const QStringList &arguments, const QString &folder) override
    {
        started << (QStringList{program} + arguments);
        return tDesktopLauncher::startDetached(program, arguments, folder);
    }
    // Each call is recorded but answered with false, so callers take their fallback: a URL for a
    // folder, the program's own window for properties.
    bool callFileManager(const QString &method, const QStringList &uris) override
    {
        fileManager << (QStringList{method} + uris);
        return false; // no file manager on this desktop
    }
    // True when no URL, program or file manager call was recorded.
    bool nothingStarted() const { return urls.isEmpty() && started.isEmpty() && fileManager.isEmpty(); }

    QList<QUrl> urls;
    QList<QStringList> started;
    QList<QStringList> fileManager;
};

// The system's MIME database through a folder that holds nothing else and
// lives as long as the process (Qt keeps the folder it first found it in).
QString MimeOnlyDataDir()
{
    // Static, so the folder and its link last until the process ends; the symlink is made on the
    // first call only, because linked is initialised once.
    static tTempDir dir;
    static const bool linked =
        ::symlink("/usr/share/mime", QFile::encodeName(dir.path() + "/mime").constData()) == 0;
    Q_UNUSED(linked);
    return dir.path();
}

// Visible top-level widgets of class W; closed windows stay out even if not yet deleted.
template <typename W> QList<W *> TopLevel()
{
    QList<W *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *x = qobject_cast<W *>(w); x && x->isVisible())
            out << x;
    return out;
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        // Hook and launcher are set before each test and reset in TearDown, so no test sees
        // another's records.
        SetMsgHook(RecordMsg);
        SetDesktopLauncher(&launcher);
        // The test's own desktop: no user choices, only our applications; the
        // system's MIME database stays reachable.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
        // XDG_DATA_DIRS puts the test's sys folder first and then the folder holding only the
        // system MIME database, so no system application entries are found.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(tmp.path() + "/etc"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.path() + "/home"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(tmp.path() + "/sys:" + MimeOnlyDataDir()));
        // Unset so no desktop-specific defaults list is chosen.
        qunsetenv("XDG_CURRENT_DESKTOP");
        files.mkdir("out");
    }
    void TearDown() override
    {
        // Closes windows left open by a test, then runs the event loop so the closes take effect
        // before the next test.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
        SetDesktopLauncher(nullptr);
        SetMsgHook(nullptr);
    }

    // Writes a desktop entry under the test's data home, where application entries are searched;
    // types is a semicolon list as in desktop entries.
    void app(const char *id, const QByteArray &name, const QByteArray &exec, const QByteArray &types)
    {
        tmp.write("home/applications/" + QByteArray(id),
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nMimeType=" + types + "\n");
    }

    static QByteArray WaitForFile(const QByteArray &path)
    {
        // Waits up to about 5 seconds (500 times 10 ms) for the file, then 50 ms more.
        for (int i = 0; i < 500 && !QFile::exists(QFile::decodeName(path)); ++i)
            QTest::qWait(10);
        QTest::qWait(50); // let the copy finish writing
        return ReadWholeFile(path);
    }

    tTempDir tmp;   // the desktop's folders
    tTempDir files; // the user's files
    tRecordingLauncher launcher;
};

TEST_F(Shell, VanishedFileIsReportedAndNothingStarts)
{
    const QByteArray file = files.write("gone.txt", "soon gone");
    ::unlink(file.constData());
    // Each of the three operations returns its failure text, which ShowFailureText hands to the
    // message hook; each must give exactly one error naming the missing file.
    for (QString (*op)(const QByteArray &) : {ShellOpenFile, ShellOpenWith, ShowFileProperties}) {
        g_messages.clear();
        ShowFailureText(op(file));
        ASSERT_EQ(g_messages.size(), 1);
        EXPECT_EQ(g_messages[0].text, Tr(txtFileNotFound));
        EXPECT_EQ(g_messages[0].kind, mkError);
    }
    EXPECT_TRUE(launcher.nothingStarted());
    EXPECT_TRUE(TopLevel<tfrmOpenWith>().isEmpty());
    EXPECT_TRUE(TopLevel<tfrmProperties>().isEmpty());
}

TEST_F(Shell, TrailingSlashDecidesBetweenFileAndFolder)
{
    const QByteArray folder = files.mkdir("sub");
    const QByteArray file = files.write("f.txt", "x");
    struct Case { QByteArray path; const tLangText *msg; };
    // A trailing '/' asks for a folder, no '/' for a file; the missing-folder case gives the
    // folder message rather than the file one.
    const Case cases[] = {
        {folder, &txtFileNotFound},       // a folder without '/' is tested as a file
        {file + '/', &txtPathNotFound},   // a file with '/' is tested as a folder
        {folder + "/missing/", &txtPathNotFound},
    };
    for (const Case &c : cases) {
        g_messages.clear();
        ShowFailureText(ShowFileProperties(c.path));
        ASSERT_EQ(g_messages.size(), 1) << c.path.constData();
        EXPECT_EQ(g_messages[0].text, Tr(*c.msg)) << c.path.constData();
    }
    g_messages.clear();
    // ShellOpenFile also takes the path without '/' as a file, and the folder fails the same way.
    ShowFailureText(ShellOpenFile(folder)); // a folder is not a file to open
    ASSERT_EQ(g_messages.size(), 1);
    EXPECT_EQ(g_messages[0].text, Tr(txtFileNotFound));
    EXPECT_TRUE(launcher.nothingStarted());

    // with the '/', the folder's properties: the file manager first, then our window
    g_messages.clear();
    // The file manager is asked first; it answers false, so the program's own window opens and no
    // error message is shown.
    ShowFailureText(ShowFileProperties(folder + '/'));
    EXPECT_TRUE(g_messages.isEmpty());
    ASSERT_EQ(launcher.fileManager.size(), 1);
    EXPECT_EQ(launcher.fileManager[0][0], QStringLiteral("ShowItemProperties"));
    EXPECT_EQ(QUrl(launcher.fileManager[0][1]).toLocalFile(), QFile::decodeName(folder));
    ASSERT_EQ(TopLevel<tfrmProperties>().size(), 1);
    EXPECT_EQ(TopLevel<tfrmProperties>()[0]->value("lblName")->text(), QStringLiteral("sub"));
    // A folder's window has no size label, so value returns nullptr for it.
    EXPECT_EQ(TopLevel<tfrmProperties>()[0]->value("lblSize"), nullptr);
}

TEST_F(Shell, OwnPropertiesWindowShowsTheFile)
{
    // 5000 bytes and mode 0640 give known texts below; the space in the name checks that it is
    // shown unchanged.
    const QByteArray file = files.write("report 2024.bin", QByteArray(5000, 'k'));
    ASSERT_EQ(::chmod(file.constData(), 0640), 0);
    ShowFailureText(ShowFileProperties(file));
    EXPECT_TRUE(g_messages.isEmpty());
    const QList<tfrmProperties *> windows = TopLevel<tfrmProperties>();
    ASSERT_EQ(windows.size(), 1);
    tfrmProperties *w = windows[0];
    EXPECT_EQ(w->value("lblName")->text(), QStringLiteral("report 2024.bin"));
    EXPECT_EQ(w->value("lblFolder")->text(), files.path());
    // The byte count in brackets uses the current locale's digit grouping, so the expected text is
    // built with QLocale instead of being written out.
    EXPECT_TRUE(w->value("lblSize")->text().endsWith(QLatin1Char('(') + QLocale().toString(5000) + Tr(txtBytes) + QLatin1Char(')')))
        << w->value("lblSize")->text().toStdString();
    EXPECT_EQ(w->value("lblPermissions")->text(), QStringLiteral("-rw-r----- (0640)"));
    EXPECT_FALSE(w->value("lblOwner")->text().isEmpty());
    EXPECT_FALSE(w->value("lblModified")->text().isEmpty());
}

TEST(PermissionText, TypeLettersAndSpecialBits)
{
    struct Case { mode_t mode; const char *text; };
    // Setuid and setgid show 's' over an 'x' and 'S' where there is none (02644: group has no x,
    // so 'S'); sticky shows 't' over the others' 'x' and 'T' without it (01770).
    const Case cases[] = {
        {S_IFREG | 0644, "-rw-r--r-- (0644)"},
        {S_IFDIR | 0755, "drwxr-xr-x (0755)"},
        {S_IFREG | 04755, "-rwsr-xr-x (4755)"},
        {S_IFREG | 02644, "-rw-r-Sr-- (2644)"},
        {S_IFDIR | 01777, "drwxrwxrwt (1777)"},
        {S_IFDIR | 01770, "drwxrwx--T (1770)"},
        {S_IFLNK | 0777, "lrwxrwxrwx (0777)"},
        {S_IFIFO | 0600, "prw------- (0600)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PermissionText(c.mode), QString::fromLatin1(c.text));
}

TEST_F(Shell, OpenFileWithoutApplicationNamesTheFileAndTheReason)
{
    // The extension matches no MIME type, and the bytes are not text, so no application can be
    // found.
    const QByteArray file = files.write("notes.kovrin-none", QByteArray("\x00\x01\x02\xff", 4));
    ShowFailureText(ShellOpenFile(file));
    ASSERT_EQ(g_messages.size(), 1);
    // The file name comes first, then '\r', then the reason.
    EXPECT_EQ(g_messages[0].text,
              QStringLiteral("notes.kovrin-none\rThere is no application associated with the given filename extension."));
    EXPECT_EQ(g_messages[0].kind, mkError);
    EXPECT_TRUE(launcher.urls.isEmpty());
}

TEST_F(Shell, OpenFileHandsTheFileUrlToTheDesktop)
{
    // Without a MIME database ".txt" is not text/plain and no entry would match, so the test is
    // skipped.
    if (QMimeDatabase().mimeTypeForFile(QStringLiteral("a.txt"), QMimeDatabase::MatchExtension).name()
        != QLatin1String("text/plain"))
        GTEST_SKIP() << "no MIME database on this system";
    app("viewer.desktop", "Viewer", "true %f", "text/plain;");
    const QByteArray file = files.write("read me.txt", "hello");
    ShowFailureText(ShellOpenFile(file));
    EXPECT_TRUE(g_messages.isEmpty());
    ASSERT_EQ(launcher.urls.size(), 1);
    EXPECT_EQ(launcher.urls[0].toLocalFile(), QFile::decodeName(file));
    // Opening goes through the URL handler; no entry's program is started directly.
    EXPECT_TRUE(launcher.started.isEmpty());
}

TEST_F(Shell, OpenWithListsTheDefaultFirstAndStartsTheChosenEntry)
{
    if (QMimeDatabase().mimeTypeForFile(QStringLiteral("a.txt"), QMimeDatabase::MatchExtension).name()
        != QLatin1String("text/plain"))
        GTEST_SKIP() << "no MIME database on this system";
    // The copy's path has spaces, and the file name starts with "-n" and has a space, to check
    // that each reaches cp as one argument of its own.
    const QByteArray copy = files.native() + "/out/copy of it";
    // a real program, started with an argument vector: cp <file> <copy>
    app("copier.desktop", "Copier", "cp %f \"" + copy + "\"", "text/plain;");
    app("another.desktop", "Another", "true %U", "text/plain;");
    // mimeapps.list in the config home makes copier.desktop the default, and it must be listed
    // first.
    tmp.write("config/mimeapps.list", "[Default Applications]\ntext/plain=copier.desktop\n");
    const QByteArray file = files.write("-n odd name.txt", "the contents");

    QStringList listed;
    QString title;
    // A zero timer runs once ShellOpenWith has opened its modal chooser and is waiting in the
    // chooser's event loop; without a modal chooser the lambda does nothing and the checks below
    // fail.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<tfrmOpenWith *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        title = dlg->windowTitle();
        for (int i = 0; i < dlg->lvApps->count(); ++i)
            listed << dlg->lvApps->item(i)->data(Qt::UserRole).toString();
        dlg->btnOpen->click();
    });
    ShowFailureText(ShellOpenWith(file));
    EXPECT_EQ(title, Tr(txtOpenWith));
    EXPECT_EQ(listed, (QStringList{"copier.desktop", "another.desktop"}));
    ASSERT_EQ(launcher.started.size(), 1);
    // %f becomes the file's path as a single argument, and the quoted copy path stays one argument
    // with its quotes removed.
    EXPECT_EQ(launcher.started[0], (QStringList{"cp", QFile::decodeName(file), QFile::decodeName(copy)}));
    // cp really ran: the copy holds the file's contents.
    EXPECT_EQ(WaitForFile(copy), QByteArray("the contents"));
    EXPECT_TRUE(g_messages.isEmpty());
}

TEST_F(Shell, OpenWithUnknownTypeOffersEveryFileTakerAndCancelStartsNothing)
{
    // For a type with no match the chooser offers entries whose Exec takes a file (%f, %u)
    // whatever their types; plain.desktop has no field code and stays out.
    app("copier.desktop", "Copier", "cp %f /nonexistent", "text/plain;");
    app("viewer.desktop", "Viewer", "true %u", "image/png;");
    app("plain.desktop", "Plain", "true", "text/plain;");
    const QByteArray file = files.write("blob.kovrin-none", QByteArray("\x00\x01", 2));
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<tfrmOpenWith *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        for (int i = 0; i < dlg->lvApps->count(); ++i)
            listed << dlg->lvApps->item(i)->data(Qt::UserRole).toString();
        // Cancel must start nothing and show no message.
        dlg->btnCancel->click();
    });
    ShowFailureText(ShellOpenWith(file));
    EXPECT_EQ(listed, (QStringList{"copier.desktop", "viewer.desktop"}));
    EXPECT_TRUE(launcher.nothingStarted());
    EXPECT_TRUE(g_messages.isEmpty());
}

class tTestDialogs : public tFileDialogs {
public:
    QList<QByteArray> chooseSourceFiles(QWidget *, const tOpenDialogTexts &) override { return {}; }
    // Records the title; a null answer acts as a cancelled dialog and leaves folder unchanged.
    bool chooseFolder(QWidget *, const QString &t, QString &folder) override
    {
        title = t;
        if (answer.isNull())
            return false;
        folder = answer;
        return true;
    }
    QString answer, title;
};

TEST(BrowseForFolder, ResultEndsWithExactlyOneSlash)
{
    tTestDialogs dialogs;
    SetFileDialogs(&dialogs);
    // Any number of trailing slashes becomes exactly one, and the root stays "/".
    const struct { const char *chosen, *result; } cases[] = {
        {"/tmp/target", "/tmp/target/"},
        {"/tmp/target/", "/tmp/target/"},
        {"/tmp/target//", "/tmp/target/"},
        {"/", "/"},
        {"//", "/"},
    };
    for (const auto &c : cases) {
        dialogs.answer = QString::fromLatin1(c.chosen);
        QString folder;
        ASSERT_TRUE(BrowseForFolder(nullptr, folder));
        EXPECT_EQ(folder, QString::fromLatin1(c.result)) << c.chosen;
    }
    EXPECT_EQ(dialogs.title, Tr(txtSelectTargetFolder));
    // Null answer: BrowseForFolder returns false and the caller's value is left as it was.
    dialogs.answer = QString();
    QString kept = QStringLiteral("/kept/");
    EXPECT_FALSE(BrowseForFolder(nullptr, kept));
    EXPECT_EQ(kept, QStringLiteral("/kept/"));
    SetFileDialogs(nullptr);
}

TEST(IsFolderEmpty, OnlyEntriesNotBeginningWithADotCount)
{
    tTempDir dir;
    dir.write("dotonly/.settings", "x");
    dir.mkdir("dotonly/.cache");
    dir.mkdir("withsub/empty");
    dir.write("withfile/a", "");
    dir.mkdir("nothing");
    // Entries beginning with a dot do not count; a trailing '/' on the path makes no difference.
    EXPECT_TRUE(IsFolderEmpty(dir.path() + "/dotonly"));
    EXPECT_TRUE(IsFolderEmpty(dir.path() + "/dotonly/"));
    EXPECT_TRUE(IsFolderEmpty(dir.path() + "/nothing"));
    EXPECT_FALSE(IsFolderEmpty(dir.path() + "/withsub"));
    EXPECT_FALSE(IsFolderEmpty(dir.path() + "/withfile"));
    // A missing folder also counts as empty.
    EXPECT_TRUE(IsFolderEmpty(dir.path() + "/missing"));
}

TEST_F(Shell, MailWebAndFolderGoToTheDesktop)
{
    // The subject is added to the address; the space is "%20" in encoded form and a plain space
    // when decoded.
    EXPECT_EQ(MailUrl(QStringLiteral("someone@example.com")).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:someone@example.com?subject=Kovrin%20files"));
    EXPECT_EQ(MailUrl(QStringLiteral("someone@example.com")).query(QUrl::FullyDecoded),
              QStringLiteral("subject=Kovrin files"));
    // An empty address or URL opens nothing.
    ComposeMail(QString());
    OpenWebPage(QString());
    EXPECT_TRUE(launcher.urls.isEmpty());
    ComposeMail(QStringLiteral("someone@example.com"));
    OpenWebPage(QStringLiteral("https://example.com/"));
    ExploreFolder(files.path());
    ASSERT_EQ(launcher.urls.size(), 3);
    EXPECT_EQ(launcher.urls[0], MailUrl(QStringLiteral("someone@example.com")));
    EXPECT_EQ(launcher.urls[1], QUrl(QStringLiteral("https://example.com/")));
    // no file manager answered, so the folder went to the URL handler
    ASSERT_EQ(launcher.fileManager.size(), 1);
    // The file manager was asked with ShowFolders first; it said no, so the folder went on as a
    // file URL.
    EXPECT_EQ(launcher.fileManager[0][0], QStringLiteral("ShowFolders"));
    EXPECT_EQ(launcher.urls[2].toLocalFile(), files.path());
}

} // namespace
