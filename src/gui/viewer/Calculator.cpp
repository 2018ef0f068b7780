#include "gui/viewer/Calculator.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>

namespace {
// The calculator started last: its process and its program.
qint64 g_pid = 0;
QString g_program;

// True while that process still runs that program. The id may have been
// reused by another program after the calculator ended; a process that has
// ended but was not yet reaped by its parent counts as ended.
bool StillRuns(qint64 pid, const QString &program)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        if (close > 0 && close + 2 < s.size() && (s[close + 2] == 'Z' || s[close + 2] == 'X'))
            return false;
    }
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    // The program itself, or a script's interpreter followed by the script.
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    const QByteArray wanted = QFile::encodeName(program);
    for (int i = 0; i < qMin(2, int(args.size())); ++i)
        if (args[i] == wanted)
            return true;
    return false;
}
} // namespace

QStringList CalculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
            QStringLiteral("galculator"), QStringLiteral("xcalc")};
}

std::optional<tCalculatorCommand> FindCalculator()
{
    for (const QString &name : CalculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            continue;
        // GNOME's calculator has a programmer mode on its command line and
        // keeps one instance; the others take no mode (xcalc is a scientific
        // one as it is) and start anew each time.
        if (name == QLatin1String("gnome-calculator"))
            return tCalculatorCommand{path, {QStringLiteral("--mode=programming")}, true};
        return tCalculatorCommand{path, {}, false};
    }
    return std::nullopt;
}

qint64 ShowCalculator()
{
    const std::optional<tCalculatorCommand> calc = FindCalculator();
    if (!calc)
        return 0;
    // A calculator that keeps one instance is started again: the new process
    // hands over to the running one, which shows its window. Another kind
    // that still runs is left as it is: there is no portable way to raise a
    // window of another program, and a second calculator would only add to
    // the desktop.
    if (!calc->RaisedByRestart && g_program == calc->Program && StillRuns(g_pid, g_program))
        return 0;
    qint64 pid = 0;
    if (!QProcess::startDetached(calc->Program, calc->Arguments, QString(), &pid))
        return 0;
    g_pid = pid;
    g_program = calc->Program;
    return pid;
}
