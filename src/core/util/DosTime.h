#pragma once
// File times as the list keeps them: local time packed in the 32-bit DOS
// date-time format (date in the high 16 bits, time in the low 16 bits, two
// second steps), and the eight-digit key made from it.
#include <QDateTime>
#include <QString>
#include <ctime>

// The value every time outside the DOS range (before 1980, after 2107) or
// unreadable gets.
constexpr quint32 InvalidDosTime = 0xFFFFFFFFu;

// Packs a local date and time; odd seconds round down to the even second.
quint32 PackDosDateTime(const QDateTime &localTime);
// Packs a POSIX time (seconds since the epoch) after converting it to the
// user's local time.
quint32 PackDosFileTime(std::time_t seconds);
// PackDosFileTime for many files: the conversion to local time is done
// once per quarter of an hour (time zones change their offset only at such
// moments), the rest is arithmetic. Not shared between threads.
class tDosTimePacker {
public:
    quint32 pack(std::time_t seconds);

private:
    std::time_t m_start = -1;  // the quarter cached, or -1
    int m_startSecond = 0;     // its local second of the day
    std::tm m_tm{};            // its local date and time
    bool m_uniform = false;    // the same offset from UTC through it
};

// Eight upper-case hexadecimal digits ("0021BF7D", "FFFFFFFF").
QString TimeKey(quint32 dosTime);
