#pragma once
// The desktop's calculator for the dump viewer's Tools menu: the first one
// installed, in its programmer mode where it takes one on the command line.
// A calculator this program started and that still runs is brought forward
// instead of starting another one.
#include <QString>
#include <QStringList>
#include <optional>

struct tCalculatorCommand {
    QString Program;        // full path
    QStringList Arguments;  // the mode, where the calculator has one
    bool RaisedByRestart;   // a second start hands over to the running one and shows its window
};

// The programs looked for, in order.
QStringList CalculatorPrograms();
// The first calculator on PATH and how to start it; none when none is there.
std::optional<tCalculatorCommand> FindCalculator();

// The viewer's calculator command. Nothing found or a failed start is not
// reported. Returns the process id of the calculator started now, 0 when
// none was started (a running one was kept, or none was found).
qint64 ShowCalculator();
