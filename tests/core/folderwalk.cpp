// Finding the files to add in real folder trees: links (a loop among them)
// never followed below the given folder, regular files only, hidden names,
// the name filter, names that are not UTF-8, missing paths and cancelling.
#include "core/collect/FolderWalk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The relative paths found under root, as a set (the order is the file
// system's).
QSet<QByteArray> Relative(const QList<QByteArray> &files, const QByteArray &root)
{
    QSet<QByteArray> out;
    for (const QByteArray &f : files)
        out.insert(f.startsWith(root + '/') ? f.mid(root.size() + 1) : f);
    return out;
}

// A tree with a bit of everything a real home folder has.
struct Tree {
    tTempDir dir;
    QByteArray root;
    Tree()
    {
        root = dir.mkdir("tree");
        dir.write("tree/a.JPG", "1");
        dir.write("tree/notes.txt", "2");
        dir.write("tree/sub/deeper/b.jpg", "3");
        dir.write("tree/sub/c.png", "4");
        dir.write("tree/.hidden.jpg", "5");
        dir.write("tree/.cache/d.jpg", "6");
        dir.write("tree/\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.Png", "7"); // Фото.Png
        dir.write("tree/raw-\xFF\xFE.jpg", "8");                      // not UTF-8
        dir.write("outside/e.jpg", "9");
        // A loop back to the top, a link to a folder outside, a link to a
        // file, a dangling link and a pipe: none of them is a file to add.
        ::symlink(root.constData(), (root + "/sub/loop").constData());
        ::symlink((dir.native() + "/outside").constData(), (root + "/elsewhere").constData());
        ::symlink((root + "/a.JPG").constData(), (root + "/link.jpg").constData());
        ::symlink("/nonexistent/target", (root + "/dangling.jpg").constData());
        ::mkfifo((root + "/pipe.jpg").constData(), 0600);
    }
};

TEST(FolderWalk, TakesRegularFilesOnlyAndFollowsNoLinkBelowTheFolder)
{
    Tree t;
    struct Case {
        const char *filter;
        bool hidden;
        QSet<QByteArray> want;
    };
    const Case cases[] = {
        {"", true,
         {"a.JPG", "notes.txt", "sub/deeper/b.jpg", "sub/c.png", ".hidden.jpg", ".cache/d.jpg",
          "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.Png", "raw-\xFF\xFE.jpg"}},
        {"", false,
         {"a.JPG", "notes.txt", "sub/deeper/b.jpg", "sub/c.png", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.Png",
          "raw-\xFF\xFE.jpg"}},
        // Letter case ignored, Cyrillic and raw bytes too; blanks and an
        // empty pattern around the separators do no harm.
        {"*.jpg; *.png", false,
         {"a.JPG", "sub/deeper/b.jpg", "sub/c.png", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.Png", "raw-\xFF\xFE.jpg"}},
        {" *.PNG ;; ", true, {"sub/c.png", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.Png"}},
        {"\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.*", true, {"\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.Png"}}, // фото.*
        {"?.jpg,notes.*", true, {"a.JPG", "sub/deeper/b.jpg", ".cache/d.jpg", "notes.txt"}},
        {"*.gif", true, {}},
    };
    for (const Case &c : cases) {
        tWalkOptions o;
        o.Filter = tNameFilter(QString::fromUtf8(c.filter));
        o.IncludeHidden = c.hidden;
        QList<QByteArray> files, unreadable;
        ASSERT_TRUE(WalkFolder(t.root, o, files, unreadable)) << c.filter;
        EXPECT_EQ(Relative(files, t.root), c.want) << "filter '" << c.filter << "' hidden " << c.hidden;
        EXPECT_EQ(files.size(), c.want.size()) << "a file found twice";
        EXPECT_TRUE(unreadable.isEmpty());
    }
}

TEST(FolderWalk, NameFilterTable)
{
    struct Case {
        const char *filter, *name;
        bool match;
    };
    const Case cases[] = {
        {"", "anything", true},
        {"*", ".profile", true},
        {"*.jpg", "photo.jpg", true},
        {"*.jpg", "photo.jpeg", false},
        {"*.jpg", "photo.jpg.txt", false},
        {"*.jpg", "PHOTO.JPG", true},
        {"*.JPG", "photo.jpg", true},
        {"img_??.*", "IMG_01.png", true},
        {"img_??.*", "IMG_1.png", false},
        {"*a*b*c", "xxaxxbxxc", true},
        {"*a*b*c", "xxaxxbxxcx", false},
        {"report", "Report", true},
        {"report", "report.txt", false},
        {"*.\xD0\x96", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.\xD0\xB6", true}, // *.Ж matches файл.ж
        {"*.txt", "\xFF.TXT", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tNameFilter(QString::fromUtf8(c.filter)).matches(QByteArray(c.name)), c.match)
            << "'" << c.filter << "' ~ '" << c.name << "'";
}

TEST(FolderWalk, GatherTakesFilesAsGivenWalksFoldersAndReportsTheRest)
{
    Tree t;
    const QByteArray missing = t.dir.native() + "/gone.jpg";
    const QByteArray pipe = t.root + "/pipe.jpg";
    const QByteArray text = t.root + "/notes.txt";
    const QByteArray linkToFolder = t.root + "/elsewhere";
    tWalkOptions o;
    o.Filter = tNameFilter(QStringLiteral("*.jpg"));
    o.IncludeHidden = false;
    // A file given by name is taken even where the filter would not take
    // it; a link given by name is the folder it names.
    const tGathered g = GatherFiles({text, missing, linkToFolder, t.root + "/sub", pipe}, o);
    EXPECT_FALSE(g.Cancelled);
    EXPECT_EQ(g.Files, (QList<QByteArray>{text, linkToFolder + "/e.jpg", t.root + "/sub/deeper/b.jpg"}));
    EXPECT_EQ(g.NotFound, (QList<QByteArray>{missing, pipe}));
}

TEST(FolderWalk, CancelStopsTheWalkAndProgressCountsWhatWasFound)
{
    tTempDir dir;
    for (int d = 0; d < 20; ++d)
        for (int f = 0; f < 3; ++f)
            dir.write("many/d" + QByteArray::number(d) + "/f" + QByteArray::number(f), "");
    int calls = 0;
    qsizetype lastFiles = -1, lastFolders = -1;
    const tGathered all = GatherFiles({dir.native() + "/many"}, {}, [&](const tWalkProgress &p) {
        ++calls;
        EXPECT_GE(p.Files, lastFiles);
        EXPECT_GT(p.Folders, lastFolders);
        lastFiles = p.Files;
        lastFolders = p.Folders;
        EXPECT_TRUE(p.Folder.startsWith(dir.native() + "/many"));
        return true;
    });
    EXPECT_EQ(all.Files.size(), 60);
    EXPECT_EQ(calls, 21) << "once for every folder read";

    calls = 0;
    const tGathered cut = GatherFiles({dir.native() + "/many", dir.write("after.txt", "")}, {},
                                      [&](const tWalkProgress &) { return ++calls < 5; });
    EXPECT_TRUE(cut.Cancelled);
    EXPECT_EQ(calls, 5);
    EXPECT_LT(cut.Files.size(), 60);
    EXPECT_FALSE(cut.Files.contains(dir.native() + "/after.txt")) << "nothing after the cancel";
}

TEST(FolderWalk, UnreadableFoldersAreReported)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    tTempDir dir;
    dir.write("t/ok.txt", "");
    const QByteArray locked = dir.mkdir("t/locked");
    dir.write("t/locked/secret.txt", "");
    ::chmod(locked.constData(), 0);
    const tGathered g = GatherFiles({dir.native() + "/t"}, {});
    ::chmod(locked.constData(), 0755);
    EXPECT_EQ(g.Files, QList<QByteArray>{dir.native() + "/t/ok.txt"});
    EXPECT_EQ(g.NotFound, QList<QByteArray>{locked});
}

} // namespace
