// The shell operations on the Linux desktop: the freedesktop file manager
// interface over D-Bus, the URL handler, the program's own open-with chooser
// and properties window. Every operation tests the file itself first, so a
// file that vanished after it was listed is reported as missing and nothing
// is started.
#include "gui/util/Shell.h"

#include "core/app/AppName.h"
#include "core/texts/LangTexts.h"
#include "core/util/DesktopEntries.h"
#include "core/util/ShellErrors.h"
#include "gui/util/FileDialogs.h"
#include "gui/util/OpenWith.h"
#include "gui/util/PropertiesWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file manager that is running answers at once; one that the bus has to
// start gets a little longer. Beyond that the program's own fallback serves.
constexpr int FileManagerTimeoutMs = 3000;

// g_realLauncher serves every call unless SetDesktopLauncher installs another; passing null
// returns to it.
tDesktopLauncher g_realLauncher;
tDesktopLauncher *g_launcher = nullptr;

enum class tItemKind { Missing, File, Folder };

// Missing covers an empty path and any stat failure; stat follows links, so a dangling link is
// Missing.
tItemKind KindOf(const QByteArray &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return tItemKind::Missing;
    return S_ISDIR(st.st_mode) ? tItemKind::Folder : tItemKind::File;
}

// The text after the last '/'; with no slash lastIndexOf gives -1, so the whole path is the name.
QString FileNameOf(const QByteArray &path) { return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)); }

// The file's type and its more general types, most specific first.
QStringList MimeTypesOf(const QByteArray &path)
{
    const QMimeType t = QMimeDatabase().mimeTypeForFile(QFile::decodeName(path));
    // Without a MIME database every file is just bytes.
    if (!t.isValid())
        return {QStringLiteral("application/octet-stream")};
    // The type itself first, then its aliases, then each ancestor not already listed.
    QStringList types{t.name()};
    types += t.aliases();
    for (const QString &a : t.allAncestors())
        if (!types.contains(a))
            types << a;
    return types;
}

tAppRegistry LoadRegistry()
{
    tAppRegistry r;
    // Loads the desktop entries from the application folders the environment names, fresh on each
    // call.
    r.load(AppDirsFromEnvironment());
    return r;
}

} // namespace

// ---- the launcher -------------------------------------------------------------

bool tDesktopLauncher::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool tDesktopLauncher::startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool tDesktopLauncher::callFileManager(const QString &method, const QStringList &uris)
{
    // Without a session bus the call fails at once and the caller falls back.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage msg = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("/org/freedesktop/FileManager1"),
                                                      QStringLiteral("org.freedesktop.FileManager1"), method);
    // The URI list is followed by an empty string as the second argument.
    msg << uris << QString();
    // Blocks the calling thread for up to FileManagerTimeoutMs; only a normal reply counts, so an
    // error reply or a timeout makes the caller fall back.
    const QDBusMessage reply = bus.call(msg, QDBus::Block, FileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

tDesktopLauncher &DesktopLauncher() { return g_launcher ? *g_launcher : g_realLauncher; }
void SetDesktopLauncher(tDesktopLauncher *launcher) { g_launcher = launcher; }

QUrl NativeFileUrl(const QByteArray &path)
{
    return QUrl::fromEncoded(QByteArray("file://") + path.toPercentEncoding("/"), QUrl::StrictMode);
}

QUrl MailUrl(const QString &address)
{
    QUrl url(QStringLiteral("mailto:") + address);
    // The subject is the application name as it stands; QUrl encodes its
    // blank as %20, which every mail program reads back as a blank.
    url.setQuery(QStringLiteral("subject=") + QString::fromUtf8(AppName), QUrl::DecodedMode);
    return url;
}

// ---- the operations -------------------------------------------------------------

void ExploreFolder(const QString &folder)
{
    const QUrl url = QUrl::fromLocalFile(folder);
    // Shows the folder in the file manager, or hands its URL to the desktop handler when the D-Bus
    // call fails.
    if (!DesktopLauncher().callFileManager(QStringLiteral("ShowFolders"), {url.toString(QUrl::FullyEncoded)}))
        DesktopLauncher().openUrl(url);
}

QString ShellOpenFile(const QByteArray &file)
{
    // Anything but an existing non-folder is reported as not found before anything is started.
    if (KindOf(file) != tItemKind::File)
        return Tr(txtFileNotFound);
    tOpenAttempt attempt;
    // Only tests that the file opens for reading and closes it at once; O_NONBLOCK keeps the open
    // of a FIFO from waiting for a writer.
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        attempt.Errno = errno;
    else
        ::close(fd);
    // The registry is consulted only when the file opened.
    if (attempt.Errno == 0) {
        // Without an application for the type the desktop's handler would
        // fail silently (or hand the file to a browser), so find out first.
        const tAppRegistry registry = LoadRegistry();
        const QStringList types = MimeTypesOf(file);
        attempt.HasApplication = false;
        // HasApplication holds if any of the types has associations or a default;
        // ApplicationUsable asks whether any applications are listed for the whole list of types.
        for (const QString &t : types)
            if (!registry.associationsFor(t).isEmpty() || !registry.defaultFor(t).isEmpty())
                attempt.HasApplication = true;
        attempt.ApplicationUsable = !registry.applicationsFor(types).isEmpty();
        // The desktop handler starts only when both hold; otherwise nothing is started and
        // ShellResultOf turns the attempt into the error.
        if (attempt.HasApplication && attempt.ApplicationUsable)
            attempt.LauncherStarted = DesktopLauncher().openUrl(NativeFileUrl(file));
    }
    const QString text = ShellExecuteErrorText(ShellResultOf(attempt));
    // An empty error text means success; otherwise the file name and the text are joined by '\r'.
    return text.isEmpty() ? QString() : FileNameOf(file) + QLatin1Char('\r') + text;
}

QString ShellOpenWith(const QByteArray &file)
{
    if (KindOf(file) != tItemKind::File)
        return Tr(txtFileNotFound);
    const tAppRegistry registry = LoadRegistry();
    QString defaultId;
    // The applications for the file's types, with the default filled in; when none match, every
    // application that accepts files is offered.
    QStringList ids = registry.applicationsFor(MimeTypesOf(file), &defaultId, LangIndex);
    if (ids.isEmpty())
        ids = registry.applicationsAcceptingFiles(LangIndex);
    const QString id = ChooseApplication(QApplication::activeWindow(), registry, ids, defaultId, FileNameOf(file));
    const tDesktopEntry *entry = id.isEmpty() ? nullptr : registry.entry(id);
    // Cancel, or an id the registry does not have, ends with an empty result and no message.
    if (!entry)
        return {};
    // The entry's command expanded for this file: the first element is the program, the rest its
    // arguments; an empty expansion starts nothing.
    QStringList args = ExecArguments(*entry, file, LangIndex);
    if (args.isEmpty())
        return {};
    const QString program = args.takeFirst();
    // The program is started detached, in the entry's Path as working folder.
    if (DesktopLauncher().startDetached(program, args, entry->Path))
        return {};
    // A failed start is reported under the application's display name, as an attempt whose
    // launcher did not start.
    tOpenAttempt failed;
    failed.LauncherStarted = false;
    return entry->displayName(LangIndex) + QLatin1Char('\r') + ShellExecuteErrorText(ShellResultOf(failed));
}

QString ShowFileProperties(const QByteArray &path)
{
    // A trailing slash asks for a folder, otherwise a file is required; each case has its own
    // not-found text.
    if (path.endsWith('/')) {
        if (KindOf(path) != tItemKind::Folder)
            return Tr(txtPathNotFound);
    } else if (KindOf(path) != tItemKind::File) {
        return Tr(txtFileNotFound);
    }
    // The file manager gets the path without its trailing slash ("/" keeps its slash); if it does
    // not answer, the program's own window opens with the original path, whose slash marks it as a
    // folder.
    const QUrl url = NativeFileUrl(path.size() > 1 && path.endsWith('/') ? path.left(path.size() - 1) : path);
    if (!DesktopLauncher().callFileManager(QStringLiteral("ShowItemProperties"), {url.toString(QUrl::FullyEncoded)}))
        ShowPropertiesWindow(path);
    return {};
}

bool BrowseForFolder(QWidget *owner, QString &folder)
{
    QString f;
    // A cancelled dialog or an empty choice leaves folder unchanged and returns false.
    if (!FileDialogs().chooseFolder(owner, Tr(txtSelectTargetFolder), f) || f.isEmpty())
        return false;
    // Trailing slashes are removed, then exactly one is added: "/a/b//" gives "/a/b/", and "/"
    // stays "/".
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    folder = f == QLatin1String("/") ? f : f + QLatin1Char('/');
    return true;
}

bool IsFolderEmpty(const QString &folder)
{
    DIR *d = ::opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened counts as empty.
    if (!d)
        return true;
    bool empty = true;
    while (const dirent *e = ::readdir(d)) {
        // Every name beginning with '.' is skipped, which covers "." and ".." and also hidden
        // files: a folder holding only ".config" counts as empty.
        if (e->d_name[0] != '.') {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

static bool RunUrl(const QUrl &url)
{
    if (DesktopLauncher().openUrl(url))
        return true;
    // On failure a modal message box over the active window reports it; each '\r' in the text
    // becomes a line break.
    QMessageBox box(QMessageBox::Information, QStringLiteral(" "),
                    QStringLiteral("Unable to start \"Load Page\".\r\rMake sure you have it properly set-up on your system.")
                        .replace(QLatin1Char('\r'), QLatin1Char('\n')),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    return false;
}

// fromUserInput turns a bare host name into an http URL and an absolute path into a file URL
// before RunUrl opens it.
bool ShellRun(const QString &target) { return RunUrl(QUrl::fromUserInput(target)); }

void OpenWebPage(const QString &address)
{
    // An empty address is ignored, so no message box appears.
    if (!address.isEmpty())
        ShellRun(address);
}

void ComposeMail(const QString &address)
{
    // An empty address is likewise ignored; otherwise the mailto: URL carrying the application
    // name as subject is opened.
    if (!address.isEmpty())
        RunUrl(MailUrl(address));
}
