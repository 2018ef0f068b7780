#pragma once
// Facts about the running system for the About window: the name of the
// operating system, the processor, its clock rate and the installed memory.
//
// The readers look at /etc/os-release, uname, /proc/cpuinfo and sysinfo. The
// naming rules of the Windows versions and processor types the program first
// described are kept as pure functions, so that the same lines come out for
// the same facts.
#include <QByteArray>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QtGlobal>

// ---- Operating system -------------------------------------------------------

// Set once by DetectWindowsName at program start, read-only afterwards.
extern QString WindowsName;       // "Debian GNU/Linux 12 (bookworm)"
extern qint32 WindowsBuild;       // build number, 0 when the system has none
extern QString WindowsCSDVersion; // the kernel: "Linux 6.1.0-18-amd64"

// Fills the three globals above from /etc/os-release (or /usr/lib/os-release)
// and uname. Runs before any window exists.
void DetectWindowsName();

// Platform identifiers of the Windows version record.
inline constexpr quint32 PlatformWin32Windows = 1;
inline constexpr quint32 PlatformWin32NT = 2;

// The name of a Windows version: the known pairs by their common names,
// anything else "Windows v.m <major>.<minor>".
QString WindowsNameOf(quint32 major, quint32 minor, quint32 platformId);
// The build number as shown: the low 16 bits on the 9x platform, the full
// number on NT, 0 on any other platform.
qint32 WindowsBuildOf(quint32 buildNumber, quint32 platformId);

// The key/value pairs of an os-release file: comments and malformed lines are
// skipped, single- and double-quoted values are unquoted, and within double
// quotes a backslash escapes the next character.
QMap<QString, QString> ParseOsRelease(const QByteArray &text);
// The system's display name from those pairs: PRETTY_NAME, else NAME with
// VERSION (or VERSION_ID), else `fallback` (the kernel's name).
QString OsNameFromRelease(const QMap<QString, QString> &release, const QString &fallback);

// ---- Processor and memory ---------------------------------------------------

struct tWindowsVersionEx {
    QString ProcessorCount; // decimal text
    QString ProcessorName;  // empty when unknown
    QString CoProcessor;    // "Present" or "Absent"
};

// The processor count, name and floating-point unit of this machine.
void GetWindowsVersionEx(tWindowsVersionEx &Info);

// The Windows processor-type table (386, 486, 586, ...); empty when unknown.
QString ProcessorTypeName(quint32 processorType);

// What /proc/cpuinfo tells about the first processor.
struct tCpuInfo {
    QString ModelName; // "model name", else "cpu model", "Processor", "cpu"
    bool HasFpu = false;
    double MHz = 0;    // "cpu MHz" (0 when absent)
    int Processors = 0; // number of "processor" entries
};
tCpuInfo ParseCpuInfo(const QByteArray &text);

// The processor clock in MHz: the time-stamp counter against a steady clock
// over a short interval where the processor has one, otherwise what the
// kernel reports; 0 when it cannot be told.
double MeasureCpuMHz();
// MHz from a count of clock ticks over an interval; 0 for an empty interval
// or no ticks.
double CpuMHzFromTicks(quint64 ticks, qint64 nanoseconds);

// Installed physical memory in bytes (0 when unknown).
quint64 InstalledMemoryBytes();

// ---- Lines of the About window ---------------------------------------------

// "(Build <n> ;  <service pack>)", "(Build <n> )", "(<service pack>)" or empty.
QString WindowsBuildPart(qint32 build, const QString &csdVersion);
// The name, three blanks and the build part.
QString WindowsLine(const QString &name, qint32 build, const QString &csdVersion);
// Up to 1000000000 bytes the size in KB with one decimal, above it in GB; the
// thousands are grouped by the locale.
QString MemoryText(quint64 bytes, const QLocale &locale);
// "<processor>, [«CoProcessor»,  ][<count> ]CPU, <GHz> GHz, <memory> RAM".
QString SystemInfoLine(const tWindowsVersionEx &info, double mhz, quint64 memoryBytes, const QLocale &locale);
