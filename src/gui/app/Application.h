#pragma once
// The application object and the handler that catches every exception
// escaping an event handler: it is logged, the user is told in an error box,
// and the event loop goes on.
#include <QApplication>
#include "core/app/AppName.h"
#include <QString>
#include <exception>

class KovrinApplication : public QApplication {
    Q_OBJECT
public:
    KovrinApplication(int &argc, char **argv);
    // Every event passes through here; an exception that leaves its handler
    // is handed to HandleAppException instead of ending the program.
    bool notify(QObject *receiver, QEvent *event) override;
};

// Carries the handler, as the application's exception event once did.
class tExceptClass {
public:
    // Appends the record to the log (EffectiveLogFileName) and shows the
    // error box; never throws.
    void HandleAppException(QObject *Sender, const std::exception_ptr &E);
};

// The installed handler; null until InstallExceptionHandler runs. Exceptions
// that escape before that are still caught, logged and reported.
extern tExceptClass *ExceptClass;
// Start-up step: LogFileName := DefaultLogFileName() and ExceptClass made.
void InstallExceptionHandler();

// The system error box: error icon, one OK button, caption " " + Title
// (" Error" when Title is empty); waits until the user closes it.
void ShowErrorBox(const QString &Text, const QString &Title);

// "Exception condition: <class>\r\n\r\nPlease call me up: <telephone>".
QString ExceptionBoxText(const QString &className);
// The exception's type as written in the source ("std::out_of_range").
QString ExceptionClassName(const std::exception_ptr &E);

// Tests see the box's text and caption instead of a modal box. An empty hook
// restores the box. Setting the environment variable KOVRIN_NO_ERROR_BOX
// (read once) writes the box's text to standard error instead, for runs of
// the whole program without a user.
using ErrorBoxHook = void (*)(const QString &Text, const QString &Caption);
void SetErrorBoxHook(ErrorBoxHook hook);
