/*
 * Packs local times into the 32-bit DOS date-time layout and prints them as keys. PackDosDateTime
 * and PackDosFileTime turn their input into local date and time fields and share Pack for the bit
 * layout. tDosTimePacker converts only one moment per 900-second quarter to local time and works
 * out every other second of that quarter by arithmetic, passing quarters it cannot handle to
 * PackDosFileTime.
 */
#include "core/util/DosTime.h"

namespace {
quint32 Pack(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1980 || year > 2107)
        return InvalidDosTime;
    if (second > 59) // a leap second stays in its minute
        second = 59;
    // The year is stored in seven bits as an offset from 1980, which is why only 1980 to 2107 fit;
    // seconds are stored halved, so 45 packs as 22.
    const quint32 date = quint32(year - 1980) << 9 | quint32(month) << 5 | quint32(day);
    const quint32 time = quint32(hour) << 11 | quint32(minute) << 5 | quint32(second / 2);
    return date << 16 | time;
}
} // namespace

quint32 PackDosDateTime(const QDateTime &localTime)
{
    if (!localTime.isValid())
        return InvalidDosTime;
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    return Pack(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

quint32 PackDosFileTime(std::time_t seconds)
{
    std::tm tm{};
    if (!localtime_r(&seconds, &tm))
        return InvalidDosTime;
    return Pack(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

QString TimeKey(quint32 dosTime)
{
    return QStringLiteral("%1").arg(dosTime, 8, 16, QLatin1Char('0')).toUpper();
}

quint32 tDosTimePacker::pack(std::time_t seconds)
{
    constexpr std::time_t Quarter = 900;
    // Rounds down to a multiple of 900 for negative times too: -1 gives start -900. A start is
    // never -1, so the first call always converts.
    const std::time_t start = seconds - ((seconds % Quarter) + Quarter) % Quarter;
    if (start != m_start) {
        m_start = start;
        std::tm last{};
        const std::time_t end = start + Quarter - 1;
        m_uniform = localtime_r(&start, &m_tm) && localtime_r(&end, &last) && m_tm.tm_gmtoff == last.tm_gmtoff
                    && m_tm.tm_isdst == last.tm_isdst;
        m_startSecond = m_tm.tm_hour * 3600 + m_tm.tm_min * 60 + m_tm.tm_sec;
    }
    const int second = m_startSecond + int(seconds - start);
    // Falls back when the offset changes within the quarter, when the quarter runs past local
    // midnight, or when it starts on a leap second.
    if (!m_uniform || second >= 86400 || m_tm.tm_sec > 59)
        return PackDosFileTime(seconds);
    return Pack(m_tm.tm_year + 1900, m_tm.tm_mon + 1, m_tm.tm_mday, second / 3600, (second / 60) % 60, second % 60);
}
