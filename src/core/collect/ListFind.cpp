#include "core/collect/ListFind.h"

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

// The rows' texts live in separate blocks spread over the heap. Examining one
// row is a long chain of work, so the processor fetches the memory (and the
// address translations) of one row at a time and the walk waits on memory.
// Reading one code unit at each end of the texts of a few rows ahead, with
// loads that do not depend on each other, has those fetches run in parallel;
// this made a walk over 100,000 rows 20 to 40 % faster, where software
// prefetching gained nothing measurable.
constexpr int WarmChunk = 4;

inline unsigned EndUnits(const QString &s)
{
    const QStringView v(s);
    return v.isEmpty() ? 0u : unsigned(v.utf16()[0]) + v.utf16()[v.size() - 1];
}

void WarmRows(const std::vector<FileRow> &rows, int lo, int hi, int findMode)
{
    unsigned sink = 0;
    for (int j = lo; j <= hi; ++j) {
        const FileRow &row = rows[std::size_t(j)];
        sink += EndUnits(row.Caption);
        if (findMode == 1)
            sink += EndUnits(row.SubItems[siFolder]);
    }
#if defined(__GNUC__)
    asm volatile("" : : "r"(sink)); // keep the loads
#else
    static volatile unsigned keep;
    keep = sink;
#endif
}

// Rows of one folder share its text (the list keeps one copy per folder), so
// within one search a folder's answer is remembered by the address of its text.
struct tFolderMemo {
    static constexpr std::size_t Slots = 1024;
    const QChar *key[Slots] = {};
    bool hit[Slots] = {};
};

bool Matches(const FileRow &row, int findMode, const tNeedle &needle, tFolderMemo *memo = nullptr)
{
    if (Contains(row.Caption, needle))
        return true;
    if (findMode != 1)
        return false;
    const QString &folder = row.SubItems[siFolder];
    if (needle.hasTab)
        return Contains(folder, needle) || SpansJoint(row.Caption, folder, needle);
    if (!memo || folder.isEmpty())
        return Contains(folder, needle);
    const QChar *k = folder.constData();
    const std::size_t slot = (quintptr(k) >> 4) % tFolderMemo::Slots;
    if (memo->key[slot] == k)
        return memo->hit[slot];
    const bool r = Contains(folder, needle);
    memo->key[slot] = k;
    memo->hit[slot] = r;
    return r;
}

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
    return Matches(row, FindMode, tNeedle(text, matchCase));
}

int tListFinder::Walk(int count, bool down, const std::function<bool(int)> &matches, const std::function<void(int, int)> &warm)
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
            if (warm && (i - FindFrom) % WarmChunk == 0)
                warm(i, std::min(i + WarmChunk - 1, FindTo));
            if (matches(i)) {
                FindNextIndex = i + 1;
                return i;
            }
        }
    } else {
        FindFrom = std::min(FindFrom, count - 1);
        const int last = std::max(FindTo, 0);
        for (int i = FindFrom; i >= last; --i) {
            if (warm && (FindFrom - i) % WarmChunk == 0)
                warm(std::max(i - WarmChunk + 1, last), i);
            if (matches(i)) {
                FindNextIndex = i - 1;
                return i;
            }
        }
    }
    return -1;
}

int tListFinder::FindNext(const std::vector<FileRow> &rows, const QString &text, bool down, bool matchCase)
{
    const int count = int(std::min<std::size_t>(rows.size(), std::size_t(INT_MAX)));
    const tNeedle needle(text, matchCase);
    auto memo = std::make_unique<tFolderMemo>();
    return Walk(
        count, down, [&](int i) { return Matches(rows[std::size_t(i)], FindMode, needle, memo.get()); },
        [&](int lo, int hi) { WarmRows(rows, lo, hi, FindMode); });
}

void tFindText::clear()
{
    Text.clear();
    Start.clear();
    NameLen.clear();
}

void tFindText::append(const FileRow &row)
{
    if (Start.empty())
        Start.push_back(0);
    Text += row.Caption;
    Text += QLatin1Char('\t');
    Text += row.SubItems[siFolder];
    Text += QLatin1Char('\n');
    NameLen.push_back(quint32(row.Caption.size()));
    Start.push_back(quint32(Text.size()));
}

void tFindText::assign(const std::vector<FileRow> &rows)
{
    clear();
    qsizetype total = 0;
    for (const FileRow &r : rows)
        total += r.Caption.size() + r.SubItems[siFolder].size() + 2;
    Text.reserve(total);
    Start.reserve(rows.size() + 1);
    NameLen.reserve(rows.size());
    for (const FileRow &r : rows)
        append(r);
}

int tListFinder::FindNext(const tFindText &rows, const QString &text, bool down, bool matchCase)
{
    const tNeedle needle(text, matchCase);
    const QStringView all(rows.Text);
    return Walk(rows.count(), down, [&](int i) {
        const qsizetype start = rows.Start[std::size_t(i)];
        const qsizetype len = FindMode == 1 ? qsizetype(rows.Start[std::size_t(i) + 1]) - start - 1
                                            : qsizetype(rows.NameLen[std::size_t(i)]);
        return Contains(all.mid(start, len), needle);
    }, {});
}

QString tListFinder::FindRestartWord() const
{
    return Tr(txtTopBottom[FindUpward ? 1 : 0]);
}

int tListFinder::FindOrAskAgain(const tFindText &rows, const QString &text, bool down, bool matchCase,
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
