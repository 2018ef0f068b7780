// Kovrin files: gathers files from many folders into one target folder.
#include "core/app/AppName.h"
#include "core/app/InstanceGuard.h"
#include "core/app/Settings.h"
#include "core/util/SystemInfo.h"
#include "gui/app/Application.h"
#include "gui/app/Integrity.h"
#include "gui/app/RunningWindow.h"
#include "gui/app/SplashWindow.h"
#include "gui/collect/MainWindow.h"
#include "gui/ui/About.h"
#include "gui/ui/Cursors.h"
#include "gui/util/WindowHelpers.h"

int main(int argc, char **argv)
{
    KovrinApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);

    InstallCursorSet();
    SetAboutAction(&ShowAboutWindow); // every window menu, F1 and caption double click
    DetectWindowsName(); // the system's name for the About window, taken once
    LoadSettings();
    ShowSplashWindow();

    // Every window that ends the start-up early is shown without the splash:
    // the splash stays on top and would cover its text and buttons.
    QString problem;
    if (!CheckResourceIntegrity(&problem)) {
        FreeSplashWindow();
        ShowErrorBox(QStringLiteral("The program is damaged (%1). Please install it again.").arg(problem),
                     AppNameText());
        return 1;
    }

    switch (TakeInstanceGuard(QString::fromLatin1(InstanceGuardName), 32)) {
    case tGuardResult::First:
        break;
    case tGuardResult::Running:
        FreeSplashWindow();
        ShowAlreadyRunning();
        return 0;
    case tGuardResult::BadParameter:
        FreeSplashWindow();
        ShowErrorBox(QStringLiteral("Incorrect parameter"), AppNameText());
        return 1;
    case tGuardResult::CannotCreate:
        FreeSplashWindow();
        ShowErrorBox(QStringLiteral("Invalid memory allocate."), AppNameText());
        return 1;
    }

    InstallExceptionHandler();

    TfrmKovrin window;
    QObject::connect(&window, &TfrmKovrin::firstActivated, &FreeSplashWindow);
    window.show();
    window.activateWindow();
    return app.exec();
}
