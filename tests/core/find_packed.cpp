// The find over the list's compact rows answers exactly as the plain
// definition (RowMatches on each row in turn), for both modes, directions
// and continuations: names and folders read from the shared text, folders
// examined once per search, matches across the TAB.
#include "core/collect/ListFind.h"
#include "core/collect/RowStore.h"
#include "core/texts/LangTexts.h"

#include <gtest/gtest.h>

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
    for (const FileRow &r : rows)
        store.append(r);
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
} // namespace
