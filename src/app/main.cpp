// Kovrin files: gathers files from many folders into one target folder.
#include "app/Application.h"
#include "app/InstanceGuard.h"
#include "app/Integrity.h"
#include "app/RunningWindow.h"
#include "app/Settings.h"
#include "app/SplashWindow.h"
#include "collect/MainWindow.h"
#include "ui/Cursors.h"
#include "util/SystemInfo.h"

// Builds the Qt application, which quits when its last window closes, then calls InstallCursorSet,
// DetectWindowsName, LoadSettings and ShowSplashWindow before checking the program's resources. A
// failed integrity check shows an error box with the problem text and ends with 1. The instance
// guard then decides: another running instance leads to ShowAlreadyRunning and exit 0, and either
// guard failure shows a box and exits 1. Only the first instance installs the exception handler,
// shows and activates the main window and runs the event loop.
int main(int argc, char **argv)
{
    KovrinApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);

    InstallCursorSet();
    DetectWindowsName(); // the system's name for the About window, taken once
    LoadSettings();
    ShowSplashWindow();

    QString problem;
    if (!CheckResourceIntegrity(&problem)) {
        ShowErrorBox(QStringLiteral("The program is damaged (%1). Please install it again.").arg(problem),
                     QString::fromLatin1(AppName));
        return 1;
    }

    switch (TakeInstanceGuard(QString::fromLatin1(InstanceGuardName), 32)) {
    case tGuardResult::First:
        break;
    case tGuardResult::Running:
        ShowAlreadyRunning();
        return 0;
    case tGuardResult::BadParameter:
        ShowErrorBox(QStringLiteral("Incorrect parameter"), QString::fromLatin1(AppName));
        return 1;
    case tGuardResult::CannotCreate:
        ShowErrorBox(QStringLiteral("Invalid memory allocate."), QString::fromLatin1(AppName));
        return 1;
    }

    InstallExceptionHandler();

    TfrmKovrin window;
    window.show();
    window.activateWindow();
    return app.exec();
}
