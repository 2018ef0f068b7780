#include "core/viewer/DumpSearch.h"

#include "core/viewer/DumpReader.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How often a byte turns up in the files people look at, roughly in bytes per
// thousand: zero fills binary files, blanks and small letters fill text
// (the letters by their share of English). Only the order matters.
int Commonness(uchar b)
{
    static const char English[] = "etaoinshrdlcumwfgypbvkjxqz";
    auto letter = [](int rank) {
        int share = 100;
        for (int i = 0; i < rank; ++i)
            share = share * 7 / 8;
        return share + 3;
    };
    if (b >= 'a' && b <= 'z')
        return letter(int(std::strchr(English, b) - English));
    if (b >= 'A' && b <= 'Z')
        return letter(int(std::strchr(English, b + ('a' - 'A')) - English)) / 16 + 1;
    switch (b) {
    case 0: return 300;
    case ' ': return 170;
    case 0xFF: return 60;
    case '\n': case '\r': case '\t': return 20;
    default: break;
    }
    if (b >= '0' && b <= '9')
        return 15;
    if (std::strchr(".,-_/:;'\"()=", b))
        return 10;
    return b >= 0x80 ? 10 : 5; // letters of other scripts or binary data; other controls and signs
}

// Whether the whole pattern stands at h (the probes may already agree).
inline bool Equal(const uchar *h, const uchar *pattern, qsizetype m, const uchar *fold)
{
    if (!fold)
        return std::memcmp(h, pattern, size_t(m)) == 0;
    for (qsizetype i = 0; i < m; ++i)
        if (fold[h[i]] != pattern[i])
            return false;
    return true;
}

} // namespace

tDumpSearch::tDumpSearch(const QString &text, bool matchCase, const tCodePage &cp)
    : MatchCase(matchCase), Cp(&cp)
{
    Pattern = cp.encode(text, &Valid);
    if (!matchCase)
        for (char &c : Pattern)
            c = char(cp.Lower[uchar(c)]);
    if (Pattern.isEmpty()) {
        Valid = false;
        return;
    }

    // The bytes each place of the pattern accepts, and how common they are.
    struct tPlace {
        int count = 0, commonness = 0;
        uchar bytes[2] = {0, 0};
    };
    std::vector<tPlace> places(size_t(Pattern.size()));
    for (qsizetype i = 0; i < Pattern.size(); ++i) {
        tPlace &p = places[size_t(i)];
        const uchar want = uchar(Pattern[i]);
        for (int b = 0; b < 256; ++b) {
            if (matchCase ? b != want : cp.Lower[b] != want)
                continue;
            if (p.count < 2)
                p.bytes[p.count] = uchar(b);
            ++p.count;
            p.commonness += Commonness(uchar(b));
        }
        if (p.count == 1)
            p.bytes[1] = p.bytes[0];
    }
    // The rarest place first, then the rarest other one (a one-byte pattern
    // uses its byte twice).
    qsizetype first = -1, second = -1;
    auto rarer = [&](qsizetype i, qsizetype than) {
        return than < 0 || places[size_t(i)].commonness < places[size_t(than)].commonness;
    };
    for (qsizetype i = 0; i < Pattern.size(); ++i)
        if (places[size_t(i)].count <= 2 && rarer(i, first))
            first = i;
    for (qsizetype i = 0; i < Pattern.size(); ++i)
        if (i != first && places[size_t(i)].count <= 2 && rarer(i, second))
            second = i;
    if (first < 0)
        return;
    if (second < 0)
        second = first;
    for (int k = 0; k < 2; ++k) {
        const qsizetype at = k == 0 ? first : second;
        Probes[k].At = at;
        Probes[k].Bytes[0] = places[size_t(at)].bytes[0];
        Probes[k].Bytes[1] = places[size_t(at)].bytes[1];
    }
    Probed = true;
}

qsizetype tDumpSearch::findIn(const char *bytes, qsizetype len) const
{
    const qsizetype m = Pattern.size();
    if (!Valid || len < m)
        return -1;
    const uchar *h = reinterpret_cast<const uchar *>(bytes);
    const uchar *pattern = reinterpret_cast<const uchar *>(Pattern.constData());
    const uchar *fold = MatchCase ? nullptr : Cp->Lower;
    const qsizetype last = len - m; // the last start that leaves room for the pattern
    qsizetype s = 0;
    if (!Probed) {
        for (; s <= last; ++s)
            if (Equal(h + s, pattern, m, fold))
                return s;
        return -1;
    }
    const tProbe &p1 = Probes[0], &p2 = Probes[1];
#if defined(__SSE2__)
    // Sixteen starts a step, two steps at a time: a start is a candidate when
    // both probes hold one of their bytes. Every place read lies below len,
    // since a probe stands inside the pattern.
    const __m128i a1 = _mm_set1_epi8(char(p1.Bytes[0])), b1 = _mm_set1_epi8(char(p1.Bytes[1]));
    const __m128i a2 = _mm_set1_epi8(char(p2.Bytes[0])), b2 = _mm_set1_epi8(char(p2.Bytes[1]));
    const uchar *h1 = h + p1.At, *h2 = h + p2.At;
    auto candidates = [&](qsizetype at) {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h1 + at));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h2 + at));
        const __m128i e1 = _mm_or_si128(_mm_cmpeq_epi8(v1, a1), _mm_cmpeq_epi8(v1, b1));
        const __m128i e2 = _mm_or_si128(_mm_cmpeq_epi8(v2, a2), _mm_cmpeq_epi8(v2, b2));
        return unsigned(_mm_movemask_epi8(_mm_and_si128(e1, e2)));
    };
    for (; s + 32 <= last + 1; s += 32) {
        const unsigned lo = candidates(s), hi = candidates(s + 16);
        if (!(lo | hi))
            continue;
        for (unsigned mask = lo | (hi << 16); mask; mask &= mask - 1) {
            const qsizetype c = s + __builtin_ctz(mask);
            if (Equal(h + c, pattern, m, fold))
                return c;
        }
    }
#endif
    for (; s <= last; ++s) {
        const uchar c1 = h[s + p1.At], c2 = h[s + p2.At];
        if ((c1 == p1.Bytes[0] || c1 == p1.Bytes[1]) && (c2 == p2.Bytes[0] || c2 == p2.Bytes[1])
            && Equal(h + s, pattern, m, fold))
            return s;
    }
    return -1;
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
    auto isWordByte = [&](qint64 at) {
        const int b = reader.byte(at);
        return b >= 0 && QChar(Cp->ToUnicode[b]).isLetterOrNumber();
    };
    for (qint64 pos = start; pos + m <= size; pos += block) {
        const qint64 want = qMin(block + m - 1, size - pos);
        const qint64 got = reader.read(pos, buf.data(), want);
        if (got < 0) {
            if (readError)
                *readError = true;
            return -1;
        }
        for (qsizetype from = 0;;) {
            const qsizetype hit = findIn(buf.data() + from, got - from);
            if (hit < 0)
                break;
            const qint64 found = pos + from + hit;
            if (!WholeWords || ((found == 0 || !isWordByte(found - 1)) && !isWordByte(found + m)))
                return found;
            from += hit + 1;
        }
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
