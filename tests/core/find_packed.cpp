// The find over the packed texts of the list answers exactly as the find
// over the rows themselves, for both modes, directions and continuations.
#include "core/collect/ListFind.h"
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

TEST(PackedFind, SameAnswersAsTheRowWalk)
{
    const std::vector<FileRow> rows{Row("a.txt", "/home/x/"), Row("B.TXT", "/srv/a b/"), Row("Отчёт.doc", "/д/"),
                                    Row("readme", "/windows/"), Row("", "/empty/"), Row("z", "/x\ty/")};
    tFindText packed;
    packed.assign(rows);
    const char *texts[] = {"a", "A", "t\t/", "ОТЧ", "отч", "/", "windows", " b", "zzz", "\t", "y/"};
    for (int mode : {0, 1})
        for (bool down : {true, false})
            for (bool matchCase : {false, true})
                for (const char *t : texts) {
                    tListFinder a, b;
                    a.StartFind(mode);
                    b.StartFind(mode);
                    for (int step = 0; step < 4; ++step) {
                        const QString text = QString::fromUtf8(t);
                        const int ra = a.FindNext(rows, text, down, matchCase);
                        const int rb = b.FindNext(packed, text, down, matchCase);
                        ASSERT_EQ(ra, rb) << t << " mode " << mode << " down " << down << " case " << matchCase;
                        ASSERT_EQ(a.FindNextIndex, b.FindNextIndex);
                        a.ContinueFind();
                        b.ContinueFind();
                    }
                }
}
} // namespace
