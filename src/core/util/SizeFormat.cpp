/*
 * Picks the largest power-of-1024 unit the total reaches and writes the number with the locale's
 * grouping. In an English locale, 1023 gives "1,023" with bytesWord and 1536 gives "1.50" with "
 * KB".
 */
#include "core/util/SizeFormat.h"

tSizeText FormatTotalSize(quint64 total, const QLocale &locale, const QString &bytesWord)
{
    QLocale loc = locale;
    loc.setNumberOptions(loc.numberOptions() & ~QLocale::OmitGroupSeparator);

    constexpr double KiB = 1024.0, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;
    const double v = double(total);
    if (v < KiB)
        return {loc.toString(total), bytesWord};
    if (v < MiB)
        return {loc.toString(v / KiB, 'f', 2), QStringLiteral(" KB")};
    if (v < GiB)
        return {loc.toString(v / MiB, 'f', 2), QStringLiteral(" MB")};
    if (v < TiB)
        return {loc.toString(v / GiB, 'f', 2), QStringLiteral(" GB")};
    return {loc.toString(v / TiB, 'f', 2), QStringLiteral(" TB")};
}
