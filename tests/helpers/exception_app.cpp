// A whole KovrinApplication whose slots and event handlers throw; the test
// checks that each exception is logged and reported and the loop goes on.
// Usage: exception_app <log file>
#include "core/app/ExceptionLog.h"
#include "gui/app/Application.h"
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

namespace {

struct tDiskTrouble { int code; }; // not derived from std::exception

// An object whose event handler throws for a posted event.
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("thrown by an event handler");
        return QObject::event(e);
    }
};

void PrintBox(const QString &Text, const QString &Caption)
{
    QString text = Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    std::printf("BOX[%s][%s]\n", qPrintable(Caption), qPrintable(text));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    KovrinApplication app(argc, argv);
    SetErrorBoxHook(PrintBox);
    InstallExceptionHandler();
    if (argc > 1)
        LogFileName = QString::fromLocal8Bit(argv[1]);

    Thrower thrower;
    QTimer::singleShot(0, [] { throw std::out_of_range("index 7 is past the end"); });
    QTimer::singleShot(5, [] { throw tDiskTrouble{5}; });
    QTimer::singleShot(10, [&] { QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User)); });
    QTimer::singleShot(50, [&] {
        std::printf("LOOP GOES ON\n");
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
