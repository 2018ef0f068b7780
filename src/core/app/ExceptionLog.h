#pragma once
// The exception log: one record per exception that escaped an event handler,
// appended to a text file named after the executable with ".log".
#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Full path of the log file, set at start-up (DefaultLogFileName); when it is
// empty or holds only blanks and control characters the default is used.
extern QString LogFileName;

// <executable base name>.log beside the executable when that folder is
// writable, else in $XDG_STATE_HOME/kovrin-files/ (default ~/.local/state).
QString DefaultLogFileName();
// LogFileName, or DefaultLogFileName() when LogFileName is blank.
QString EffectiveLogFileName();

// The full description of an exception: "Exception <class> in module
// <module> at <address>.\n<message>" with a full stop after a message that is
// not empty and does not already end with one; at most 1023 characters.
QString ExceptionDescription(const QString &className, const QString &moduleName, quintptr address,
                             const QString &message);

// The locale's long time format without its time-zone field: the log writes
// local time and names no zone. Quoted literal text is kept as it is.
QString TimeFormatWithoutZone(const QString &format);

// One record: program file name, tab, date (short format) and time (long
// format without its zone, left out at exactly midnight), tab, the low 32 bits of the address
// as eight upper-case hexadecimal digits, tab, the text after the first line
// feed of the description (all of it when there is none) cut to 260
// characters, and a carriage return.
QByteArray FormatLogRecord(const QString &programName, const QDateTime &now, const QLocale &locale,
                           quintptr address, const QString &fullDescription);

// Appends the record, creating the file (and its folder) when missing.
// False when it cannot be written; the record is then lost. Never throws.
bool AppendLogRecord(const QString &path, const QByteArray &record);
