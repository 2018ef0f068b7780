/*
 * Text helpers: placeholder filling in one pass, trimming of blank and control characters at both
 * ends, and percent decoding built on the hex digit reader.
 */
#include "core/util/Format.h"

QString FormatMsg(const QString &pattern, const QStringList &values)
{
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Only %s and %d count as placeholders. A placeholder past the end of the values adds
        // nothing but still uses up its index, and extra values are ignored: "%s of %d" with ["3"]
        // gives "3 of ".
        if (c == QLatin1Char('%') && i + 1 < pattern.size()
            && (pattern[i + 1] == QLatin1Char('s') || pattern[i + 1] == QLatin1Char('d'))) {
            if (next < values.size())
                out += values[next];
            ++next;
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

static bool IsBlankOrControl(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

QString TrimBlanksAndControls(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlankOrControl(text[b]))
        ++b;
    while (e > b && IsBlankOrControl(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool PercentDecode(const QByteArray &in, QByteArray *out)
{
    out->clear();
    out->reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out->append(in[i]);
            continue;
        }
        // Two characters must follow the '%': "a%4" fails, and out then keeps only the bytes
        // decoded before it.
        if (i + 2 >= in.size())
            return false;
        const int hi = HexDigitValue(in[i + 1]), lo = HexDigitValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out->append(char(hi * 16 + lo));
        i += 2;
    }
    return true;
}
