// Kovrin files: gathers files from many folders into one target folder.
#include "core/app/AppName.h"
#include "core/app/CommandLine.h"
#include "core/app/InstanceGuard.h"
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "core/util/SystemInfo.h"
#include "gui/app/Application.h"
#include "gui/app/InstanceBus.h"
#include "gui/app/Integrity.h"
#include "gui/app/RunningWindow.h"
#include "gui/app/SplashWindow.h"
#include "gui/collect/MainWindow.h"
#include "gui/ui/About.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/Cursors.h"
#include "gui/util/WindowHelpers.h"

#include <cstdlib>
#include <future>

int main(int argc, char **argv)
{
    // kovrin-files [FILE|FOLDER]...: Qt takes its own options from before
    // "--" only; the paths are what it leaves and everything after "--".
    const QList<QByteArray> afterOptions = ArgumentsAfterOptions(argc, argv);
    int qtArgc = QtArgumentCount(argc, argv);
    KovrinApplication app(qtArgc, argv);
    const QList<QByteArray> startPaths = StartPaths(qtArgc, argv, afterOptions);
    QApplication::setQuitOnLastWindowClosed(true);
    InstallAppIcon();

    InstallCursorSet();
    SetAboutAction(&ShowAboutWindow); // every window menu, F1 and caption double click
    DetectWindowsName(); // the system's name for the About window, taken once
    LoadSettings();
    // The integrity check reads only the embedded resources, so it runs on a
    // second thread while the splash is built and painted; its answer is
    // awaited where the check has always stood.
    QString problem;
    std::future<bool> intact = std::async(std::launch::async, [&problem] { return CheckResourceIntegrity(&problem); });
    ShowSplashWindow();

    // Every window that ends the start-up early is shown without the splash:
    // the splash stays on top and would cover its text and buttons.
    if (!intact.get()) {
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
        if (!startPaths.isEmpty()) {
            // The running instance takes the files and comes to the front.
            switch (HandOverPaths(startPaths)) {
            case tHandOver::Delivered:
                return 0;
            case tHandOver::NoBus:
                ShowErrorBox(TrL(txtNoSessionBus), AppNameText());
                return 1;
            case tHandOver::NoAnswer:
                ShowErrorBox(TrL(txtNoAnswer), AppNameText());
                return 1;
            }
        }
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
    window.StartPaths = startPaths;
    // Later starts hand their paths over the session bus; without one the
    // program simply runs alone.
    tInstanceService service([&window](const QList<QByteArray> &paths) { window.ReceivePaths(paths); });
    service.registerOn(QDBusConnection::sessionBus());
    QObject::connect(&window, &TfrmKovrin::firstActivated, &FreeSplashWindow);
    // The start-up benchmark's measuring point: the main window is up.
    if (qEnvironmentVariableIsSet("KOVRIN_EXIT_WHEN_SHOWN"))
        QObject::connect(&window, &TfrmKovrin::firstActivated, [] { std::_Exit(0); });
    window.show();
    window.activateWindow();
    return app.exec();
}
