// Kovrin files: gathers files from many folders into one target folder.
#include "gui/app/Application.h"
#include "core/app/InstanceGuard.h"
#include "gui/app/Integrity.h"
#include "gui/app/RunningWindow.h"
#include "core/app/Settings.h"
#include "gui/app/SplashWindow.h"
#include "gui/collect/MainWindow.h"
#include "gui/ui/Cursors.h"
#include "core/util/SystemInfo.h"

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
