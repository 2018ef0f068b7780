#include "gui/app/Application.h"
#include "core/app/ExceptionLog.h"
#include "core/app/Settings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <typeinfo>

// ---------------------------------------------------------------------------
// Where was it thrown? Every throw of the program goes through __cxa_throw;
// this definition takes its place, notes the thrown object and the return
// address of the call (the instruction just after the throw) and passes on
// to the C++ runtime's own. Rethrowing an exception_ptr does not come here,
// so a note made at the original throw stays valid.
namespace {

struct tThrowNote {
    const void *object = nullptr;
    quintptr address = 0;
};
// A few recent throws per thread: exceptions thrown and caught while the
// first one unwinds must not hide where that one came from.
constexpr int ThrowNoteCount = 16;
thread_local tThrowNote ThrowNotes[ThrowNoteCount];
thread_local unsigned ThrowNoteNext = 0;

using tCxaThrow = void (*)(void *, std::type_info *, void (*)(void *));

tCxaThrow RealCxaThrow()
{
    static const tCxaThrow real = reinterpret_cast<tCxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return real;
}

} // namespace

namespace __cxxabiv1 {
extern "C" [[noreturn]] void __cxa_throw(void *thrown, std::type_info *type, void (*destructor)(void *))
{
    tThrowNote &note = ThrowNotes[ThrowNoteNext++ % ThrowNoteCount];
    note.object = thrown;
    note.address = reinterpret_cast<quintptr>(__builtin_return_address(0));
    const tCxaThrow real = RealCxaThrow();
    if (!real)
        std::abort();
    real(thrown, type, destructor);
    __builtin_unreachable();
}
} // namespace __cxxabiv1

namespace {

// The thrown object an exception_ptr refers to. Both C++ runtimes of this
// platform keep exactly that pointer in an exception_ptr.
const void *ThrownObject(const std::exception_ptr &E)
{
    static_assert(sizeof(std::exception_ptr) == sizeof(void *));
    const void *object = nullptr;
    std::memcpy(&object, &E, sizeof object);
    return object;
}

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

quintptr ExceptionAddress(const std::exception_ptr &E)
{
    const void *object = ThrownObject(E);
    if (!object)
        return 0;
    for (const tThrowNote &note : ThrowNotes)
        if (note.object == object)
            return note.address;
    return 0;
}

QString ExceptionBoxText(const QString &className)
{
    return QStringLiteral("Exception condition: ") + className + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Please call me up: ") + QString::fromLatin1(MakerTelephone);
}

void tExceptClass::HandleAppException(QObject *Sender, const std::exception_ptr &E)
{
    const QString className = ExceptionClassName(E);
    const quintptr address = ExceptionAddress(E);
    QString message;
    try {
        if (E)
            std::rethrow_exception(E);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }

    // The module that holds the throwing code and the offset into it, for
    // the description's first line.
    QString module = QFileInfo(ProgramFilePath()).fileName();
    quintptr offset = address;
    Dl_info info{};
    if (address && dladdr(reinterpret_cast<void *>(address), &info) && info.dli_fname) {
        module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
        offset = address - reinterpret_cast<quintptr>(info.dli_fbase);
    }

    const QString description = ExceptionDescription(className, module, offset, message);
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
