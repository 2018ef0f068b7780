// System facts of the About window: the naming tables, the lines built from
// the facts, and the readers of os-release and cpuinfo on sample texts.
#include "core/util/SystemInfo.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
// The expected names hold non-ASCII guillemets, so literals are read as UTF-8.
QString U(const char *s) { return QString::fromUtf8(s); }
// Two locales check that both the digit grouping and the decimal mark follow the locale, as in
// "524,288.0" and "524.288,0".
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kDe(QLocale::German, QLocale::Germany);
} // namespace

// Version 4.0 is named by platform: NT gives "NT 4", and any other platform, 0 included, gives
// "95". A pair outside the table falls back to "v.m major.minor".
TEST(SystemInfoTables, WindowsNameByVersionAndPlatform)
{
    struct Case {
        quint32 major, minor, platform;
        const char *name;
    } cases[] = {
        {3, 51, PlatformWin32NT, "Windows «NT 3»"},
        {4, 0, PlatformWin32NT, "Windows «NT 4»"},
        {4, 0, PlatformWin32Windows, "Windows «95»"},
        {4, 0, 0, "Windows «95»"}, // any platform that is not NT
        {4, 10, PlatformWin32Windows, "Windows «98»"},
        {4, 90, PlatformWin32Windows, "Windows «ME»"},
        {5, 0, PlatformWin32NT, "Windows «2000»"},
        {5, 1, PlatformWin32NT, "Windows «XP»"},
        {5, 2, PlatformWin32NT, "Windows «2003»"},
        {6, 0, PlatformWin32NT, "Windows «Vista»"},
        {6, 1, PlatformWin32NT, "Windows «7»"},
        {6, 2, PlatformWin32NT, "Windows v.m 6.2"},
        {10, 0, PlatformWin32NT, "Windows v.m 10.0"},
        {4, 1, PlatformWin32Windows, "Windows v.m 4.1"}, // near a known pair, not one
    };
    // On failure, the message streams major.minor so the case can be found.
    for (const Case &c : cases)
        EXPECT_EQ(WindowsNameOf(c.major, c.minor, c.platform), U(c.name)) << c.major << "." << c.minor;
}

TEST(SystemInfoTables, BuildNumberByPlatform)
{
    // On the 9x platform only the low 16 bits are kept, so 0x04000950 gives 0x0950. NT returns the
    // number as it is. Platforms 0 and 3 give 0.
    EXPECT_EQ(WindowsBuildOf(0x04000950u, PlatformWin32Windows), 0x0950); // 9x keeps the low word
    EXPECT_EQ(WindowsBuildOf(2600, PlatformWin32NT), 2600);
    EXPECT_EQ(WindowsBuildOf(2600, 0), 0);
    EXPECT_EQ(WindowsBuildOf(2600, 3), 0);
}

// Codes missing from the table, here 0, 8664 and 587, give an empty name.
TEST(SystemInfoTables, ProcessorTypeNames)
{
    struct Case {
        quint32 type;
        const char *name;
    } cases[] = {
        {386, "Intel 386"},      {486, "Intel 486"},      {586, "Intel Pentium"},
        {821, "Motorola 821"},   {4000, "Mips R4000"},    {10003, "Hitach SH 3"},
        {10004, "Hitach SH 3E"}, {10005, "Hitach SH 4"},  {21064, "Alpfa 21064"},
        {0, ""},                 {8664, ""},              {587, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProcessorTypeName(c.type), U(c.name)) << c.type;
}

TEST(SystemInfoLines, WindowsLineWithBuildAndServicePack)
{
    // With both a build and a second part, they share the brackets, split by " ;  ". With build 0,
    // the brackets hold only the second part, and with neither, only three blanks follow the name.
    EXPECT_EQ(WindowsLine(U("Windows «XP»"), 2600, U("Service Pack 3")),
              U("Windows «XP»   (Build 2600 ;  Service Pack 3)"));
    EXPECT_EQ(WindowsLine(U("Windows «XP»"), 2600, QString()), U("Windows «XP»   (Build 2600 )"));
    EXPECT_EQ(WindowsLine(U("Windows «XP»"), 0, QString()), U("Windows «XP»   "));
    EXPECT_EQ(WindowsLine(U("Debian GNU/Linux 12"), 0, U("Linux 6.1.0")), U("Debian GNU/Linux 12   (Linux 6.1.0)"));
    // A build of -5 gives the same empty part as build 0.
    EXPECT_EQ(WindowsBuildPart(-5, QString()), QString()); // a negative build counts as none
}

// Below the limit, the text is bytes / 1024 with one decimal, so 536870912 gives 524288.0KB and
// 1000000000 gives 976562.5KB. Above the limit it is bytes / 2^30, so 1000000001 gives 0.93, shown
// as 0.9GB.
TEST(SystemInfoLines, MemorySwitchesToGigabytesAboveOneBillionBytes)
{
    EXPECT_EQ(MemoryText(536870912ull, kUs), U("524,288.0KB"));
    EXPECT_EQ(MemoryText(536870912ull, kDe), U("524.288,0KB"));
    EXPECT_EQ(MemoryText(1000000000ull, kUs), U("976,562.5KB")); // the limit itself stays in KB
    EXPECT_EQ(MemoryText(1000000001ull, kUs), U("0.9GB"));
    EXPECT_EQ(MemoryText(2147483648ull, kUs), U("2.0GB"));
    EXPECT_EQ(MemoryText(0, kUs), U("0.0KB"));
    // Beyond 32 bits: machines of today are shown whole, not modulo 4 GB.
    EXPECT_EQ(MemoryText(17179869184ull, kUs), U("16.0GB"));
    EXPECT_EQ(MemoryText(2199023255552ull, kUs), U("2,048.0GB"));
}

// The clock is MHz / 1000 with two decimals, so 2400 gives 2.40 and 33.3 gives 0.0333, shown as
// 0.03. The memory part comes from `MemoryText` in the same locale.
TEST(SystemInfoLines, InfoLineByCountAndCoprocessor)
{
    // "Present" adds the coprocessor mark after the model.
    tWindowsVersionEx two{U("2"), U("Intel Pentium"), U("Present")};
    EXPECT_EQ(SystemInfoLine(two, 2400, 1073741824ull, kUs),
              U("Intel Pentium, «CoProcessor»,  2 CPU, 2.40 GHz, 1.0GB RAM"));
    EXPECT_EQ(SystemInfoLine(two, 2400, 1073741824ull, kDe),
              U("Intel Pentium, «CoProcessor»,  2 CPU, 2,40 GHz, 1,0GB RAM"));

    // The count " 1 " leaves out the number and shows just "CPU", as the expected text shows.
    tWindowsVersionEx one{U(" 1 "), U("Intel 486"), U("Absent")};
    EXPECT_EQ(SystemInfoLine(one, 33.3, 16777216ull, kUs), U("Intel 486, CPU, 0.03 GHz, 16,384.0KB RAM"));

    // A clock that could not be measured is shown as zero; the line still forms.
    tWindowsVersionEx unknown{U("4"), QString(), U("Absent")};
    // An empty model still leaves the leading comma, and zero clock and memory print as 0.00 GHz
    // and 0.0KB.
    EXPECT_EQ(SystemInfoLine(unknown, 0, 0, kUs), U(", 4 CPU, 0.00 GHz, 0.0KB RAM"));
}

// Seven keys survive: NAME, VERSION_ID, ID, VERSION, HOME_URL, QUOTED and EMPTY. Comments, blank
// lines, lines without '=', an empty or hyphenated key and a quote that is never closed are all
// skipped. Inside double quotes, backslash escapes are undone.
TEST(OsRelease, ParsesQuotesEscapesAndSkipsJunk)
{
    const QByteArray text = "# a comment\n"
                            "NAME=\"Debian GNU/Linux\"\n"
                            "VERSION_ID=\"12\"\n"
                            "  ID=debian  \n"
                            "VERSION='12 (bookworm)'\n"
                            "HOME_URL=\"https://www.debian.org/\"\n"
                            "QUOTED=\"say \\\"hi\\\" \\\\ \\$HOME\"\n"
                            "BROKEN=\"never closed\n"
                            "no equals sign here\n"
                            "=empty key\n"
                            "BAD-KEY=x\n"
                            "EMPTY=\n"
                            "\n";
    const QMap<QString, QString> m = ParseOsRelease(text);
    EXPECT_EQ(m.value(U("NAME")), U("Debian GNU/Linux"));
    EXPECT_EQ(m.value(U("VERSION_ID")), U("12"));
    EXPECT_EQ(m.value(U("ID")), U("debian"));
    EXPECT_EQ(m.value(U("VERSION")), U("12 (bookworm)"));
    EXPECT_EQ(m.value(U("QUOTED")), U("say \"hi\" \\ $HOME"));
    EXPECT_TRUE(m.contains(U("EMPTY")));
    EXPECT_FALSE(m.contains(U("BROKEN")));
    EXPECT_FALSE(m.contains(U("BAD-KEY")));
    EXPECT_EQ(m.size(), 7);
}

// PRETTY_NAME wins when it has text. Otherwise NAME is joined to VERSION, then to VERSION_ID, or
// stands alone. A PRETTY_NAME of only blanks with no NAME, or an empty file, gives the default
// passed in.
TEST(OsRelease, NameFromPrettyNameThenNameAndVersion)
{
    using M = QMap<QString, QString>;
    EXPECT_EQ(OsNameFromRelease(M{{U("PRETTY_NAME"), U("Debian GNU/Linux 12 (bookworm)")}, {U("NAME"), U("x")}},
                                U("Linux")),
              U("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(OsNameFromRelease(M{{U("NAME"), U("Fedora")}, {U("VERSION"), U("39 (Workstation)")}}, U("Linux")),
              U("Fedora 39 (Workstation)"));
    EXPECT_EQ(OsNameFromRelease(M{{U("NAME"), U("Alpine")}, {U("VERSION_ID"), U("3.19")}}, U("Linux")),
              U("Alpine 3.19"));
    EXPECT_EQ(OsNameFromRelease(M{{U("NAME"), U("Gentoo")}}, U("Linux")), U("Gentoo"));
    EXPECT_EQ(OsNameFromRelease(M{{U("PRETTY_NAME"), U("  ")}}, U("Linux")), U("Linux"));
    EXPECT_EQ(OsNameFromRelease(ParseOsRelease(QByteArray()), U("Linux")), U("Linux"));
}

// The model comes from the first processor block, with runs of blanks cut to one. The clock also
// comes from the first block. The count is the number of "processor" lines, here 2.
TEST(CpuInfo, X86SampleGivesModelFpuClockAndCount)
{
    const QByteArray text = "processor\t: 0\n"
                            "vendor_id\t: GenuineIntel\n"
                            "model name\t: Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz\n"
                            "cpu MHz\t\t: 2666.842\n"
                            "fpu\t\t: yes\n"
                            "flags\t\t: fpu vme de pse tsc\n"
                            "\n"
                            "processor\t: 1\n"
                            "model name\t: Other name that is not the first\n"
                            "cpu MHz\t\t: 1600.000\n"
                            "fpu\t\t: yes\n";
    const tCpuInfo c = ParseCpuInfo(text);
    EXPECT_EQ(c.ModelName, U("Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz"));
    EXPECT_TRUE(c.HasFpu);
    EXPECT_DOUBLE_EQ(c.MHz, 2666.842);
    EXPECT_EQ(c.Processors, 2);
}

// On this sample, the capitalised "Processor" line gives the model, the lowercase "processor"
// lines give the count, and "fp" in Features marks an FPU. With no clock line the clock is 0.
TEST(CpuInfo, OtherArchitecturesAndMissingFields)
{
    const QByteArray arm = "Processor\t: AArch64 Processor rev 4 (aarch64)\n"
                           "processor\t: 0\n"
                           "Features\t: fp asimd evtstrm\n"
                           "processor\t: 1\n"
                           "Features\t: fp asimd evtstrm\n";
    tCpuInfo c = ParseCpuInfo(arm);
    EXPECT_EQ(c.ModelName, U("AArch64 Processor rev 4 (aarch64)"));
    EXPECT_TRUE(c.HasFpu);
    EXPECT_EQ(c.MHz, 0.0);
    EXPECT_EQ(c.Processors, 2);

    // An explicit "fpu : no" is followed even though "fpu" appears in the flags. A clock that is
    // not a number reads as 0.
    c = ParseCpuInfo("processor : 0\nfpu : no\nflags : vme fpu\ncpu MHz : garbage\n");
    EXPECT_FALSE(c.HasFpu); // the explicit answer wins over the flags
    EXPECT_EQ(c.MHz, 0.0);
    EXPECT_TRUE(c.ModelName.isEmpty());

    // "fpufoo" and "fpux" do not match "fpu", and a negative clock gives 0.
    c = ParseCpuInfo("processor : 0\nfeatures : fpufoo\nflags : fpux\ncpu MHz : -5\n");
    EXPECT_FALSE(c.HasFpu); // whole words only
    EXPECT_EQ(c.MHz, 0.0);

    // Empty text gives zero processors and no FPU.
    c = ParseCpuInfo(QByteArray());
    EXPECT_EQ(c.Processors, 0);
    EXPECT_FALSE(c.HasFpu);
}

TEST(CpuClock, TicksOverTimeAndTheMachineItself)
{
    // MHz = ticks * 1000 / nanoseconds; 240000000 * 1000 / 100000000 = 2400. The second case uses
    // a tick count past 32 bits.
    EXPECT_DOUBLE_EQ(CpuMHzFromTicks(240000000ull, 100000000), 2400.0); // 0.1 s at 2.4 GHz
    EXPECT_DOUBLE_EQ(CpuMHzFromTicks(5000000000ull, 1000000000), 5000.0); // past 32 bits
    // Zero ticks, or a time of zero or below, give 0 instead of dividing.
    EXPECT_EQ(CpuMHzFromTicks(0, 100000000), 0.0);
    EXPECT_EQ(CpuMHzFromTicks(1000, 0), 0.0);
    EXPECT_EQ(CpuMHzFromTicks(1000, -1), 0.0);

    // This measures the running machine, so only the range is checked: never negative anywhere,
    // and above zero on x86 builds.
    const double mhz = MeasureCpuMHz();
    EXPECT_GE(mhz, 0.0);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_GT(mhz, 0.0); // every x86 processor of today has the time-stamp counter
#endif
}

TEST(SystemFacts, ReadersOfThisMachineGiveUsableValues)
{
    // `DetectWindowsName` fills the globals read next, so it must run before they are checked. On
    // this build the test expects a name with text and a build of 0.
    DetectWindowsName();
    EXPECT_FALSE(WindowsName.isEmpty());
    EXPECT_EQ(WindowsBuild, 0);
    tWindowsVersionEx info;
    // The answers come from this machine: at least one processor, a coprocessor answer of exactly
    // "Present" or "Absent", and installed memory above zero.
    GetWindowsVersionEx(info);
    EXPECT_GE(info.ProcessorCount.toInt(), 1);
    EXPECT_TRUE(info.CoProcessor == U("Present") || info.CoProcessor == U("Absent"));
    EXPECT_GT(InstalledMemoryBytes(), 0ull);
}
