// The find over the list's compact rows answers exactly as the plain
// definition (RowMatches on each row in turn), for both modes, directions
// and continuations: names and folders read from the shared text, folders
// examined once per search, matches across the TAB.
#include "core/collect/ListFind.h"
#include "core/collect/RowStore.h"
#include "core/texts/LangTexts.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

namespace {
FileRow Row(const char *name, const char *folder)
{
    FileRow r;
    r.Caption = QString::fromUtf8(name);
    r.SubItems[siFolder] = QString::fromUtf8(folder);
    return r;
}

// The plain walk: RowMatches on every row of the range, as the window's
// search is defined.
int PlainFindNext(tListFinder &f, const std::vector<FileRow> &rows, const QString &text, bool down, bool matchCase)
{
    f.SetFindRange(int(rows.size()), down);
    int from = f.FindContinue ? f.FindNextIndex : f.FindFrom;
    if (down) {
        for (int i = std::max(from, 0); i <= f.FindTo; ++i)
            if (f.RowMatches(rows[size_t(i)], text, matchCase)) {
                f.FindNextIndex = i + 1;
                return i;
            }
    } else {
        for (int i = std::min(from, int(rows.size()) - 1); i >= std::max(f.FindTo, 0); --i)
            if (f.RowMatches(rows[size_t(i)], text, matchCase)) {
                f.FindNextIndex = i - 1;
                return i;
            }
    }
    return -1;
}

TEST(StoreFind, SameAnswersAsThePlainWalk)
{
    // Folders repeat (the search remembers each folder's answer), one
    // repeats under another row's name, one holds a TAB.
    const std::vector<FileRow> rows{Row("a.txt", "/home/x/"),  Row("B.TXT", "/srv/a b/"), Row("Отчёт.doc", "/д/"),
                                    Row("readme", "/windows/"), Row("", "/empty/"),       Row("z", "/x\ty/"),
                                    Row("win.ini", "/home/x/"), Row("c", "/windows/"),   Row("d", "/srv/a b/")};
    tRowStore store;
    store.append(rows);
    const char *texts[] = {"a", "A", "t\t/", "ОТЧ", "отч", "/", "windows", " b", "zzz", "\t", "y/", "HOME/X", "i\t/w"};
    for (int mode : {0, 1})
        for (bool down : {true, false})
            for (bool matchCase : {false, true})
                for (const char *t : texts) {
                    tListFinder a, b;
                    a.StartFind(mode);
                    b.StartFind(mode);
                    for (int step = 0; step < 5; ++step) {
                        const QString text = QString::fromUtf8(t);
                        const int ra = PlainFindNext(a, rows, text, down, matchCase);
                        const int rb = b.FindNext(store, text, down, matchCase);
                        ASSERT_EQ(ra, rb) << t << " mode " << mode << " down " << down << " case " << matchCase << " step " << step;
                        ASSERT_EQ(a.FindNextIndex, b.FindNextIndex);
                        a.ContinueFind();
                        b.ContinueFind();
                    }
                }
}

// A long list whose names lie in the text in three ways: as listed, in
// another order than listed (rows moved, text left behind), and packed anew
// in list order; over a chunk boundary of the text, one name ending right at
// it. The search looks at runs of names lying back to back: it must neither
// miss a name nor find the text across the end of one name into the next.
TEST(StoreFind, LongListsInEveryLayoutAnswerAsThePlainWalk)
{
    QRandomGenerator gen(5);
    const QStringList words = {"alpha", "Beta", "gamma", "q7", "Отчёт", "e", "x", "delta_", "SCAN"};
    const QStringList folders = {"/home/u/", "/srv/q/", "/x/Q7 docs/", QString::fromUtf8("/д/е/")};
    tRowStore listed;
    for (const QString &f : folders)
        listed.internFolder(f.toUtf8());
    bool boundaryMet = false;
    for (int i = 0; i < 3000; ++i) {
        QString name;
        for (int w = 1 + gen.bounded(3); w > 0; --w)
            name += words[gen.bounded(int(words.size()))];
        // Every tenth name long, so that the text spans more than one chunk.
        if (i % 10 == 0)
            name += QString(3600, u'n') + QString::number(i);
        name += ".txt";
        const quint64 room = tTextStore::ChunkUnits - listed.text()->size() % tTextStore::ChunkUnits;
        if (!boundaryMet && room < 4000) {
            // One name fills the chunk; the next starts the next chunk.
            listed.append(Row("", "/home/u/"));
            listed.append(Row(QString(qsizetype(room), u'b').toUtf8().constData(), "/home/u/"));
            name = "Kz9 first in its chunk";
            boundaryMet = true;
        }
        FileRow r = Row("", "");
        r.Caption = name;
        r.SubItems[siFolder] = folders[gen.bounded(int(folders.size()))];
        listed.append(r);
    }
    ASSERT_TRUE(boundaryMet);
    const auto kz9 = std::find_if(listed.records().begin(), listed.records().end(),
                                  [&](const tRowRecord &r) { return listed.nameOf(r).startsWith(u"Kz9"); });
    ASSERT_EQ(kz9->NameAt % tTextStore::ChunkUnits, 0u);
    ASSERT_EQ((kz9 - 1)->NameAt + (kz9 - 1)->NameLen, kz9->NameAt);
    ASSERT_GT(listed.text()->size(), quint64(tTextStore::ChunkUnits));
    std::vector<tRowRecord> moved(listed.records());
    for (size_t i = moved.size() - 1; i > 0; --i)
        std::swap(moved[i], moved[size_t(gen.bounded(int(i + 1)))]);
    const tRowStore shuffled = listed.derive(std::vector<tRowRecord>(moved), tRowStore::tPack::Never);
    const tRowStore packed = listed.derive(std::move(moved), tRowStore::tPack::Always);

    // Texts in one name, across two names that lie back to back ("txtal"),
    // in folders only, absent, and one whose first unit is everywhere.
    const char *texts[] = {"q7", "Q7", "txtal", "t.txt", "отчёт", "Отчёт", "n1234.txt", "/srv/q", "q7 d", "zz#", "ee",
                           "kz9", "bbK"};
    for (const tRowStore *store : {static_cast<const tRowStore *>(&listed), &shuffled, &packed}) {
        std::vector<FileRow> plain;
        for (qsizetype i = 0; i < store->size(); ++i)
            plain.push_back(store->row(i));
        for (int mode : {0, 1})
            for (bool down : {true, false})
                for (bool matchCase : {false, true})
                    for (const char *t : texts) {
                        const QString text = QString::fromUtf8(t);
                        tListFinder a, b;
                        a.StartFind(mode);
                        b.StartFind(mode);
                        for (int step = 0; step < 4; ++step) {
                            const int ra = PlainFindNext(a, plain, text, down, matchCase);
                            ASSERT_EQ(b.FindNext(*store, text, down, matchCase), ra)
                                << t << " mode " << mode << " down " << down << " case " << matchCase << " step " << step;
                            ASSERT_EQ(a.FindNextIndex, b.FindNextIndex);
                            a.ContinueFind();
                            b.ContinueFind();
                        }
                    }
    }
}
} // namespace
