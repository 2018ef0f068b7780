/*
 * Tests the sort order of file rows: the text sort keys built for each sort kind, how those keys
 * compare, and how `SortFileRows` lines up with the row comparison `ListViewSortProc`. Rows come
 * from a small builder that fills folder, loading order, time and extension sub-items. Fixed cases
 * pin each order. Seeded random rows then check that `SortFileRows` gives exactly what a stable
 * sort driven by `ListViewSortProc` gives. The last tests cover the menu-tag and column-caption
 * helpers.
 */
#include "core/collect/Sorting.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <string>

namespace {

// Sizes built from this reach past 32 bits; for example, 5 * GiB is 5368709120, which is above
// 2^32 = 4294967296.
constexpr std::uint64_t GiB = 1ull << 30;

// The sub-items go in the order folder, loading order, time, extension. The extension is the text
// after the last dot and is empty when there is no dot: "tar.gz" gives "gz", ".hidden" gives
// "hidden" and "Makefile" gives "". The size goes into Data.
FileRow Row(const QString &name, const QString &folder, std::uint64_t size = 0,
            const QString &order = QStringLiteral("0000"), const QString &time = QStringLiteral("5A2B6C3D"))
{
    FileRow r;
    r.Caption = name;
    const qsizetype dot = name.lastIndexOf(u'.');
    r.SubItems = {folder, order, time, dot < 0 ? QString() : name.mid(dot + 1)};
    r.Data = size;
    return r;
}

// Turns any comparison result into -1, 0 or 1, because only the sign is promised; for example, -37
// gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

// Names a row by folder plus caption, such as "/x/" and "ab" giving "/x/ab", so an expected order
// reads as plain paths.
QString Describe(const FileRow &r) { return r.SubItems[siFolder] + r.Caption; }

// Each case is also checked with its arguments swapped, and the sign must flip. This shows the
// comparison is antisymmetric, which a sort needs.
TEST(SortKeys, ComparisonFoldsOnlyLatinLettersInBothArgumentOrders)
{
    struct Case { QString a, b; int want; };
    const Case cases[] = {
        {"ab", "ab c", -1},                        // prefix goes first
        {"ab\x01", "ab c\x01", -1},                // SEP below the blank
        {"readme.TXT", "README.txt", 0},           // a-z folded
        {QString::fromUtf8("Бета"), QString::fromUtf8("бета"), -1}, // Cyrillic compares by code
        {QString::fromUtf8("бета"), QString::fromUtf8("БЕТА"), 1},
        {"a", "_", -1},                            // folded to 'A' (0x41) before '_' (0x5F)
        {"Z", "[", -1},
        {"", "a", -1},
        {"", "", 0},
        {"abc", "abd", -1},
        {QString::fromUtf8("zeta"), QString::fromUtf8("ёж"), -1}, // Latin below Cyrillic
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Sign(CompareSortKeys(c.a, c.b)), c.want) << c.a.toStdString() << " vs " << c.b.toStdString();
        EXPECT_EQ(Sign(CompareSortKeys(c.b, c.a)), -c.want) << c.b.toStdString() << " vs " << c.a.toStdString();
    }
}

TEST(SortKeys, KeysHaveTheDocumentedLayout)
{
    // In the expected keys, the separator ends every part, so a shorter part ends before a longer
    // one with the same prefix.
    const QString S{QChar(SortKeySep)};
    // 0x100000001 is 4294967297, a size that needs more than 32 bits; its key below is all 16 hex
    // digits.
    FileRow r = Row("Notes.md", "/home/u/docs/", 0x100000001ull, "0012", "FFFFFFFF");
    EXPECT_EQ(SortKey(r, skByName), "Notes.md" + S + "/home/u/docs/" + S);
    // The folder order drops the folder's trailing slash, so "/home/u/docs/" becomes
    // "/home/u/docs", and the root "/" becomes empty.
    EXPECT_EQ(SortKey(r, skByPath), "/home/u/docs" + S + "Notes.md" + S);
    EXPECT_EQ(SortKey(r, skByTime), "FFFFFFFF" + S + "Notes.md" + S + "/home/u/docs/" + S);
    EXPECT_EQ(SortKey(r, skUnsorted), "0012" + S + "Notes.md" + S + "/home/u/docs/" + S);
    EXPECT_EQ(SortKey(r, skByExt), "md" + S + "Notes.md" + S + "/home/u/docs/" + S);
    // The full 64-bit size, 16 digits; every kind outside 0..4 is the size order.
    for (int kind : {-1, 5, 99, -7})
        EXPECT_EQ(SortKey(r, kind), "0000000100000001" + S + "Notes.md" + S) << kind;
    // A file in the root: the folder part of the folder order is empty.
    EXPECT_EQ(SortKey(Row("x", "/"), skByPath), S + "x" + S);
}

// One fixed ordering check: the sort kind, rows given out of order, and the folder-plus-name list
// the sort must produce.
struct OrderCase {
    const char *what;
    int kind;
    std::vector<FileRow> rows; // given in an order other than the wanted one
    std::vector<QString> want; // folder + name, in the wanted order
};

TEST(SortFileRows, PutsRowsInEachOrder)
{
    // Trace for the folder order: the keys start "/x/a" + SEP, "/x/a b" and "/x/a/sub". At the
    // fifth character, SEP is below the blank and the blank (0x20) is below '/' (0x2F), which
    // gives the wanted order. The loading-order cases compare digits as text, so "10000" comes
    // before "FFFF".
    const std::vector<OrderCase> cases = {
        {"prefix name first", skByName,
         {Row("ab c", "/x/"), Row("ab", "/x/")}, {"/x/ab", "/x/ab c"}},
        {"equal names under folding: the folder decides", skByName,
         {Row("readme.TXT", "/d/x/"), Row("README.txt", "/c/y/")}, {"/c/y/README.txt", "/d/x/readme.TXT"}},
        {"Cyrillic capital before small", skByName,
         {Row(QString::fromUtf8("бюджет.xls"), "/a/"), Row(QString::fromUtf8("Бюджет.xls"), "/a/")},
         {QString::fromUtf8("/a/Бюджет.xls"), QString::fromUtf8("/a/бюджет.xls")}},
        {"folder, folder with blank, sub-folder", skByPath,
         {Row("f", "/x/a/sub/"), Row("f", "/x/a b/"), Row("f", "/x/a/")}, {"/x/a/f", "/x/a b/f", "/x/a/sub/f"}},
        {"root folder first", skByPath,
         {Row("a", "/x/"), Row("b", "/")}, {"/b", "/x/a"}},
        {"equal size: name only, folder plays no part", skBySize,
         {Row("b", "/a/", 4096), Row("a", "/z/", 4096)}, {"/z/a", "/a/b"}},
        {"sizes of 4 GiB and more by their full value", skBySize,
         {Row("a", "/", 5 * GiB), Row("c", "/", 4 * GiB + 4096), Row("b", "/", 1 * GiB)},
         {"/b", "/c", "/a"}},
        {"loading order: five digits sort as text before FFFF", skUnsorted,
         {Row("a", "/", 0, "FFFF"), Row("b", "/", 0, "10000"), Row("c", "/", 0, "0001")},
         {"/c", "/b", "/a"}},
        {"loading order: up to eight digits, as text", skUnsorted,
         {Row("a", "/", 0, "FFFFFFF"), Row("b", "/", 0, "10000000"), Row("c", "/", 0, "1000000"),
          Row("d", "/", 0, "0FFF"), Row("e", "/", 0, "FFFFFFFF"), Row("f", "/", 0, "FFFFFFFE")},
         {"/d", "/c", "/b", "/a", "/f", "/e"}},
        {"loading order: equal keys after deletions, name then folder", skUnsorted,
         {Row("b", "/", 0, "0003"), Row("a", "/y/", 0, "0003"), Row("a", "/x/", 0, "0003")},
         {"/x/a", "/y/a", "/b"}},
        {"unreadable time last", skByTime,
         {Row("a", "/", 0, "0000", "FFFFFFFF"), Row("b", "/", 0, "0000", "5A2B6C3D"),
          Row("c", "/", 0, "0000", "4F000000")},
         {"/c", "/b", "/a"}},
        {"extension, none first", skByExt,
         {Row("b.txt", "/"), Row("a.txt", "/"), Row("c.DOC", "/"), Row("Makefile", "/")},
         {"/Makefile", "/c.DOC", "/a.txt", "/b.txt"}},
    };
    for (const OrderCase &c : cases) {
        // The cases are const, so each case is sorted in a copy.
        std::vector<FileRow> rows = c.rows;
        SortFileRows(rows, c.kind);
        std::vector<QString> got;
        for (const FileRow &r : rows)
            got.push_back(Describe(r));
        EXPECT_EQ(got, c.want) << c.what;
        // The row comparison agrees, in both argument orders.
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            EXPECT_LT(ListViewSortProc(rows[i], rows[i + 1], c.kind), 0) << c.what << " at " << i;
            EXPECT_GT(ListViewSortProc(rows[i + 1], rows[i], c.kind), 0) << c.what << " at " << i;
        }
    }
}

TEST(SortFileRows, EqualSizeAndNameCompareEqualAndKeepTheirOrder)
{
    // In size order, rows with equal size and name compare equal whatever their folders are. The
    // stable sort then moves "a" first and keeps "/second/same" ahead of "/first/same", as they
    // were given.
    std::vector<FileRow> rows = {Row("same", "/second/", 10), Row("same", "/first/", 10), Row("a", "/", 10)};
    EXPECT_EQ(ListViewSortProc(rows[0], rows[1], skBySize), 0);
    EXPECT_EQ(ListViewSortProc(rows[1], rows[0], skBySize), 0);
    SortFileRows(rows, skBySize);
    EXPECT_EQ(Describe(rows[0]), "/a");
    EXPECT_EQ(Describe(rows[1]), "/second/same");
    EXPECT_EQ(Describe(rows[2]), "/first/same");
}

// The sort builds each key once, folded; it must give exactly what a stable
// sort comparing the rows at every step gives, for every order.
TEST(SortFileRows, MatchesStableSortWithTheRowComparison)
{
    // A fixed seed makes the same 400 rows on every run, so a failure can be repeated.
    QRandomGenerator gen(20111119);
    const QStringList names = {"a.txt", "A.TXT", "ab", "ab c", "b.doc", "B.Doc", "_x", "[y]",
                               QString::fromUtf8("Отчёт.txt"), QString::fromUtf8("отчёт.txt"), "zz", "readme"};
    const QStringList folders = {"/", "/x/", "/x/a/", "/x/a b/", "/X/A/", "/x/a/sub/",
                                 QString::fromUtf8("/дом/")};
    const QStringList orders = {"0000", "0001", "FFFF", "10000", "00ff", "00FF"};
    const QStringList times = {"FFFFFFFF", "5A2B6C3D", "5a2b6c3d", "00000000"};
    // The sizes include 0 and the largest 64-bit value, ~0ull, so the 16-digit size key is tested
    // at both ends.
    const std::uint64_t sizes[] = {0, 4096, GiB, 5 * GiB, 4 * GiB + 4096, ~0ull};
    std::vector<FileRow> base;
    for (int i = 0; i < 400; ++i) {
        FileRow r = Row(names[gen.bounded(int(names.size()))], folders[gen.bounded(int(folders.size()))],
                        sizes[gen.bounded(6)], orders[gen.bounded(int(orders.size()))],
                        times[gen.bounded(int(times.size()))]);
        // Rows can match in every field, so this index is the only way to check that ties kept
        // their order.
        r.ImageIndex = i; // tells equal rows apart
        base.push_back(r);
    }
    // -1 and 7 are outside 0..4, so both fall into the size order, as the key layout test shows.
    for (int kind : {0, 1, 2, 3, 4, -1, 7}) {
        std::vector<FileRow> want = base;
        // The reference result: a stable sort that calls the row comparison at every step.
        std::stable_sort(want.begin(), want.end(), [kind](const FileRow &a, const FileRow &b) {
            return ListViewSortProc(a, b, kind) < 0;
        });
        std::vector<FileRow> got = base;
        SortFileRows(got, kind);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].ImageIndex, want[i].ImageIndex) << "kind " << kind << " at " << i;
            ASSERT_EQ(got[i].Data, want[i].Data);
            ASSERT_EQ(got[i].SubItems, want[i].SubItems);
        }
    }
}

// Many folders, some of whose texts fold equal ("/Data/a/" and "/data/A/"
// share a place), and rows that tie in every order up to the folder: the
// folders are put in order a few units at a time and their places worked out
// only for the rows that tie, which must give what comparing the rows' text
// keys gives.
TEST(SortFileRows, ManyFoldersAndTiesMatchTheRowComparison)
{
    // Folder parts that differ only in case, such as "Data", "data" and "DATA", make folders whose
    // keys fold to the same text.
    QRandomGenerator gen(42);
    const QStringList parts = {"Data", "data", "DATA", "a", "A", "a b", "ab", QString::fromUtf8("Фото"),
                               QString::fromUtf8("фото"), "x", "2020"};
    const QStringList names = {"a.txt", "A.TXT", "a", "ab", "ab.c", "IMG_0001.JPG", "img_0001.jpg",
                               QString::fromUtf8("Отчёт"), QString::fromUtf8("отчёт.doc"), "tar.gz", ".hidden"};
    std::vector<FileRow> base;
    for (int i = 0; i < 6000; ++i) {
        QString folder = "/";
        // gen.bounded(4) gives 0..3, and the loop runs from that value down to 0, so each folder
        // has one to four parts.
        for (int d = gen.bounded(4); d >= 0; --d)
            folder += parts[gen.bounded(int(parts.size()))] + u'/';
        // Sizes are 0, 4096 or 8192. In two draws of three the loading order is 7, padded to
        // "0007"; otherwise it is 0x10000 or 0x10001, giving the five-digit "10000" or "10001".
        // The time is a fixed value or "FFFFFFFF".
        FileRow r = Row(names[gen.bounded(int(names.size()))], folder, std::uint64_t(gen.bounded(3)) * 4096,
                        QStringLiteral("%1").arg(gen.bounded(3) ? 7 : 0x10000 + gen.bounded(2), 4, 16, QChar(u'0')).toUpper(),
                        gen.bounded(2) ? "5A2B6C3D" : "FFFFFFFF");
        r.ImageIndex = i; // tells equal rows apart
        base.push_back(r);
    }
    // All six sort kinds are checked, each against its own stable-sort reference.
    for (int kind : {skByName, skByPath, skByTime, skUnsorted, skByExt, skBySize}) {
        std::vector<FileRow> want = base;
        std::stable_sort(want.begin(), want.end(),
                         [kind](const FileRow &a, const FileRow &b) { return ListViewSortProc(a, b, kind) < 0; });
        std::vector<FileRow> got = base;
        SortFileRows(got, kind);
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i].ImageIndex, want[i].ImageIndex) << "kind " << kind << " at " << i;
    }
}

TEST(SortMenu, TagsMapToSortKinds)
{
    // Each pair is a menu tag and the sort kind it selects; tag 5 gives -1, which falls into the
    // size order.
    const std::pair<int, int> map[] = {{1, 0}, {2, 1}, {3, 4}, {4, 2}, {5, -1}, {6, 3}};
    for (auto [tag, kind] : map)
        EXPECT_EQ(SortKindFromMenuTag(tag, 2), kind) << tag;
    // A tag outside 1..6 returns the second argument unchanged, here the current kind 2.
    for (int tag : {0, 7, -1, 100})
        EXPECT_EQ(SortKindFromMenuTag(tag, 2), 2) << tag;
}

TEST(SortMenu, ColumnCaptionMarksOnlyTheActiveColumn)
{
    // Only column 0 under kind 0 and column 1 under kind 1 get the marker prefix; every other
    // caption is padded with three blanks.
    EXPECT_EQ(SortColumnCaption(0, 0, "File name"), QString::fromUtf8("\u2191 File name"));
    EXPECT_EQ(SortColumnCaption(1, 0, "Source path"), "   Source path");
    EXPECT_EQ(SortColumnCaption(1, 1, "Source path"), QString::fromUtf8("\u2191 Source path"));
    for (int kind : {2, 3, 4, -1}) {
        EXPECT_EQ(SortColumnCaption(0, kind, "File name"), "   File name") << kind;
        EXPECT_EQ(SortColumnCaption(1, kind, "Source path"), "   Source path") << kind;
    }
}

} // namespace
