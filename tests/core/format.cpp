// The status bar's size text and the time key of a row.
#include "core/util/DosTime.h"
#include "core/util/SizeFormat.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace {

// Each case sits on or next to a unit boundary. Below 1024 the count is shown whole and grouped.
// From 1024 up it is shown with two decimals in the largest power of 1024 that fits, e.g. 3690987
// / 1048576 = 3.5199… → "3.52" MB. MiB − 1 rounds to 1,024.00 but still counts as KB.
TEST(TotalSize, PicksTheUnitAtEachPowerOf1024)
{
    struct Case { quint64 total; const char *value; const char *unit; };
    const quint64 KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;
    const Case cases[] = {
        {0, "0", " bytes"},
        {1023, "1,023", " bytes"},
        {1024, "1.00", " KB"},
        {3 * KiB / 2, "1.50", " KB"},
        {MiB - 1, "1,024.00", " KB"},          // rounds up but keeps its unit
        {MiB, "1.00", " MB"},
        {3690987, "3.52", " MB"},
        {GiB, "1.00", " GB"},
        {5 * GiB, "5.00", " GB"},
        {TiB, "1.00", " TB"},
        {2000 * TiB, "2,000.00", " TB"},
        {~quint64(0), "16,777,216.00", " TB"},
    };
    const QLocale en(QStringLiteral("en_US"));
    for (const auto &c : cases) {
        const tSizeText t = FormatTotalSize(c.total, en, QStringLiteral(" bytes"));
        EXPECT_EQ(t.value.toStdString(), c.value) << c.total;
        EXPECT_EQ(t.unit.toStdString(), c.unit) << c.total;
    }
}

TEST(TotalSize, UsesTheLocaleSeparatorsAndTheGivenBytesWord)
{
    // 1536 KiB plus 512 MiB is 513.5 MiB, so MB is chosen and the German locale writes the decimal
    // comma. The bytes word is passed in and is used only below 1024, as the next check shows.
    const tSizeText de = FormatTotalSize(1536 * 1024 + 512 * 1024 * 1024ull, QLocale(QStringLiteral("de_DE")), QStringLiteral(" байт"));
    EXPECT_EQ(de.value, QStringLiteral("513,50"));
    EXPECT_EQ(de.unit, QStringLiteral(" MB"));
    EXPECT_EQ(FormatTotalSize(999, QLocale(QStringLiteral("ru_RU")), QStringLiteral(" байт")).unit,
              QStringLiteral(" байт"));
    // The C locale leaves out grouping by default; the status bar always groups.
    EXPECT_EQ(FormatTotalSize(1023 * 1024 * 1024ull, QLocale::c(), QString()).value, QStringLiteral("1,023.00"));
}

// The date goes in the high 16 bits as ((year−1980)<<9)|(month<<5)|day and the time in the low 16
// bits as (hour<<11)|(minute<<5)|(second/2). For example, 1980-01-01 00:00 gives 0x0021 and 0, and
// 14:30:07 and 14:30:06 both end in 7>>1 = 3.
TEST(DosTime, PacksTheDosRangeAndRefusesTimesOutsideIt)
{
    struct Case { QDateTime when; quint32 want; };
    const Case cases[] = {
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)), 0x00210000u},
        {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)), 0xFF9FBF7Du},
        {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 59)), 0xFF9FBF7Du}, // two-second steps
        {QDateTime(QDate(2011, 11, 19), QTime(14, 30, 7)), 0x3F7373C3u},
        {QDateTime(QDate(2011, 11, 19), QTime(14, 30, 6)), 0x3F7373C3u},
        {QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59)), InvalidDosTime},
        {QDateTime(QDate(2108, 1, 1), QTime(0, 0, 0)), InvalidDosTime},
        {QDateTime(), InvalidDosTime},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PackDosDateTime(c.when), c.want) << c.when.toString(Qt::ISODate).toStdString();
}

TEST(DosTime, KeyIsEightUpperCaseDigits)
{
    EXPECT_EQ(TimeKey(0x00210000u), QStringLiteral("00210000"));
    EXPECT_EQ(TimeKey(0x3f7373c3u), QStringLiteral("3F7373C3"));
    EXPECT_EQ(TimeKey(InvalidDosTime), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(TimeKey(0), QStringLiteral("00000000"));
}

TEST(DosTime, FileTimesAreTakenInLocalTime)
{
    const QByteArray oldTz = qgetenv("TZ");
    // Three hours east of UTC, no daylight saving: 1980-01-01 00:00 UTC is 03:00 there.
    qputenv("TZ", "XYZ-3");
    tzset();
    // 315532800 is 1980-01-01 00:00 UTC, which is 03:00 local here, so the time half is 3<<11 =
    // 0x1800. Four hours earlier is still 1979 locally, and −1 is outside the range as well.
    EXPECT_EQ(PackDosFileTime(315532800), 0x00211800u);
    EXPECT_EQ(PackDosFileTime(315532800 - 4 * 3600), InvalidDosTime); // 1979-12-31 23:00 local
    EXPECT_EQ(PackDosFileTime(-1), InvalidDosTime);
    // TZ is put back and tzset called again, so later tests see the old zone.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

} // namespace
