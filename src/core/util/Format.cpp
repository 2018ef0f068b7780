#include "core/util/Format.h"

QString FormatMsg(const QString &pattern, const QStringList &values)
{
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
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
