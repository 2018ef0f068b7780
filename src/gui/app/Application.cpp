#include "gui/app/Application.h"

#include "core/app/ExceptionLog.h"
#include "core/app/Settings.h"
#include "gui/app/WindowProbe.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

ErrorBoxHook BoxHook = nullptr;

bool BoxSuppressedByEnvironment()
{
    static const bool suppressed = !qEnvironmentVariableIsEmpty("KOVRIN_NO_ERROR_BOX");
    return suppressed;
}

// Log record and error box for one exception. Runs inside notify's catch
// block, so nothing may escape from here.
void HandleEscapedException(QObject *receiver, const std::exception_ptr &E)
{
    try {
        if (ExceptClass) {
            ExceptClass->HandleAppException(receiver, E);
        } else {
            tExceptClass early;
            early.HandleAppException(receiver, E);
        }
    } catch (...) {
        std::fprintf(stderr, "%s: an exception occurred while reporting an exception\n", AppName);
    }
}

} // namespace

tExceptClass *ExceptClass = nullptr;

QString ExceptionClassName(const std::exception_ptr &E)
{
    if (!E)
        return QStringLiteral("Exception");
    const std::type_info *type = nullptr;
    try {
        std::rethrow_exception(E);
    } catch (...) {
        type = abi::__cxa_current_exception_type();
    }
    if (!type)
        return QStringLiteral("Exception");
    int status = 0;
    char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
    std::free(demangled);
    return name;
}

QString ExceptionBoxText(const QString &className)
{
    return QStringLiteral("Exception condition: ") + className + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Please call me up: ") + QString::fromLatin1(MakerTelephone);
}

void tExceptClass::HandleAppException(QObject *Sender, const std::exception_ptr &E)
{
    const QString className = ExceptionClassName(E);
    // Where it was thrown is not known once the stack has unwound to the
    // event loop; the record says so with a zero address rather than have
    // every throw of every library in the process pass through a hook.
    const quintptr address = 0;
    QString message;
    try {
        if (E)
            std::rethrow_exception(E);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }

    const QString module = QFileInfo(ProgramFilePath()).fileName();
    const QString description = ExceptionDescription(className, module, address, message);
    const QByteArray record = FormatLogRecord(QFileInfo(ProgramFilePath()).fileName(),
                                              QDateTime::currentDateTime(), QLocale::system(), address,
                                              description);
    // A record that cannot be written is lost; the user still gets the box.
    AppendLogRecord(EffectiveLogFileName(), record);

    ShowErrorBox(ExceptionBoxText(className), AppNameText());
}

void InstallExceptionHandler()
{
    LogFileName = DefaultLogFileName();
    static tExceptClass handler;
    ExceptClass = &handler;
}

void SetErrorBoxHook(ErrorBoxHook hook)
{
    BoxHook = hook;
}

void ShowErrorBox(const QString &Text, const QString &Title)
{
    const QString caption = QLatin1Char(' ') + (Title.isEmpty() ? QStringLiteral("Error") : Title);
    if (BoxHook) {
        BoxHook(Text, caption);
        return;
    }
    if (BoxSuppressedByEnvironment() || !QApplication::instance()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption.trimmed()), qPrintable(Text));
        return;
    }
    // The text breaks its lines with "\r\n"; a label breaks on "\n" alone.
    QString shown = Text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Critical, caption, shown, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

KovrinApplication::KovrinApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InstallWindowProbe(); // for tests of the whole program only (see WindowProbe.h)
}

bool KovrinApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleEscapedException(receiver, std::current_exception());
        return false;
    }
}
