// The list's compact rows: what goes in comes back out (names and folders
// that are no UTF-8 byte for byte, keys read back as numbers), text packed
// anew in list order, the name order's units shortcut against the text keys
// on long lists with shared beginnings, and marks kept right incrementally
// when rows leave.
#include "core/collect/Duplicates.h"
#include "core/collect/FileListModel.h"
#include "core/collect/RowStore.h"
#include "core/collect/Sorting.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>

namespace {

FileRow Row(const QString &name, const QString &folder, quint64 size = 0, quint32 order = 0, quint32 time = 0x5A2B6C3D)
{
    FileRow r;
    r.Caption = name;
    const qsizetype dot = name.lastIndexOf(u'.');
    r.SubItems = {folder, QString::number(order, 16).toUpper().rightJustified(4, u'0'),
                  QString::number(time, 16).toUpper().rightJustified(8, u'0'), dot < 0 ? QString() : name.mid(dot + 1)};
    r.Data = size;
    return r;
}

void ExpectSameRow(const FileRow &got, const FileRow &want)
{
    EXPECT_EQ(got.Caption, want.Caption);
    EXPECT_EQ(got.SubItems, want.SubItems);
    EXPECT_EQ(got.Data, want.Data);
    EXPECT_EQ(got.ImageIndex, want.ImageIndex);
    EXPECT_EQ(got.StateIndex, want.StateIndex);
    EXPECT_EQ(got.nativePath(), want.nativePath());
}

TEST(RowStore, RowsComeBackAsTheyWentInAlsoAfterPacking)
{
    std::vector<FileRow> rows;
    rows.push_back(Row("plain.txt", "/home/u/", 4096, 0, 0x3F736DAF));
    FileRow raw = Row(QString::fromUtf8("caf\xef\xbf\xbd.txt"), QString::fromUtf8("/x/\xef\xbf\xbd/"), 1, 1, 0xFFFFFFFF);
    raw.RawPath = QByteArray("/x/\xfe/caf\xe9.txt");
    rows.push_back(raw);
    rows.push_back(Row(QString::fromUtf8("Отчёт.DOC"), "/home/u/", quint64(5) << 30, 0x10000));
    rows.push_back(Row("no extension", "/", 0, 0xFFFFFFFF));
    rows.push_back(Row("sep\x01in name.x", "/odd\x01/", 7, 3));
    rows.back().ImageIndex = 12;
    rows.back().StateIndex = DuplicateMark;

    tRowStore store;

    store.append(rows);
    ASSERT_EQ(store.size(), qsizetype(rows.size()));
    EXPECT_EQ(store.folderCount(), 4u) << "a folder's text is kept once";
    EXPECT_EQ(store.totalSize(), 4096 + 1 + (quint64(5) << 30) + 7);
    for (size_t i = 0; i < rows.size(); ++i)
        ExpectSameRow(store.row(qsizetype(i)), rows[i]);
    EXPECT_EQ(store.nativePath(1), QByteArray("/x/\xfe/caf\xe9.txt"));

    // The rows in another order, the text packed anew behind them.
    std::vector<tRowRecord> reversed(store.records().rbegin(), store.records().rend());
    const tRowStore packed = store.derive(std::move(reversed), tRowStore::tPack::Always);
    EXPECT_NE(packed.text(), store.text());
    for (size_t i = 0; i < rows.size(); ++i)
        ExpectSameRow(packed.row(qsizetype(rows.size() - 1 - i)), rows[i]);
}

TEST(RowStore, TextOfManyRowsSpansChunksAndIsPackedWhenMostlyUnused)
{
    // Over two chunks of text; then all but a few rows leave, and the text
    // is packed down to theirs.
    tRowStore store;
    const QString longName = QString(200, u'n');
    for (int i = 0; i < 12000; ++i)
        store.append(Row(longName + QString::number(i), QStringLiteral("/f%1/").arg(i % 7), quint64(i)));
    ASSERT_GT(store.text()->size(), 2 * quint64(tTextStore::ChunkUnits));
    for (int i : {0, 5242, 5243, 11999})
        EXPECT_EQ(store.row(i).Caption, longName + QString::number(i)) << i;

    std::vector<tRowRecord> few{store.rec(11999), store.rec(5243), store.rec(1)};
    const tRowStore kept = store.derive(std::move(few));
    EXPECT_LT(kept.text()->size(), quint64(tTextStore::ChunkUnits)) << "the unused text was left behind";
    EXPECT_EQ(kept.row(0).Caption, longName + QStringLiteral("11999"));
    EXPECT_EQ(kept.row(1).SubItems[siFolder], QStringLiteral("/f0/"));
    EXPECT_EQ(kept.row(2).Data, 1u);
    EXPECT_EQ(kept.totalSize(), 11999u + 5243u + 1u);
}

// Long lists whose names share long beginnings take every path of the sort
// (a few units at a time, many levels deep, ties resolved by folder ranks):
// the order is the text keys' stable order.
TEST(RowStore, LongListsSortAsTheTextKeysDo)
{
    QRandomGenerator gen(7);
    const QStringList stems = {"source_file_", "Source_File_", "IMG_", "img_", QString::fromUtf8("Отчёт_"), "a", ""};
    const QStringList folders = {"/p/", "/p/a/", "/p/a b/", "/P/A/", "/p/a/sub/", QString::fromUtf8("/д/"), "/"};
    const QStringList exts = {".cpp", ".h", ".CPP", "", ".tar.gz"};
    std::vector<FileRow> rows;
    for (int i = 0; i < 20000; ++i) {
        FileRow r = Row(stems[gen.bounded(int(stems.size()))] + QString::number(gen.bounded(3000)) + exts[gen.bounded(int(exts.size()))],
                        folders[gen.bounded(int(folders.size()))], quint64(gen.bounded(5)) << gen.bounded(40),
                        quint32(gen.bounded(0x20000)), gen.bounded(3) ? quint32(gen.generate()) : 0xFFFFFFFF);
        r.ImageIndex = i; // tells equal rows apart
        rows.push_back(r);
    }
    for (int kind : {skByName, skByPath, skByTime, skUnsorted, skByExt, skBySize}) {
        std::vector<FileRow> want = rows;
        std::stable_sort(want.begin(), want.end(),
                         [kind](const FileRow &a, const FileRow &b) { return ListViewSortProc(a, b, kind) < 0; });
        tRowStore store;
        store.append(rows);
        const std::vector<std::uint32_t> got = SortedOrder(store, kind);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(store.rec(got[i]).Icon, want[i].ImageIndex) << "kind " << kind << " at " << i;
    }
}

// Marks kept right when rows leave, however the ranges fall, equal to marks
// made anew on what is left.
TEST(RowStore, MarksAfterRemovingRowsAreThoseMadeAnew)
{
    QRandomGenerator gen(11);
    const QStringList names = {"a.txt", "A.TXT", "b", QString::fromUtf8("Отчёт"), QString::fromUtf8("ОТЧЁТ"), "c", "d"};
    for (int round = 0; round < 200; ++round) {
        tRowStore store;
        const int n = 1 + gen.bounded(40);
        for (int i = 0; i < n; ++i)
            store.append(Row(names[gen.bounded(int(names.size()))], "/f/"));
        MarkDuplicates(store.mutableRecords(), *store.text());
        std::vector<int> gone;
        for (int i = 0; i < n; ++i)
            if (gen.bounded(3) == 0)
                gone.push_back(i);
        tDuplicateInfo info;
        std::vector<tRowRecord> kept = RowsWithout(store.records(), RowRanges(gone), *store.text(), true, info);
        std::vector<tRowRecord> fresh = kept;
        const tDuplicateInfo want = MarkDuplicates(fresh, *store.text());
        ASSERT_EQ(kept.size(), fresh.size());
        for (size_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ(kept[i].Mark, fresh[i].Mark) << "round " << round << " row " << i;
        EXPECT_EQ(info.DuplicateCount, want.DuplicateCount);
        EXPECT_EQ(info.FirstDuplicateIndex, want.FirstDuplicateIndex);
    }
}

} // namespace
