// The dump viewer's core: paged reading, line arithmetic and text search.
#include "support/TempDir.h"
#include "core/viewer/DumpLayout.h"
#include "core/viewer/DumpReader.h"
#include "core/viewer/DumpSearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <unistd.h>

namespace {

// A deterministic fill. i*7 repeats every 256 bytes and i/251 adds one every 251 bytes, so
// page-sized pieces differ and a mixed-up page shows. Example: byte 1 is 7, and byte 251 is (1757
// + 1) & 0xFF = 222. Bytes(11)[10] equals byte 10 of any longer fill.
QByteArray Bytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

} // namespace

// ---- layout ------------------------------------------------------------------

TEST(DumpLayout, LinesOfBothModes)
{
    struct Case {
        tViewMode mode;
        qint64 size, lines;
        qint64 offset, lineOfOffset;
        // lastLength is the length of line lines - 1. For an empty file that is line -1, which is
        // expected to be 0.
        int lastLength;
    } cases[] = {
        {vbmodeHex, 0, 0, 0, 0, 0},
        {vbmodeHex, 1, 1, 0, 0, 1},
        {vbmodeHex, 16, 1, 15, 0, 16},
        {vbmodeHex, 17, 2, 16, 1, 1},
        {vbmodeHex, 1000, 63, 999, 62, 8},
        {vbmodeBinary, 80, 1, 79, 0, 80},
        {vbmodeBinary, 81, 2, 80, 1, 1},
        {vbmodeBinary, 1000, 13, 999, 12, 40},
        // past 4 GiB: the arithmetic must not wrap at 32 bits
        {vbmodeHex, 0x140000010LL, 0x14000001LL, 0x13FFFFFFFLL, 0x13FFFFFFLL, 16},
        {vbmodeBinary, 5000000001LL, 62500001LL, 5000000000LL, 62500000LL, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.size);
        tDumpLayout l(c.mode, c.size);
        EXPECT_EQ(l.lineCount(), c.lines);
        EXPECT_EQ(l.lineOf(c.offset), c.lineOfOffset);
        EXPECT_EQ(l.lineLength(c.lines - 1), c.lastLength);
        // The line just past the end has no bytes.
        EXPECT_EQ(l.lineLength(c.lines), 0);
        if (c.lines > 0) {
            EXPECT_EQ(l.lineStart(l.lineOf(c.offset)), c.offset / l.bytesPerLine() * l.bytesPerLine());
        }
    }
}

TEST(DumpLayout, HexLineShowsOffsetPairsAndCharacters)
{
    const tCodePage &cp = CodePage(1252);
    tDumpLayout l(vbmodeHex, 40);
    const QByteArray bytes = QByteArray("AB\x00\x7F\xFFz", 6);
    const QString t = l.lineText(2, bytes, cp);
    EXPECT_TRUE(t.startsWith(QStringLiteral("00000020")));
    EXPECT_EQ(t.mid(l.hexColumn(0), 2), QStringLiteral("41"));
    EXPECT_EQ(t.mid(l.hexColumn(4), 2), QStringLiteral("FF"));
    // One character per byte; zero and 0x7F have no character to show and become dots.
    EXPECT_EQ(t.mid(l.charColumn(0), 6), QStringLiteral("AB..\u00FFz"));
    // Pairs past the bytes passed in are left blank.
    EXPECT_EQ(t.mid(l.hexColumn(6), 2), QStringLiteral("  ")); // short last line: blank pairs
    // columns map back to their bytes
    bool inHex = false;
    // The second digit of a pair still maps to its byte.
    EXPECT_EQ(l.byteAtColumn(l.hexColumn(9) + 1, &inHex), 9);
    EXPECT_TRUE(inHex);
    EXPECT_EQ(l.byteAtColumn(l.charColumn(15), &inHex), 15);
    EXPECT_FALSE(inHex);
    // The separator after the offset belongs to no byte.
    EXPECT_EQ(l.byteAtColumn(l.offsetSeparator()), -1);
}

TEST(DumpLayout, OffsetColumnWidensPast4GiB)
{
    // A size of 0x100000000 ends at offset 0xFFFFFFFF, which is eight digits. One byte more
    // reaches 0x100000000 and needs nine.
    EXPECT_EQ(tDumpLayout(vbmodeHex, 0x100000000LL).offsetDigits(), 8);
    tDumpLayout big(vbmodeHex, 0x100000001LL);
    EXPECT_EQ(big.offsetDigits(), 9);
    EXPECT_EQ(big.offsetText(big.lineOf(0x100000000LL)), QStringLiteral("100000000"));
}

TEST(DumpLayout, BinaryLineIsEightyCharactersWhateverTheLineBreaks)
{
    // Line breaks and a tab inside the line must neither break it nor widen it.
    QByteArray bytes(80, 'x');
    bytes[3] = '\n';
    bytes[4] = '\r';
    bytes[5] = '\t';
    tDumpLayout l(vbmodeBinary, 200);
    const QString t = l.lineText(0, bytes, CodePage(1252));
    ASSERT_EQ(t.size(), 80);
    // Bytes 2 to 6 show as x, then the three control bytes as dots, then x.
    EXPECT_EQ(t.mid(2, 5), QStringLiteral("x...x"));
    EXPECT_EQ(l.lineText(2, QByteArray(40, 'y'), CodePage(1252)).size(), 40);
}

TEST(DumpLayout, CodePagesShowTheirLetters)
{
    // The dump's code page choice, by index.
    EXPECT_EQ(DumpCodePageNumber(0), 1252);
    EXPECT_EQ(DumpCodePageNumber(1), 1251);
    EXPECT_EQ(DumpCodePageNumber(2), 1255);
    EXPECT_EQ(CodePage(1251).display(0xC0), QChar(0x0410)); // А
    EXPECT_EQ(CodePage(1251).Lower[0xC0], 0xE0);
    EXPECT_EQ(CodePage(1251).Lower[0xA8], 0xB8); // Ё -> ё
    EXPECT_EQ(CodePage(1255).display(0xE0), QChar(0x05D0)); // alef
    EXPECT_EQ(CodePage(1252).display(0x80), QChar(0x20AC)); // euro sign
    EXPECT_EQ(CodePage(1252).display(0x81), QLatin1Char('.')); // no character there
    EXPECT_EQ(CodePage(1252).display(0x00), QLatin1Char('.'));
    bool ok = true;
    // A character the code page has no byte for reports failure.
    CodePage(1252).encode(QStringLiteral("Ж"), &ok);
    EXPECT_FALSE(ok);
}

// ---- reader ------------------------------------------------------------------

TEST(DumpReader, ReadsAcrossPagesAndKeepsTheCacheBounded)
{
    tTempDir dir;
    // Three pages more than the cache holds, plus 123 bytes so that the last page is short.
    const int n = int(tDumpReader::PageSize) * (tDumpReader::MaxPages + 3) + 123;
    const QByteArray content = Bytes(n);
    const QByteArray path = dir.write("big.bin", content);
    tDumpReader r;
    ASSERT_TRUE(r.open(path));
    EXPECT_EQ(r.size(), n);
    // Reads at the start, across the first page boundary, at the end (20 asked, 10 there; mid
    // shortens the same way) and in the middle.
    for (qint64 off : {qint64(0), tDumpReader::PageSize - 3, qint64(n) - 10, qint64(n) / 2})
        EXPECT_EQ(r.read(off, 20), content.mid(off, 20)) << off;
    // Touching every page forces evictions, and the cache must still stay within MaxPages.
    for (qint64 p = 0; p * tDumpReader::PageSize < n; ++p)
        EXPECT_EQ(r.byte(p * tDumpReader::PageSize + 1), uchar(content[p * tDumpReader::PageSize + 1]));
    EXPECT_LE(r.cachedPages(), tDumpReader::MaxPages);
    // One past the last byte reads as -1.
    EXPECT_EQ(r.byte(n), -1);
    EXPECT_EQ(r.read(qint64(n) - 5, 100).size(), 5); // short at the end
    // A read of three pages' length from offset 1000 spans four pages.
    EXPECT_EQ(r.read(1000, 3 * tDumpReader::PageSize), content.mid(1000, 3 * tDumpReader::PageSize));
}

TEST(DumpReader, FileShortenedWhileOpenIsAReadError)
{
    tTempDir dir;
    const QByteArray path = dir.write("shrink.bin", Bytes(1 << 20));
    tDumpReader r;
    ASSERT_TRUE(r.open(path));
    // Reading first makes the reader hold data before the file is cut to 1000 bytes behind its
    // back.
    ASSERT_EQ(r.byte(10), uchar(Bytes(11)[10]));
    ASSERT_EQ(::truncate(path.constData(), 1000), 0);
    bool ok = true;
    // Offset 900000 now lies past the end. The result is empty, with ok false and ENODATA, rather
    // than a silent short read.
    EXPECT_TRUE(r.read(900000, 16, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.error(), ENODATA);
    EXPECT_EQ(r.byte(500000), -1);
    bool readError = false;
    // A search over the vanished bytes stops and reports the read error.
    EXPECT_EQ(DumpFindText(r, QStringLiteral("never"), true, 0, CodePage(1252), &readError), -1);
    EXPECT_TRUE(readError);
    EXPECT_EQ(r.byte(10), uchar(Bytes(11)[10])); // what is still there reads well
}

TEST(DumpReader, MissingFileFolderFifoAndDeviceAreRefused)
{
    tTempDir dir;
    tDumpReader r;
    EXPECT_FALSE(r.open(dir.native() + "/none"));
    EXPECT_EQ(r.error(), ENOENT);
    EXPECT_FALSE(r.open(dir.native()));
    EXPECT_EQ(r.error(), EISDIR);
    // A FIFO with no writer must not hold the viewer (the test would hang).
    const QByteArray fifo = dir.native() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Files that are not regular are refused with EINVAL: the FIFO here, and a device below.
    EXPECT_FALSE(r.open(fifo));
    EXPECT_EQ(r.error(), EINVAL);
    EXPECT_FALSE(r.open("/dev/null"));
    EXPECT_EQ(r.error(), EINVAL);
    // Failed opens leave the reader closed.
    EXPECT_FALSE(r.isOpen());
}

// ---- search ------------------------------------------------------------------

TEST(DumpSearch, TableOfSearches)
{
    tTempDir dir;
    // Offsets: aaaa at 2 to 5, yy at 6, Hello at 9, hELLO at 15. The nine appended bytes hold two
    // four-byte words, at 21 and 26, with a blank at 25.
    QByteArray content("xxaaaayy Hello hELLO ");
    content += QByteArray("\xC4\xE0\xEC\xEF \xE4\xC0\xCC\xCF", 9); // "Дамп дАМП" in 1251
    const QByteArray path = dir.write("s.bin", content);
    tDumpReader r;
    ASSERT_TRUE(r.open(path));
    const tCodePage &cp1251 = CodePage(1251);
    struct Case {
        const char *text;
        bool matchCase;
        qint64 start, expected;
    } cases[] = {
        {"aa", true, 0, 2},  {"aa", true, 3, 3},   {"aa", true, 4, 4},  {"aa", true, 5, -1}, // overlapping
        {"hello", true, 0, -1}, {"hello", false, 0, 9}, {"hello", false, 10, 15},
        {"Hello", true, 10, -1},
        {"дамп", false, 0, 21}, {"дамп", false, 22, 26}, {"дамп", true, 22, -1}, {"ДАМП", false, 0, 21},
        {"yy", true, 0, 6},  {"zz", false, 0, -1}, {"", false, 0, -1}, {"P", true, 1000, -1},
        {"€", false, 0, -1}, // a character the code page lacks occurs nowhere
    };
    // From 3, "aa" is found at 3, inside the match at 2, so matches may overlap. From 5 only one a
    // is left, giving -1. An empty text and a start past the end find nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " case " << c.matchCase << " from " << c.start);
        EXPECT_EQ(DumpFindText(r, QString::fromUtf8(c.text), c.matchCase, c.start, cp1251), c.expected);
    }
}

TEST(DumpSearch, CaseFoldsThroughTheCodePageOnly)
{
    // Letters whose other case lies far from them in the code page, letters
    // that look alike but are different characters, and a script without case.
    struct Case {
        int codePage;
        const char *file; // in the code page's bytes
        const char *text;
        bool matchCase;
        qint64 expected;
    } cases[] = {
        {1251, "..\xB8\xEB\xEA\xE0..", "ЁЛКА", false, 2},              // ё/Ё: 0xB8/0xA8
        {1251, "..\xB8\xEB\xEA\xE0..", "ЁЛКА", true, -1},
        {1251, "x\x83\xBC\xB4y", "ЃЈҐ", false, 1},                     // 0x81/0x83, 0xA3/0xBC, 0xA5/0xB4
        {1251, "x\x81\xA3\xA5y", "ѓјґ", false, 1},
        {1251, "x\xA1\xAF\xB2y", "ўїі", false, 1},                     // Ў/ў, Ї/ї, І/і
        {1251, "pin I", "і", false, -1},                                // Cyrillic і is no Latin i
        {1251, "\xB3\xB2", "I", false, -1},
        {1251, "\xC0\xE0 a A", "a", false, 3},                          // Latin a is no Cyrillic а
        {1252, "..\x9A\xFF\xE6..", "ŠŸÆ", false, 2},                    // š/Š, ÿ/Ÿ, æ/Æ
        {1252, "..\x9A\xFF\xE6..", "šÿæ", true, 2},
        {1252, "..\x8A\x9F\xC6..", "šÿæ", true, -1},
        {1255, "ab\xE0\xE1", "אב", false, 2},                           // alef bet: no case, exact
    };
    tTempDir dir;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.text << " case " << c.matchCase);
        tDumpReader r;
        // Each case gets a file of its own name.
        ASSERT_TRUE(r.open(dir.write("f" + QByteArray::number(n++), c.file)));
        EXPECT_EQ(DumpFindText(r, QString::fromUtf8(c.text), c.matchCase, 0, CodePage(c.codePage)), c.expected);
    }
}

TEST(DumpSearch, MatchOnTheSeamOfTwoBlocksIsFound)
{
    tTempDir dir;
    struct Pattern {
        int codePage;
        const char *inFile, *upper, *lower;
    } patterns[] = {{1252, "NEED", "NEED", "need"}, {1251, "\xA8\xCB\xCA\xC0", "ЁЛКА", "ёлка"}};
    for (const Pattern &p : patterns) {
        const tCodePage &cp = CodePage(p.codePage);
        // With 64-byte blocks, offset 60 ends exactly at the seam, 61 to 63 straddle it, 64 starts
        // the second block, and 127 straddles the seam at 128.
        for (qint64 at : {60, 61, 62, 63, 64, 127}) {
            // Dots only, so the pattern occurs exactly once.
            QByteArray content(300, '.');
            content.replace(at, 4, p.inFile);
            const QByteArray path = dir.write("seam.bin", content);
            tDumpReader r;
            ASSERT_TRUE(r.open(path));
            for (bool matchCase : {true, false}) {
                tDumpSearch s(QString::fromUtf8(p.lower), matchCase, cp);
                s.BlockSize = 64;
                // The file holds the upper-case form, so the lower-case text is found only without
                // match case.
                EXPECT_EQ(s.findNext(r, 0), matchCase ? -1 : at) << p.upper << at;
                tDumpSearch exact(QString::fromUtf8(p.upper), true, cp);
                exact.BlockSize = 64;
                EXPECT_EQ(exact.findNext(r, 0), at) << p.upper << at;
                // Past the single occurrence, nothing is found.
                EXPECT_EQ(exact.findNext(r, at + 1), -1) << p.upper << at;
            }
        }
    }
}

TEST(DumpSearch, AgreesWithFoldingEveryByteOfTheFile)
{
    // The plain way, against which the search is held: fold the whole file
    // through the table, then look for the folded text.
    auto reference = [](const QByteArray &file, const QByteArray &pattern, bool matchCase, const tCodePage &cp,
                        qint64 start) -> qint64 {
        // Folds copies, so the file and the pattern stay unchanged for the other trials.
        QByteArray f = file, t = pattern;
        if (!matchCase) {
            for (char &c : f)
                c = char(cp.Lower[uchar(c)]);
            for (char &c : t)
                c = char(cp.Lower[uchar(c)]);
        }
        return f.indexOf(t, start);
    };
    tTempDir dir;
    quint32 seed = 7;
    auto next = [&seed](int bound) {
        // A fixed linear congruential step from seed 7, so every run draws the same file and
        // trials. The shift drops the low bits before the modulo.
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % unsigned(bound));
    };
    for (int codePage : {1251, 1252, 1255}) {
        const tCodePage &cp = CodePage(codePage);
        // Few distinct bytes, so that near misses abound: letters in both
        // cases, their look-alikes of other scripts, blanks, zeros.
        QByteArray alphabet("aAbBeEiI \0", 10);
        // The high bytes added are those the table folds to another byte, plus 0xB0 to 0xC3
        // whatever their case.
        for (int b = 0x80; b < 256; ++b)
            if (cp.Lower[b] != b || (b >= 0xB0 && b < 0xC4))
                alphabet += char(b);
        QByteArray file(3000, Qt::Uninitialized);
        for (char &c : file)
            c = alphabet[next(int(alphabet.size()))];
        tDumpReader r;
        ASSERT_TRUE(r.open(dir.write("random" + QByteArray::number(codePage), file)));
        for (int trial = 0; trial < 300; ++trial) {
            // A piece of the file with some letters' case flipped, so that most
            // texts occur and some only without match case.
            const int len = 1 + next(trial % 3 == 0 ? 3 : 24);
            // The start stays below size - len, so the piece lies wholly in the file.
            QByteArray pattern = file.mid(next(int(file.size()) - len), len);
            // Each byte, with a chance of 1 in 4, becomes the last other byte in table order that
            // folds to the same byte. A byte with no such partner stays as it is.
            for (char &c : pattern)
                if (next(4) == 0)
                    for (int b = 0; b < 256; ++b)
                        if (b != uchar(c) && cp.Lower[b] == cp.Lower[uchar(c)])
                            c = char(b);
            if (pattern.contains('\0'))
                continue; // the code page has no character for a zero to type
            // The piece goes in as text, and the search encodes it back through the code page.
            const QString text = cp.decode(pattern);
            const bool matchCase = trial % 2;
            // About half the trials start at 0; the rest start at a drawn offset.
            const qint64 start = next(2) ? 0 : next(int(file.size()));
            tDumpSearch s(text, matchCase, cp);
            // 1 MiB holds the whole 3000-byte file in one block. 64 and 33 cut it into pieces, and
            // 33 cuts at offsets aligned to no power of two.
            s.BlockSize = QList<qint64>{1 << 20, 64, 33}[trial % 3];
            SCOPED_TRACE(testing::Message() << "code page " << codePage << " pattern " << pattern.toHex().constData()
                                            << " case " << matchCase << " block " << s.BlockSize << " from " << start);
            // Required, since the text came from the code page's own bytes.
            ASSERT_TRUE(s.Valid);
            EXPECT_EQ(s.findNext(r, start), reference(file, pattern, matchCase, cp, start));
        }
    }
}

TEST(DumpSearch, WholeWordsSkipMatchesInsideWords)
{
    tTempDir dir;
    tDumpReader r;
    // In 1251 the Cyrillic letter before the second "cat" makes it part of a word.
    ASSERT_TRUE(r.open(dir.write("w.bin", "concat \xE4" "cat cat2 (Cat).")));
    for (bool matchCase : {false, true}) {
        tDumpSearch s(QStringLiteral("cat"), matchCase, CodePage(1251));
        s.WholeWords = true;
        // Only the "Cat" at 18 is a whole word, and it needs case folding. The digit after the one
        // at 12 counts as part of that word.
        EXPECT_EQ(s.findNext(r, 0), matchCase ? -1 : 18);
        s.WholeWords = false;
        // Without whole words, the first occurrence, inside concat, is found.
        EXPECT_EQ(s.findNext(r, 0), 3);
    }
}

TEST(DumpSearch, EmptyFileFindsNothing)
{
    tTempDir dir;
    tDumpReader r;
    ASSERT_TRUE(r.open(dir.write("empty.bin", QByteArray())));
    EXPECT_EQ(r.size(), 0);
    // Starting it true shows that an empty file is no read error.
    bool err = true;
    EXPECT_EQ(DumpFindText(r, QStringLiteral("a"), false, 0, CodePage(1252), &err), -1);
    EXPECT_FALSE(err);
    // An empty file has no lines in the layout either.
    EXPECT_EQ(tDumpLayout(vbmodeHex, 0).lineCount(), 0);
}
