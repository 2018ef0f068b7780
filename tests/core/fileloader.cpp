// Loads on the loader's two workers, on real files: the list it hands back
// is the list it had plus the new rows, in the order and with the marks a
// plain sort and marking of all rows give, also across many batches, equal
// names in many folders and text beyond one chunk, whether the files are
// given one by one or as the folder they are in; folders already listed
// are shared; paths that are no files are reported; a cancelled load
// leaves the list as it was.
#include "core/collect/Duplicates.h"
#include "core/collect/FileListModel.h"
#include "core/collect/FileLoader.h"
#include "core/collect/FolderWalk.h"
#include "core/collect/Sorting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loads the paths into the model as the window does and returns the result.
tLoadResult &Load(tFileLoader &loader, FileListModel &model)
{
    loader.start({}, {});
    loader.wait();
    model.takeLoad(loader.result());
    return loader.result();
}

// The rows a plain stable sort by the text keys and a plain marking give.
std::vector<FileRow> Expected(std::vector<FileRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FileRow &a, const FileRow &b) { return ListViewSortProc(a, b, skByName) < 0; });
    MarkDuplicates(rows);
    return rows;
}

void ExpectList(const FileListModel &model, const std::vector<FileRow> &want)
{
    ASSERT_EQ(model.rowCount(), int(want.size()));
    for (int i = 0; i < model.rowCount(); ++i) {
        const FileRow got = model.row(i);
        ASSERT_EQ(got.nativePath(), want[size_t(i)].nativePath()) << "row " << i;
        ASSERT_EQ(got.SubItems[siOrder], want[size_t(i)].SubItems[siOrder]) << "row " << i;
        ASSERT_EQ(got.StateIndex, want[size_t(i)].StateIndex) << "row " << i;
    }
}

TEST(FileLoader, ManyBatchesOfEqualNamesInManyFoldersGiveThePlainOrderAndMarks)
{
    // More rows than several batches hold; names long enough that their
    // text fills more than one chunk (and their paths several of the
    // blocks a walk keeps them in); the same names in many folders (the
    // folders decide between them only at the end), in both letter cases.
    // Given one by one, or as the folder they are in.
    tTempDir dir;
    QRandomGenerator gen(3);
    QList<QByteArray> paths;
    const QByteArray stem(150, 'x');
    for (int i = 0; i < 9000; ++i) {
        const QByteArray name = (gen.bounded(2) ? stem : stem.toUpper()) + QByteArray::number(gen.bounded(700)) + ".dat";
        const QByteArray path = dir.native() + "/d" + QByteArray::number(gen.bounded(60)) + "/" + name;
        if (::access(path.constData(), F_OK) == 0)
            continue;
        paths << dir.write(path.mid(dir.native().size() + 1), QByteArray(gen.bounded(3) * 3000, 'c'));
    }
    for (const bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "the folder" : "the files");
        // The rows' order numbers follow the order the files were met in.
        const QList<QByteArray> met = asFolder ? GatherFiles({dir.native()}, {}).Files : paths;
        ASSERT_EQ(met.size(), paths.size());
        FileListModel model;
        tFileLoader loader(model.store(), tIconTable(), asFolder ? QList<QByteArray>{dir.native()} : paths, {});
        const tLoadResult &result = Load(loader, model);
        EXPECT_FALSE(result.Cancelled);
        EXPECT_EQ(result.Added, paths.size());
        EXPECT_GT(model.store().text()->size(), quint64(tTextStore::ChunkUnits));

        tRowBuilder builder;
        std::vector<FileRow> plain;
        for (const QByteArray &p : met)
            plain.push_back(builder.make(p, qsizetype(plain.size())));
        const std::vector<FileRow> want = Expected(plain);
        ExpectList(model, want);
        for (int i = 0; i < model.rowCount(); ++i) { // size on disk and time
            ASSERT_EQ(model.row(i).Data, want[size_t(i)].Data) << "row " << i;
            ASSERT_EQ(model.row(i).SubItems[siTime], want[size_t(i)].SubItems[siTime]) << "row " << i;
        }
        EXPECT_EQ(model.duplicates().DuplicateCount, MarkDuplicates(plain).DuplicateCount);
    }
}

TEST(FileLoader, ALoadJoinsTheRowsListedBeforeAndTheirFolders)
{
    tTempDir dir;
    const QByteArray a = dir.write("one/b.txt", "12345");
    const QByteArray b = dir.write("one/A.txt", "");
    const QByteArray c = dir.write("two/a.TXT", "x");
    const QByteArray raw = dir.write("two/\xff-raw.bin", "x");
    dir.mkdir("folder");
    dir.write("folder/sub/inner.txt", "");
    ::mkfifo((dir.native() + "/pipe").constData(), 0600);

    FileListModel model;
    {
        tFileLoader first(model.store(), tIconTable(), {a, b}, {});
        Load(first, model);
    }
    ASSERT_EQ(model.rowCount(), 2);
    model.sortBy(skBySize); // the rows listed before are in another order
    const quint32 folders = model.store().folderCount();

    const QList<QByteArray> second = {c, dir.native() + "/gone", raw, dir.native() + "/folder", dir.native() + "/pipe", a};
    tFileLoader loader(model.store(), tIconTable(), second, {});
    const std::vector<FileRow> before(model.rows().begin(), model.rows().end());
    const tLoadResult &result = Load(loader, model);
    EXPECT_EQ(result.NotFound, (QList<QByteArray>{dir.native() + "/gone", dir.native() + "/pipe"}));
    EXPECT_EQ(result.Added, 4);
    // "one" is shared; "two" and "folder/sub" are new.
    EXPECT_EQ(model.store().folderCount(), folders + 2);
    // Each row listed before is where the load says it went.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(model.row(int(result.NewPosition[i])).nativePath(), before[i].nativePath());

    tRowBuilder builder;
    std::vector<FileRow> all = before;
    for (const QByteArray &p : {c, raw, dir.native() + "/folder/sub/inner.txt", a})
        all.push_back(builder.make(p, qsizetype(all.size())));
    ExpectList(model, Expected(all));
    // Sizes on disk and times as a row made on its own has them.
    for (const FileRow &r : model.rows()) {
        const FileRow alone = builder.make(r.nativePath(), 0);
        EXPECT_EQ(r.Data, alone.Data) << r.Caption.toStdString();
        EXPECT_EQ(r.SubItems[siTime], alone.SubItems[siTime]);
    }
}

TEST(FileLoader, ACancelledLoadLeavesTheListAsItWas)
{
    tTempDir dir;
    for (int d = 0; d < 300; ++d)
        dir.write("tree/d" + QByteArray::number(d) + "/f.txt", "");
    const QByteArray kept = dir.write("kept.txt", "");
    FileListModel model;
    {
        tFileLoader first(model.store(), tIconTable(), {kept}, {});
        Load(first, model);
    }
    const quint64 text = model.store().text()->size();
    std::atomic<int> reports{0};
    tFileLoader loader(model.store(), tIconTable(), {dir.native() + "/tree"}, {});
    // Cancelled from its own first report of the search.
    loader.start([&](tLoadProgress &&p) {
        if (p.Searching && reports++ == 0)
            loader.cancel();
    }, {});
    loader.wait();
    EXPECT_TRUE(loader.result().Cancelled);
    EXPECT_TRUE(loader.isFinished());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.row(0).nativePath(), kept);
    EXPECT_EQ(model.store().folderCount(), 1u);
    EXPECT_GE(model.store().text()->size(), text); // text written behind is simply not used
}

} // namespace
