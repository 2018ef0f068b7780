/*
 * Gathers the operating system, processor and memory of a Linux machine and formats them as lines
 * of the About window. DetectWindowsName fills the three globals from os-release and uname.
 * GetWindowsVersionEx fills the processor count, name and coprocessor from /proc/cpuinfo, sysconf
 * and uname. MeasureCpuMHz times the time stamp counter, or else falls back to cpuinfo and
 * cpufreq. The parsers work only on the text they are given, and SystemInfoLine and WindowsLine
 * format what their callers pass in.
 */
#include "core/util/SystemInfo.h"

#include <QFile>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <thread>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Defined only on x86 builds, where cpuid and __rdtsc exist; on other builds MeasureCpuMHz goes
// straight to its fallbacks.
#define KOVRIN_HAVE_RDTSC 1
#endif

QString WindowsName;
qint32 WindowsBuild = 0;
QString WindowsCSDVersion;

// ---- Operating system -------------------------------------------------------

QString WindowsNameOf(quint32 major, quint32 minor, quint32 platformId)
{
    struct Row {
        quint32 major, minor;
        int platform; // -1 any, otherwise NT (2) or "not NT" (0)
        const char *name;
    };
    static const Row rows[] = {
        {3, 51, -1, "Windows «NT 3»"}, {4, 0, 2, "Windows «NT 4»"},  {4, 0, 0, "Windows «95»"},
        {4, 10, -1, "Windows «98»"},   {4, 90, -1, "Windows «ME»"},  {5, 0, -1, "Windows «2000»"},
        {5, 1, -1, "Windows «XP»"},    {5, 2, -1, "Windows «2003»"}, {6, 0, -1, "Windows «Vista»"},
        {6, 1, -1, "Windows «7»"},
    };
    // Rows match on major and minor. Platform 2 rows need NT and platform 0 rows need any other
    // platform, so 4.0 is named "NT 4" on NT and "95" otherwise.
    const bool nt = platformId == PlatformWin32NT;
    for (const Row &r : rows) {
        if (r.major != major || r.minor != minor)
            continue;
        if (r.platform == 2 && !nt)
            continue;
        if (r.platform == 0 && nt)
            continue;
        return QString::fromUtf8(r.name);
    }
    // An unlisted pair shows its numbers: 10 and 0 give "Windows v.m 10.0".
    return QStringLiteral("Windows v.m %1.%2").arg(major).arg(minor);
}

qint32 WindowsBuildOf(quint32 buildNumber, quint32 platformId)
{
    // On this platform only the low 16 bits hold the build, so 0x040A08AE gives 2222; an unknown
    // platform gives 0.
    if (platformId == PlatformWin32Windows)
        return qint32(buildNumber & 0xFFFFu);
    if (platformId == PlatformWin32NT)
        return qint32(buildNumber);
    return 0;
}

QMap<QString, QString> ParseOsRelease(const QByteArray &text)
{
    QMap<QString, QString> out;
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // Skips lines without '=' and lines with an empty key; a key holding any character other
        // than a letter, digit or '_' is skipped as well.
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        bool keyOk = true;
        for (char c : key)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                keyOk = false;
        if (!keyOk)
            continue;
        const QByteArray raw = line.mid(eq + 1);
        QByteArray value;
        // A double-quoted value takes the character after a backslash literally, a single-quoted
        // value has no escapes, and text after the closing quote is ignored: NAME="A \"B\"" gives
        // A "B".
        if (!raw.isEmpty() && (raw[0] == '"' || raw[0] == '\'')) {
            const char quote = raw[0];
            bool closed = false;
            for (qsizetype i = 1; i < raw.size(); ++i) {
                const char c = raw[i];
                if (quote == '"' && c == '\\' && i + 1 < raw.size()) {
                    value += raw[++i];
                } else if (c == quote) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed)
                continue; // an unterminated quote: the line is not trusted
        } else {
            value = raw;
        }
        // A later line with the same key replaces the earlier value.
        out.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    }
    return out;
}

QString OsNameFromRelease(const QMap<QString, QString> &release, const QString &fallback)
{
    // PRETTY_NAME wins. Otherwise NAME is joined with VERSION, or with VERSION_ID when VERSION is
    // empty, so NAME=Example with VERSION_ID=2 gives "Example 2". Otherwise the fallback is used.
    const QString pretty = release.value(QStringLiteral("PRETTY_NAME")).trimmed();
    if (!pretty.isEmpty())
        return pretty;
    const QString name = release.value(QStringLiteral("NAME")).trimmed();
    if (!name.isEmpty()) {
        QString version = release.value(QStringLiteral("VERSION")).trimmed();
        if (version.isEmpty())
            version = release.value(QStringLiteral("VERSION_ID")).trimmed();
        return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
    }
    return fallback;
}

static QByteArray ReadSmallFile(const char *path)
{
    QFile f(QString::fromLatin1(path));
    // A file that cannot be opened reads as empty, and callers treat that like a missing file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // /proc files report size 0; read to the end, within reason.
    return f.read(1 << 20);
}

void DetectWindowsName()
{
    struct utsname u {};
    // When uname fails the name falls back to "Linux" and the release stays empty, which leaves
    // WindowsCSDVersion empty.
    QString sysname = QStringLiteral("Linux"), release;
    if (uname(&u) == 0) {
        sysname = QString::fromUtf8(u.sysname);
        release = QString::fromUtf8(u.release);
    }
    // /usr/lib/os-release is read only when /etc/os-release is missing or empty.
    QByteArray text = ReadSmallFile("/etc/os-release");
    if (text.isEmpty())
        text = ReadSmallFile("/usr/lib/os-release");
    WindowsName = OsNameFromRelease(ParseOsRelease(text), sysname);
    // Distributions have no build number; the kernel takes the place of the
    // service-pack text.
    WindowsBuild = 0;
    WindowsCSDVersion = release.isEmpty() ? QString() : sysname + QLatin1Char(' ') + release;
}

// ---- Processor and memory ---------------------------------------------------

QString ProcessorTypeName(quint32 processorType)
{
    switch (processorType) {
    case 386: return QStringLiteral("Intel 386");
    case 486: return QStringLiteral("Intel 486");
    case 586: return QStringLiteral("Intel Pentium");
    case 821: return QStringLiteral("Motorola 821");
    case 4000: return QStringLiteral("Mips R4000");
    case 10003: return QStringLiteral("Hitach SH 3");
    case 10004: return QStringLiteral("Hitach SH 3E");
    case 10005: return QStringLiteral("Hitach SH 4");
    case 21064: return QStringLiteral("Alpfa 21064");
    default: return {};
    }
}

tCpuInfo ParseCpuInfo(const QByteArray &text)
{
    tCpuInfo info;
    // cpuinfo repeats its keys once per processor, so only the first value of each key is kept,
    // while every "processor" line is counted.
    QMap<QString, QString> first; // the first value of each key
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Skips lines without a colon and lines that start with one.
        if (colon <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(colon)).trimmed();
        // The key loses the blanks around it, and the value has its inner blanks collapsed to
        // single spaces.
        const QString value = QString::fromUtf8(line.mid(colon + 1)).simplified();
        if (key == QLatin1String("processor"))
            ++info.Processors;
        if (!first.contains(key))
            first.insert(key, value);
    }
    // The keys are tried in this order, and the first non-empty value becomes the model name.
    for (const char *key : {"model name", "cpu model", "Processor", "cpu"}) {
        const QString v = first.value(QString::fromLatin1(key));
        if (!v.isEmpty()) {
            info.ModelName = v;
            break;
        }
    }
    const QString fpu = first.value(QStringLiteral("fpu"));
    if (!fpu.isEmpty()) {
        // An explicit fpu line decides, by being exactly "yes"; the flag lists are searched only
        // when there is no such line.
        info.HasFpu = fpu == QLatin1String("yes");
    } else {
        // x86 lists "fpu" among its flags, ARM "fp" or "vfp..." among its features.
        const QStringList flags = (first.value(QStringLiteral("flags")) + QLatin1Char(' ') +
                                   first.value(QStringLiteral("Features")))
                                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &f : flags)
            if (f == QLatin1String("fpu") || f == QLatin1String("fp") || f.startsWith(QLatin1String("vfp")))
                info.HasFpu = true;
    }
    bool ok = false;
    const double mhz = first.value(QStringLiteral("cpu MHz")).toDouble(&ok);
    // Only a positive, finite MHz value is stored.
    if (ok && mhz > 0 && std::isfinite(mhz))
        info.MHz = mhz;
    return info;
}

void GetWindowsVersionEx(tWindowsVersionEx &Info)
{
    const tCpuInfo cpu = ParseCpuInfo(ReadSmallFile("/proc/cpuinfo"));
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    // The sysconf count of online processors wins; the cpuinfo count, and then 1, are used only
    // when sysconf reports less than one.
    if (count < 1)
        count = cpu.Processors > 0 ? cpu.Processors : 1;
    Info.ProcessorCount = QString::number(count);
    Info.ProcessorName = cpu.ModelName;
    if (Info.ProcessorName.isEmpty()) {
        struct utsname u {};
        if (uname(&u) == 0)
            Info.ProcessorName = QString::fromUtf8(u.machine);
    }
    Info.CoProcessor = cpu.HasFpu ? QStringLiteral("Present") : QStringLiteral("Absent");
}

double CpuMHzFromTicks(quint64 ticks, qint64 nanoseconds)
{
    // Ticks times 1000 divided by nanoseconds is ticks per microsecond, that is MHz: 300,000,000
    // ticks in 100,000,000 ns give 3000.
    if (ticks == 0 || nanoseconds <= 0)
        return 0;
    // ticks per microsecond
    return double(ticks) * 1000.0 / double(nanoseconds);
}

#ifdef KOVRIN_HAVE_RDTSC
static bool HasTimeStampCounter()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    // CPUID leaf 1 reports the time stamp counter in bit 4 of EDX; when leaf 1 cannot be read, the
    // counter is treated as missing.
    return (d & (1u << 4)) != 0;
}
#endif

double MeasureCpuMHz()
{
#ifdef KOVRIN_HAVE_RDTSC
    if (HasTimeStampCounter()) {
        using Clock = std::chrono::steady_clock;
        // A tenth of a second keeps the error well under one percent while the
        // About window waits for it; the counter is read 64 bits wide so that
        // no clock rate wraps it.
        const Clock::time_point t0 = Clock::now();
        const quint64 c0 = __rdtsc();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const quint64 c1 = __rdtsc();
        const Clock::time_point t1 = Clock::now();
        const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
        // A counter that went backwards counts as zero ticks, so CpuMHzFromTicks returns 0 and the
        // measurement moves on to the fallbacks.
        const double mhz = CpuMHzFromTicks(c1 >= c0 ? c1 - c0 : 0, ns);
        if (mhz > 0)
            return mhz;
    }
#endif
    const tCpuInfo cpu = ParseCpuInfo(ReadSmallFile("/proc/cpuinfo"));
    if (cpu.MHz > 0)
        return cpu.MHz;
    // Processors that report no clock in cpuinfo may still have a frequency
    // driver (in kHz).
    bool ok = false;
    // cpuinfo_max_freq is given in kHz, so 3600000 gives 3600 MHz; the result is 0 when no source
    // gives a clock.
    const double khz =
        ReadSmallFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq").trimmed().toDouble(&ok);
    return ok && khz > 0 ? khz / 1000.0 : 0.0;
}

quint64 InstalledMemoryBytes()
{
    struct sysinfo si {};
    if (sysinfo(&si) != 0)
        return 0;
    // totalram counts units of mem_unit bytes; a unit of 0 is read as 1.
    const quint64 unit = si.mem_unit ? si.mem_unit : 1;
    return quint64(si.totalram) * unit;
}

// ---- Lines of the About window ---------------------------------------------

QString WindowsBuildPart(qint32 build, const QString &csdVersion)
{
    QString part;
    // Build 2600 with the text "SP" gives "(Build 2600 ;  SP)". The text alone gives "(SP)", the
    // build alone gives "(Build 2600 )", and neither gives an empty part.
    if (build > 0)
        part = QStringLiteral("(Build %1 ").arg(build);
    if (!csdVersion.isEmpty()) {
        if (!part.isEmpty())
            part += QStringLiteral(";  ") + csdVersion;
        else
            part = QLatin1Char('(') + csdVersion;
    }
    if (!part.isEmpty())
        part += QLatin1Char(')');
    return part;
}

QString WindowsLine(const QString &name, qint32 build, const QString &csdVersion)
{
    // When the build part is empty, the line still ends in the three blanks.
    return name + QStringLiteral("   ") + WindowsBuildPart(build, csdVersion);
}

// The locale's number with `decimals` decimals and its thousands grouping.
static QString GroupedNumber(double value, int decimals, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', decimals);
}

QString MemoryText(quint64 bytes, const QLocale &locale)
{
    // Up to 1,000,000,000 bytes the value is shown in KB of 1024 bytes, and above that in GB of
    // 2^30 bytes, with no space before the unit: 8,589,934,592 bytes give "8.0GB".
    if (bytes <= 1000000000ull)
        return GroupedNumber(double(bytes) / 1024.0, 1, locale) + QStringLiteral("KB");
    return GroupedNumber(double(bytes) / 1073741824.0, 1, locale) + QStringLiteral("GB");
}

QString SystemInfoLine(const tWindowsVersionEx &info, double mhz, quint64 memoryBytes, const QLocale &locale)
{
    QString s = info.ProcessorName;
    // The coprocessor text appears only for "Present", and the count only when it is not "1". Four
    // processors at 3000 MHz with 8 GiB give "name, «CoProcessor»,  4 CPU, 3.00 GHz, 8.0GB RAM" in
    // an English locale.
    s += info.CoProcessor == QLatin1String("Present") ? QStringLiteral(", «CoProcessor»,  ") : QStringLiteral(", ");
    const QString count = info.ProcessorCount.trimmed();
    if (count != QLatin1String("1"))
        s += count + QLatin1Char(' ');
    s += QStringLiteral("CPU, ");
    s += GroupedNumber(mhz / 1000.0, 2, locale) + QStringLiteral(" GHz, ");
    s += MemoryText(memoryBytes, locale);
    s += QStringLiteral(" RAM");
    return s;
}
