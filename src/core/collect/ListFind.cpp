#include "core/collect/ListFind.h"

#include "core/collect/RowStore.h"

#include "core/texts/LangTexts.h"
#include "core/util/Format.h"

#include <functional>
#include <memory>

#include <QStringView>
#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline char16_t FoldLatin(char16_t c)
{
    return char16_t(c - u'a') < 26u ? char16_t(c - (u'a' - u'A')) : c;
}

inline bool IsLatinLetter(char16_t c)
{
    return char16_t((c | 0x20) - u'a') < 26u;
}

// The find text prepared once per search, so that the walk over the rows
// allocates nothing and looks at every code unit of a row at most a few times.
struct tNeedle {
    QStringView text;
    bool fold = false;    // match case off: a-z and A-Z are equal
    bool hasTab = false;  // may match across the TAB between name and folder
    bool letterStart = false;
    char16_t first = 0;   // first code unit; lower-case form when letterStart

    tNeedle(QStringView t, bool matchCase) : text(t), fold(!matchCase)
    {
        hasTab = t.contains(QChar(u'\t'));
        if (!t.isEmpty()) {
            first = t[0].unicode();
            letterStart = fold && IsLatinLetter(first);
            if (letterStart)
                first |= 0x20;
        }
    }
};

inline bool EqualUnits(const char16_t *a, const char16_t *b, qsizetype n, bool fold)
{
    if (!fold)
        return std::equal(a, a + n, b);
    for (qsizetype i = 0; i < n; ++i)
        if (FoldLatin(a[i]) != FoldLatin(b[i]))
            return false;
    return true;
}

// Next position at or after p, below end, whose code unit ORed with caseBit
// equals want; -1 when there is none. With caseBit 0x20 and a lower-case Latin
// letter this finds the letter in either case; with 0 the exact code unit.
qsizetype ScanUnit(const char16_t *h, qsizetype p, qsizetype end, char16_t want, char16_t caseBit)
{
#if defined(__SSE2__)
    const __m128i orBits = _mm_set1_epi16(short(caseBit));
    const __m128i wanted = _mm_set1_epi16(short(want));
    // Long stretches (a run of names) 32 units at a time.
    auto hit = [&](qsizetype at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + at));
        return _mm_cmpeq_epi16(_mm_or_si128(units, orBits), wanted);
    };
    for (; p + 32 <= end; p += 32) {
        const __m128i any = _mm_or_si128(_mm_or_si128(hit(p), hit(p + 8)), _mm_or_si128(hit(p + 16), hit(p + 24)));
        if (_mm_movemask_epi8(any))
            break;
    }
    for (; p + 8 <= end; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(units, orBits), wanted));
        if (mask)
            return p + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; p < end; ++p)
        if ((h[p] | caseBit) == want)
            return p;
    return -1;
}

// The last position at or after lo, below end, whose code unit ORed with
// caseBit equals want; -1 when there is none.
qsizetype ScanUnitBack(const char16_t *h, qsizetype lo, qsizetype end, char16_t want, char16_t caseBit)
{
#if defined(__SSE2__)
    const __m128i orBits = _mm_set1_epi16(short(caseBit));
    const __m128i wanted = _mm_set1_epi16(short(want));
    for (; end - 8 >= lo; end -= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + end - 8));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(units, orBits), wanted));
        if (mask)
            return end - 8 + (31 - __builtin_clz(unsigned(mask))) / 2;
    }
#endif
    while (end-- > lo)
        if ((h[end] | caseBit) == want)
            return end;
    return -1;
}

// Whether the needle occurs in the haystack as a contiguous substring.
bool Contains(QStringView hay, const tNeedle &needle)
{
    const qsizetype n = needle.text.size();
    if (n == 0)
        return true;
    if (n > hay.size())
        return false;
    const char16_t *h = hay.utf16();
    const char16_t *nd = needle.text.utf16();
    const qsizetype end = hay.size() - n + 1; // candidate starts are below end
    // Folding maps only a-z, so a first unit that is no Latin letter matches
    // only itself; a letter matches itself and its other case.
    const char16_t caseBit = needle.letterStart ? 0x20 : 0;
    for (qsizetype p = ScanUnit(h, 0, end, needle.first, caseBit); p >= 0;
         p = ScanUnit(h, p + 1, end, needle.first, caseBit))
        if (EqualUnits(h + p + 1, nd + 1, n - 1, needle.fold))
            return true;
    return false;
}

// Matches of a needle holding a TAB that run from the name across the TAB
// into the folder.
bool SpansJoint(QStringView name, QStringView folder, const tNeedle &needle)
{
    const QStringView t = needle.text;
    const qsizetype n = t.size();
    for (qsizetype j = 0; j < n; ++j) {
        if (t[j] != u'\t' || j > name.size() || n - j - 1 > folder.size())
            continue;
        if (EqualUnits(name.utf16() + name.size() - j, t.utf16(), j, needle.fold)
            && EqualUnits(folder.utf16(), t.utf16() + j + 1, n - j - 1, needle.fold))
            return true;
    }
    return false;
}

// Where the names of the rows, or the folders' texts, lie in the list's text.
struct tRowNames {
    const tRowStore &rows;
    int count() const { return int(std::min<qsizetype>(rows.size(), INT_MAX)); }
    quint32 at(int i) const { return rows.rec(i).NameAt; }
    quint32 len(int i) const { return rows.rec(i).NameLen; }
};
struct tFolderTexts {
    const tRowStore &rows;
    int count() const { return int(std::min<quint32>(rows.folderCount(), INT_MAX)); }
    quint32 at(int i) const { return rows.folder(quint32(i)).At; }
    quint32 len(int i) const { return rows.folder(quint32(i)).Len; }
};

// The texts a search looks at, taken a run at a time: texts that lie back
// to back in the list's text (as the names do once the list has been
// sorted, and the folders) have that text scanned in one go for the
// needle's first unit, and only a text holding such a unit is compared.
template <class Texts>
class tTextScan {
public:
    tTextScan(Texts texts, const tTextStore &store, const tNeedle &needle, bool down)
        : m_texts(texts), m_store(store), m_needle(needle), m_down(down), m_caseBit(needle.letterStart ? 0x20 : 0)
    {
    }

    bool matches(int i)
    {
        const qsizetype n = m_needle.text.size();
        const quint32 len = m_texts.len(i);
        if (n == 0)
            return true;
        if (len < n)
            return false;
        if (i < m_first || i > m_last)
            startRun(i);
        // Positions in the run's text where the needle may start.
        const qsizetype s = qsizetype(m_texts.at(i) - m_at), e = s + len - n + 1;
        if (m_down) {
            if (m_next < s) {
                const qsizetype p = ScanUnit(m_base, s, m_len, m_needle.first, m_caseBit);
                m_next = p < 0 ? m_len : p;
            }
            if (m_next >= e)
                return false;
        } else {
            if (m_prev >= e)
                m_prev = ScanUnitBack(m_base, 0, e, m_needle.first, m_caseBit);
            if (m_prev < s)
                return false;
        }
        return Contains(QStringView(m_base + s, qsizetype(len)), m_needle);
    }

private:
    void startRun(int i)
    {
        // A run reaches a bounded number of texts ahead, so that a match
        // near the start reads little beyond it.
        constexpr int MaxRun = 512;
        const quint32 at = m_texts.at(i);
        const quint32 chunk = at >> tTextStore::ChunkBits;
        quint32 lo = at, hi = at + m_texts.len(i);
        m_first = m_last = i;
        if (m_down) {
            const int count = m_texts.count();
            for (int k = i + 1; k < count && k - i < MaxRun; ++k) {
                const quint32 x = m_texts.at(k);
                if (x != hi || (x >> tTextStore::ChunkBits) != chunk)
                    break;
                hi += m_texts.len(k);
                m_last = k;
            }
        } else {
            for (int k = i - 1; k >= 0 && i - k < MaxRun; --k) {
                const quint32 x = m_texts.at(k);
                if (x + m_texts.len(k) != lo || (x >> tTextStore::ChunkBits) != chunk)
                    break;
                lo = x;
                m_first = k;
            }
        }
        m_at = lo;
        m_base = m_store.data(lo);
        m_len = qsizetype(hi - lo);
        m_next = -1; // nothing scanned yet
        m_prev = m_len;
    }

    const Texts m_texts;
    const tTextStore &m_store;
    const tNeedle &m_needle;
    const bool m_down;
    const char16_t m_caseBit;
    int m_first = 0, m_last = -1; // the run's texts
    quint32 m_at = 0;             // where its text starts in the list's text
    const char16_t *m_base = nullptr;
    qsizetype m_len = 0;
    // Searching down: the first candidate at or after the start of the
    // last text scanned from (m_len when none); up: the last before the end
    // of the last text scanned back from (-1 when none).
    qsizetype m_next = -1, m_prev = 0;
};

} // namespace

bool IsBlankFindText(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u <= 0x20 || (u >= 0x7F && u <= 0x9F);
    });
}

void tListFinder::StartFind(int tag)
{
    FindMode = tag & 0xFF;
    FindContinue = false;
    FindNextIndex = 0;
}

void tListFinder::SetFindRange(int rowCount, bool down)
{
    FindUpward = !down;
    if (down) {
        FindFrom = 0;
        FindTo = rowCount - 1;
    } else {
        FindFrom = rowCount - 1;
        FindTo = 0;
    }
}

bool tListFinder::RowMatches(const FileRow &row, const QString &text, bool matchCase) const
{
    QString examined = row.Caption;
    if (FindMode == 1)
        examined += QLatin1Char('\t') + row.SubItems[siFolder];
    QString wanted = text;
    if (!matchCase) {
        for (QString *s : {&examined, &wanted})
            for (QChar &c : *s)
                c = QChar(FoldLatin(c.unicode()));
    }
    return examined.contains(wanted);
}

template <class Matches>
int tListFinder::Walk(int count, bool down, const Matches &matches)
{
    SetFindRange(count, down);
    if (FindContinue)
        FindFrom = FindNextIndex;
    // FindNextIndex is not adjusted when rows are removed or the direction
    // changes, so the start may lie outside the list: only existing rows are
    // examined, from the nearest one on.
    if (down) {
        FindFrom = std::max(FindFrom, 0);
        for (int i = FindFrom; i <= FindTo; ++i) {
            if (matches(i)) {
                FindNextIndex = i + 1;
                return i;
            }
        }
    } else {
        FindFrom = std::min(FindFrom, count - 1);
        const int last = std::max(FindTo, 0);
        for (int i = FindFrom; i >= last; --i) {
            if (matches(i)) {
                FindNextIndex = i - 1;
                return i;
            }
        }
    }
    return -1;
}

int tListFinder::FindNext(const tRowStore &rows, const QString &text, bool down, bool matchCase)
{
    const int count = int(std::min<qsizetype>(rows.size(), INT_MAX));
    const tNeedle needle(text, matchCase);
    // Rows of one folder share its text, so within one search each folder
    // is examined once, all of them first, in the order of their text.
    std::vector<char> folderHit;
    if (FindMode == 1 && !needle.hasTab) {
        tTextScan<tFolderTexts> folders(tFolderTexts{rows}, *rows.text(), needle, true);
        folderHit.resize(rows.folderCount());
        for (int f = 0; f < int(folderHit.size()); ++f)
            folderHit[size_t(f)] = folders.matches(f);
    }
    tTextScan<tRowNames> names(tRowNames{rows}, *rows.text(), needle, down);
    return Walk(count, down, [&](int i) {
        if (names.matches(i))
            return true;
        if (FindMode != 1)
            return false;
        const tRowRecord &r = rows.rec(i);
        if (needle.hasTab) {
            const QStringView name = rows.nameOf(r), folder = rows.folderOf(r);
            return Contains(folder, needle) || SpansJoint(name, folder, needle);
        }
        return bool(folderHit[r.Folder]);
    });
}

int tListFinder::FindNext(const std::vector<FileRow> &rows, const QString &text, bool down, bool matchCase)
{
    tRowStore store;
    store.append(rows);
    return FindNext(store, text, down, matchCase);
}

QString tListFinder::FindRestartWord() const
{
    return Tr(txtTopBottom[FindUpward ? 1 : 0]);
}

int tListFinder::FindOrAskAgain(const tRowStore &rows, const QString &text, bool down, bool matchCase,
                                const std::function<bool(const QString &question)> &askAgain)
{
    for (;;) {
        const int found = FindNext(rows, text, down, matchCase);
        if (found >= 0)
            return found;
        if (!askAgain(FormatMsg(Tr(txtNotFoundSearchAgain), {text, FindRestartWord()})))
            return -1;
        RestartFind();
    }
}
