// Rows made from real files: keys, sizes on disk, names kept byte for byte,
// and the duplicate marks.
#include "core/collect/Duplicates.h"
#include "core/collect/FileListModel.h"
#include "core/collect/FileRowBuilder.h"
#include "core/collect/ListState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

TEST(FileRows, FieldsOfAnOrdinaryFile)
{
    tTempDir dir;
    const QByteArray path = dir.write("sub/Report.final.txt", "x");
    tRowBuilder b;
    // make takes the path and the row's position in the list. The position 0 becomes the order key
    // "0000".
    const FileRow r = b.make(path, 0);
    EXPECT_EQ(r.Caption, QStringLiteral("Report.final.txt"));
    // The folder is the full parent path with a trailing slash, and the caption is the last path
    // component alone.
    EXPECT_EQ(r.SubItems[siFolder], dir.path() + QStringLiteral("/sub/"));
    EXPECT_EQ(r.SubItems[siOrder], QStringLiteral("0000"));
    EXPECT_EQ(r.SubItems[siExt], QStringLiteral("txt"));
    EXPECT_EQ(r.SubItems[siTime].size(), 8);
    EXPECT_NE(r.SubItems[siTime], QStringLiteral("FFFFFFFF"));
    // For a UTF-8 name RawPath stays empty, yet nativePath still yields the full path.
    EXPECT_TRUE(r.RawPath.isEmpty());
    EXPECT_EQ(r.nativePath(), path);
    // A one-byte file takes one whole allocation unit.
    EXPECT_EQ(qint64(r.Data), GetClusterSize(path));
    EXPECT_GT(r.Data, 0u);
}

TEST(FileRows, OrderKeyAndExtensionTable)
{
    // Order keys are uppercase hex padded to four digits and grow longer only when needed: 0xFFFF
    // → "FFFF", 0x10000 → "10000".
    const struct { qsizetype n; const char *key; } keys[] = {
        {0, "0000"}, {1, "0001"}, {0xFFFF, "FFFF"}, {0x10000, "10000"}, {0xABCDE, "ABCDE"}};
    for (const auto &k : keys)
        EXPECT_EQ(OrderKey(k.n), QString::fromLatin1(k.key));
    // The extension is the text after the last dot: "archive.tar.gz" → "gz", ".bashrc" → "bashrc",
    // and a trailing dot or no dot gives an empty one.
    const struct { const char *name, *ext; } exts[] = {
        {"a.txt", "txt"}, {"archive.tar.gz", "gz"}, {"noext", ""}, {".bashrc", "bashrc"}, {"trail.", ""}};
    for (const auto &e : exts)
        EXPECT_EQ(ExtensionOf(QString::fromLatin1(e.name)), QString::fromLatin1(e.ext)) << e.name;
}

TEST(FileRows, EmptyFileCountsZeroAndVanishedFileIsUnknown)
{
    tTempDir dir;
    tRowBuilder b;
    EXPECT_EQ(b.make(dir.write("empty", ""), 0).Data, 0u);
    // A path that does not exist still yields a row. It keeps the name from the path and the order
    // key from index 7, with size 0 and the invalid time key.
    const FileRow gone = b.make(dir.native() + "/vanished.bin", 7);
    EXPECT_EQ(gone.Data, 0u);
    EXPECT_EQ(gone.SubItems[siTime], QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(gone.SubItems[siOrder], QStringLiteral("0007"));
    EXPECT_EQ(gone.Caption, QStringLiteral("vanished.bin"));
}

TEST(FileRows, SizeOnDiskKeepsAllSixtyFourBits)
{
    // A sparse file of 5 GiB costs no disk space but reports its full size.
    tTempDir dir;
    const QByteArray path = dir.native() + "/big.img";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate makes a 5 GiB sparse file. Data must equal that full size, and the two rows' total
    // of 10 GiB goes past what 32 bits hold.
    ASSERT_EQ(::ftruncate(fd, 5LL << 30), 0);
    ::close(fd);
    tRowBuilder b;
    const FileRow r = b.make(path, 0);
    EXPECT_EQ(r.Data, quint64(5) << 30);
    FileListModel m;
    std::vector<FileRow> rows{r, r};
    m.appendRows(std::move(rows));
    EXPECT_EQ(m.totalDiskSize(), quint64(10) << 30);
}

TEST(FileRows, NameThatIsNotUtf8IsKeptByteForByte)
{
    tTempDir dir;
    // The bytes 0xE9 and 0xFF do not form valid UTF-8. A time key other than FFFFFFFF shows the
    // file was found through the kept bytes.
    const QByteArray raw = dir.native() + "/caf\xe9-\xff.txt";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    tRowBuilder b;
    const FileRow r = b.make(raw, 0);
    EXPECT_EQ(r.nativePath(), raw);
    EXPECT_NE(r.SubItems[siTime], QStringLiteral("FFFFFFFF")); // the file was found
    EXPECT_EQ(r.SubItems[siExt], QStringLiteral("txt"));
}

TEST(FileRows, TimeKeyFollowsTheModificationTime)
{
    tTempDir dir;
    const QByteArray path = dir.write("t", "x");
    // tm_year counts from 1900 and tm_mon from 0, so 10 is November. tm_isdst −1 lets mktime
    // decide daylight saving for that date, and utimes sets both access and modification times.
    struct tm tm{};
    tm.tm_year = 2011 - 1900;
    tm.tm_mon = 10;
    tm.tm_mday = 19;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 30;
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    const struct timeval tv[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimes(path.constData(), tv), 0);
    tRowBuilder b;
    // 2011-11-19 13:45:30 local: date ((31<<9)|(11<<5)|19), time ((13<<11)|(45<<5)|15)
    EXPECT_EQ(b.make(path, 0).SubItems[siTime], QStringLiteral("3F736DAF"));
}

TEST(FileRows, IconIndexesAreSharedPerType)
{
    tRowBuilder b;
    // Indexes are shared per type regardless of letter case: "a.txt" and "B.TXT" get one, "x.png"
    // another. Only the two types seen are listed.
    const int a = b.iconIndexFor(QStringLiteral("a.txt"));
    EXPECT_EQ(b.iconIndexFor(QStringLiteral("B.TXT")), a);
    const int png = b.iconIndexFor(QStringLiteral("x.png"));
    EXPECT_NE(png, a);
    EXPECT_EQ(b.iconMimeTypes().size(), 2);
}

FileRow Row(const char *name, const char *folder)
{
    FileRow r;
    r.Caption = QString::fromUtf8(name);
    r.SubItems[siFolder] = QString::fromUtf8(folder);
    return r;
}

TEST(DuplicateMarks, LaterRowsOfEqualNamesAreMarkedLatinAndCyrillic)
{
    // Names compare without letter case, Cyrillic included, and the folder is ignored. The first
    // row of each group stays at −1 and later rows get DuplicateMark.
    std::vector<FileRow> rows{Row("Report.doc", "/a/"), Row("report.DOC", "/b/"), Row("Отчёт.txt", "/c/"),
                              Row("ОТЧЁТ.TXT", "/d/"), Row("other", "/e/")};
    const tDuplicateInfo info = MarkDuplicates(rows);
    const int want[] = {-1, DuplicateMark, -1, DuplicateMark, -1};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].StateIndex, want[i]) << i;
    EXPECT_EQ(info.DuplicateCount, 2u);
    // This is 0, the unmarked first row of the "Report.doc" group, not the marked row 1.
    // DuplicateCount counts only the marked rows.
    EXPECT_EQ(info.FirstDuplicateIndex, 0);
    EXPECT_TRUE(info.HasDuplicates);

    // The marks follow the list order: after reordering, the new first of a
    // group loses its mark.
    std::swap(rows[0], rows[1]);
    // The marks are recomputed from the current order, so the old mark on row 1 does not survive
    // the swap.
    MarkDuplicates(rows);
    EXPECT_EQ(rows[0].StateIndex, -1);
    EXPECT_EQ(rows[1].StateIndex, DuplicateMark);

    std::vector<FileRow> none{Row("a", "/x/"), Row("b", "/x/")};
    const tDuplicateInfo n = MarkDuplicates(none);
    EXPECT_EQ(n.DuplicateCount, 0u);
    EXPECT_EQ(n.FirstDuplicateIndex, -1);
    EXPECT_FALSE(n.HasDuplicates);
}

TEST(DuplicateMarks, RangesAreTheRunsOfMarkedRows)
{
    // Each run of rows whose StateIndex is 10 gives an inclusive (first, last) pair. For example,
    // {10, −1, −1, 10, 10} gives (0,0) and (3,4), and a run reaching the end closes at the last
    // row.
    struct Case { std::vector<int> marks; std::vector<std::pair<int, int>> ranges; };
    const Case cases[] = {
        {{}, {}},
        {{-1, -1}, {}},
        {{-1, 10, 10, -1, 10}, {{1, 2}, {4, 4}}},
        {{10, 10, 10}, {{0, 2}}},
        {{10, -1, -1, 10, 10}, {{0, 0}, {3, 4}}},
    };
    for (const Case &c : cases) {
        std::vector<FileRow> rows(c.marks.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].StateIndex = c.marks[i];
        EXPECT_EQ(DuplicateRanges(rows), c.ranges);
    }
}

TEST(ListState, CommandsFollowRowsTargetAndSelection)
{
    // The cases show that Go needs a target and rows, Delete needs a selection, SelectAll and
    // Sorting need rows, and Find needs at least three rows. Clear needs rows or a target.
    struct Case { int rows; bool target, selected; bool clear, go, selectAll, del, find, sorting; };
    const Case cases[] = {
        {0, false, false, false, false, false, false, false, false},
        {0, true, false, true, false, false, false, false, false},  // a target alone can be cleared
        {1, false, false, true, false, true, false, false, true},   // no target: no job
        {2, true, true, true, true, true, true, false, true},
        {3, true, false, true, true, true, false, true, true},      // find from three rows on
    };
    for (const Case &c : cases) {
        const tCommandState s = CommandStateFor(c.rows, c.target, c.selected);
        SCOPED_TRACE(testing::Message() << c.rows << " rows, target " << c.target << ", selected " << c.selected);
        EXPECT_EQ(s.TargetShown, c.target);
        EXPECT_EQ(s.TargetView, c.target);
        EXPECT_EQ(s.Clear, c.clear);
        EXPECT_EQ(s.Go, c.go);
        EXPECT_EQ(s.SelectAll, c.selectAll);
        EXPECT_EQ(s.Delete, c.del);
        EXPECT_EQ(s.Find, c.find);
        EXPECT_EQ(s.Sorting, c.sorting);
    }
}

TEST(FileListModel, RemovingScatteredRowsKeepsTheOthersInOrder)
{
    FileListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<FileRow> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(Row(QByteArray::number(i).constData(), "/f/"));
    m.appendRows(std::move(rows));
    // The indexes are unsorted and 5 appears twice. Rows 0, 3, 4, 5 and 9 go, and the rest keep
    // their order.
    m.removeRowsAt({9, 0, 4, 5, 5, 3});
    QStringList left;
    for (const FileRow &r : m.rows())
        left << r.Caption;
    EXPECT_EQ(left, (QStringList{"1", "2", "6", "7", "8"}));
}

// Every change the list makes passes Qt's own checks of a model: signals in
// the right order with the right ranges, persistent indexes that follow.
TEST(FileListModel, PassesTheModelTesterThroughEveryChange)
{
    FileListModel m;
    // Fatal mode stops the test at the first rule the model breaks, so every call below must send
    // correct signals.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<FileRow> rows;
    for (const char *name : {"b.txt", "a.txt", "B.TXT", "c.txt", "a.txt"})
        rows.push_back(Row(name, "/f/"));
    m.appendRows(std::move(rows));
    // The persistent index on "c.txt" must still point at that row after the sort moves it.
    const QPersistentModelIndex c = m.index(3, 0);
    m.sortBy(0);
    EXPECT_EQ(c.data().toString(), QStringLiteral("c.txt"));
    m.markDuplicates();
    m.removeRowsAt({0, 2});
    m.appendRows({Row("d.txt", "/g/")});
    m.setColumnCaption(0, QStringLiteral("Name"));
    m.clear();
    EXPECT_EQ(m.rowCount(), 0);
}
} // namespace
