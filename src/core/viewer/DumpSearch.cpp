#include "core/viewer/DumpSearch.h"

#include "core/viewer/DumpReader.h"

#include <cstring>
#include <vector>

tDumpSearch::tDumpSearch(const QString &text, bool matchCase, const tCodePage &cp)
    : MatchCase(matchCase), Cp(&cp)
{
    Pattern = cp.encode(text, &Valid);
    if (!matchCase)
        for (char &c : Pattern)
            c = char(cp.Lower[uchar(c)]);
    if (Pattern.isEmpty())
        Valid = false;
}

qint64 tDumpSearch::findNext(tDumpReader &reader, qint64 start, bool *readError,
                             const std::function<bool(qint64)> &progress) const
{
    if (readError)
        *readError = false;
    const qint64 size = reader.size();
    const qint64 m = Pattern.size();
    if (!Valid || start < 0 || start + m > size)
        return -1;
    const qint64 block = qMax<qint64>(BlockSize, m);
    // Each block is read with the pattern's length less one byte more, so a
    // match that straddles two blocks is found in the first of them.
    std::vector<char> buf(size_t(block + m - 1));
    const uchar *lower = Cp->Lower;
    for (qint64 pos = start; pos + m <= size; pos += block) {
        const qint64 want = qMin(block + m - 1, size - pos);
        const qint64 got = reader.read(pos, buf.data(), want);
        if (got < 0) {
            if (readError)
                *readError = true;
            return -1;
        }
        if (!MatchCase)
            for (qint64 i = 0; i < got; ++i)
                buf[size_t(i)] = char(lower[uchar(buf[size_t(i)])]);
        if (const void *hit = memmem(buf.data(), size_t(got), Pattern.constData(), size_t(m)))
            return pos + (static_cast<const char *>(hit) - buf.data());
        if (progress && !progress(pos + block))
            return -1;
    }
    return -1;
}

qint64 DumpFindText(tDumpReader &reader, const QString &text, bool matchCase, qint64 start,
                    const tCodePage &cp, bool *readError)
{
    return tDumpSearch(text, matchCase, cp).findNext(reader, start, readError);
}
