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
// Eight upper-case hexadecimal digits ("0021BF7D", "FFFFFFFF").
QString TimeKey(quint32 dosTime);
