#pragma once
// Handing files, folders, web and mail addresses to the desktop: open a
// folder in the file manager, open a file with its program or with one the
// user picks, show properties, choose a folder, test a folder for entries.
// Each operation tests what it can first. What the user must be told of a
// failure is returned as the text for the program's message window (empty
// when all went well), and the caller shows it as an error. Paths are native
// byte paths.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// Opens the folder in the desktop's file manager.
void ExploreFolder(const QString &folder);
// Opens the file with the program the desktop associates with its type.
[[nodiscard]] QString ShellOpenFile(const QByteArray &file);
// Lets the user choose an application registered for the file's type and
// starts it with the file (an argument vector, never through a shell).
[[nodiscard]] QString ShellOpenWith(const QByteArray &file);
// Shows the properties of a file, or of a folder when the path ends with '/'.
[[nodiscard]] QString ShowFileProperties(const QByteArray &path);
// The folder chooser; false when cancelled. The folder ends with exactly one '/'.
bool BrowseForFolder(QWidget *owner, QString &folder);
// True when the folder holds no entry whose name does not begin with '.',
// also when it cannot be read.
bool IsFolderEmpty(const QString &folder);
// Opens a document, address or URL; false on failure, after the desktop
// launcher's own failure box has told the user.
bool ShellRun(const QString &target);
void OpenWebPage(const QString &address);
void ComposeMail(const QString &address);

// ---- The desktop services the operations use --------------------------------
// Everything that leaves the program goes through here: the URL handler,
// starting a program, the file manager's D-Bus interface. Tests put in their
// own to see what would have been started.
class tDesktopLauncher {
public:
    virtual ~tDesktopLauncher() = default;
    // Hands a URL to the desktop's handler; false when none could be started.
    virtual bool openUrl(const QUrl &url);
    // Starts a program with an argument vector, not waiting for it.
    virtual bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder);
    // Calls org.freedesktop.FileManager1.<method>(uris, "") on the session
    // bus; false when no file manager answered in time.
    virtual bool callFileManager(const QString &method, const QStringList &uris);
};

// The launcher in use (the real one unless a test has set another).
tDesktopLauncher &DesktopLauncher();
// Replaces the launcher (tests); nullptr restores the real one.
void SetDesktopLauncher(tDesktopLauncher *launcher);

// The file URL of a native byte path, percent-encoded from the bytes
// themselves so that a name that is not valid UTF-8 arrives unchanged.
QUrl NativeFileUrl(const QByteArray &path);
// The mail URL ComposeMail opens: "mailto:" + address + "?subject=" + the
// application name, the name's blank percent-encoded as a URL needs it.
QUrl MailUrl(const QString &address);
