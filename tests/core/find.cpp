#include "core/collect/ListFind.h"
#include "core/collect/RowStore.h"
#include "core/texts/LangTexts.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

FileRow Row(const QString &name, const QString &folder = QStringLiteral("/home/u/"))
{
    FileRow r;
    r.Caption = name;
    r.SubItems[siFolder] = folder;
    return r;
}

TEST(ListFind, FindNextSelectsFirstRowAgainAndContinuationWalksOn)
{
    const std::vector<FileRow> rows = {Row("a.txt"), Row("b.txt"), Row("a.doc")};
    tListFinder f;
    f.StartFind(0);
    // Find Next in the dialog starts from the first row every time.
    for (int press = 0; press < 3; ++press) {
        EXPECT_EQ(f.FindNext(rows, "a", true, false), 0);
        EXPECT_EQ(f.FindNextIndex, 1);
    }
    f.ContinueFind();
    EXPECT_EQ(f.FindNext(rows, "a", true, false), 2); // b.txt holds no "a"
    EXPECT_EQ(f.FindNextIndex, 3);
    EXPECT_EQ(f.FindNext(rows, "a", true, false), -1);
    EXPECT_EQ(f.FindNextIndex, 3);
    LangIndex = 0;
    EXPECT_EQ(f.FindRestartWord(), "TOP");
    // Yes to the question: start over from the top.
    f.RestartFind();
    EXPECT_EQ(f.FindNext(rows, "a", true, false), 0);
}

TEST(ListFind, SearchingUpWalksBackwardsAndNamesTheBottom)
{
    const std::vector<FileRow> rows = {Row("a.txt"), Row("b.txt"), Row("a.doc")};
    tListFinder f;
    f.StartFind(0);
    EXPECT_EQ(f.FindNext(rows, "A", false, false), 2);
    EXPECT_EQ(f.FindNextIndex, 1);
    f.ContinueFind();
    EXPECT_EQ(f.FindNext(rows, "A", false, false), 0);
    EXPECT_EQ(f.FindNextIndex, -1);
    EXPECT_EQ(f.FindNext(rows, "A", false, false), -1); // empty range before the first row
    LangIndex = 0;
    EXPECT_EQ(f.FindRestartWord(), "BOTTOM");
    LangIndex = 1;
    EXPECT_EQ(f.FindRestartWord(), QString::fromUtf8("КОНЦА"));
    LangIndex = 0;
}

TEST(ListFind, RowMatchesFoldsOnlyLatinLetters)
{
    struct Case { const char *name; const char *text; bool matchCase; int mode; bool want; };
    const Case cases[] = {
        {"readme.txt", "README", false, 0, true},
        {"readme.txt", "README", true, 0, false},
        {"README.txt", "readme", false, 0, true},
        {"Отчёт.txt", "отчёт", false, 0, false}, // Cyrillic keeps its case
        {"Отчёт.txt", "Отчёт", true, 0, true},
        {"отчёт.txt", "отчёт", false, 0, true},
        {"my notes.txt", "notes ", false, 0, false}, // a trailing blank must match too
        {"my notes .txt", "notes ", false, 0, true},
        {"a.txt", ".TXT", false, 0, true},
        {"a_b", "A_B", false, 0, true},
        {"a@b", "A`B", false, 0, false},  // '@' and '`' differ only in the case bit: not letters
        {"xyz", "xyzz", false, 0, false}, // longer than the name
        {"notes.txt", "tes.txtx", false, 0, false},
        {"abcabcabd", "ABCABD", false, 0, true}, // candidate after a failed partial match
        {"Long name with the word Fish near the end.txt", "fish", false, 0, true},
    };
    for (const Case &c : cases) {
        tListFinder f;
        f.FindMode = c.mode;
        EXPECT_EQ(f.RowMatches(Row(QString::fromUtf8(c.name)), QString::fromUtf8(c.text), c.matchCase), c.want)
            << c.name << " / " << c.text << " matchCase " << c.matchCase;
    }
}

TEST(ListFind, ModeOneFindsTextInTheFolderAndAcrossTheTab)
{
    const FileRow row = Row("report.doc", "/srv/Windows/share/");
    struct Case { const char *text; int mode; bool want; };
    const Case cases[] = {
        {"/windows/", 1, true},
        {"/windows/", 0, false},
        {"report.doc\t/srv", 1, true},  // runs across the TAB
        {"report.doc\t/srv", 0, false},
        {"doc\t/SRV/win", 1, true},
        {"report\t/srv", 1, false},    // TAB only between the whole name and the folder
        {"doc\t", 1, true},
        {"\t/", 1, true},
        {"doc\t/srv/Windows/share/x", 1, false}, // runs past the end of the folder
    };
    for (const Case &c : cases) {
        tListFinder f;
        f.FindMode = c.mode;
        EXPECT_EQ(f.RowMatches(row, c.text, false), c.want) << c.text << " mode " << c.mode;
    }
    // A name that holds a TAB itself.
    tListFinder f;
    f.FindMode = 0;
    EXPECT_TRUE(f.RowMatches(Row("odd\tname"), "D\tN", false));
}

TEST(ListFind, StartFindTakesTheModeFromTheTagAndResets)
{
    const std::vector<FileRow> rows = {Row("a", "/x/windows/"), Row("windows.ini", "/etc/")};
    tListFinder f;
    f.StartFind(0x101); // low byte of the tag: names and folders
    EXPECT_EQ(f.FindMode, 1);
    EXPECT_EQ(f.FindNext(rows, "windows", true, false), 0);
    f.StartFind(0);
    EXPECT_EQ(f.FindNext(rows, "windows", true, false), 1);
    f.ContinueFind();
    EXPECT_EQ(f.FindNext(rows, "windows", true, false), -1);
    f.StartFind(0);
    EXPECT_FALSE(f.FindContinue);
    EXPECT_EQ(f.FindNextIndex, 0);
}

TEST(ListFind, ContinuationOnAnEmptyListFindsNothingAtOnce)
{
    const std::vector<FileRow> none;
    for (bool down : {true, false}) {
        tListFinder f;
        f.StartFind(1);
        f.ContinueFind();
        EXPECT_EQ(f.FindNext(none, "a", down, false), -1) << down;
        EXPECT_EQ(f.FindNext(none, "a", down, true), -1) << down;
    }
}

TEST(ListFind, StartOutsideTheListAfterRowsWereRemovedExaminesOnlyExistingRows)
{
    std::vector<FileRow> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(Row(QStringLiteral("file%1.txt").arg(i)));
    tListFinder f;
    f.StartFind(0);
    EXPECT_EQ(f.FindNext(rows, "file9", false, false), 9); // FindNextIndex 8
    f.ContinueFind();
    rows.resize(3); // rows removed; FindNextIndex stays 8
    EXPECT_EQ(f.FindNext(rows, "file", false, false), 2);
    EXPECT_EQ(f.FindNextIndex, 1);
    EXPECT_EQ(f.FindNext(rows, "file", false, false), 1);

    // Up to row 0, then the direction turned down: the start -1 becomes row 0.
    f.StartFind(0);
    EXPECT_EQ(f.FindNext(rows, "file0", false, false), 0);
    f.ContinueFind();
    EXPECT_EQ(f.FindNext(rows, "file", true, false), 0);
    EXPECT_EQ(f.FindNextIndex, 1);

    // Searching down from beyond the end: an empty range.
    f.FindNextIndex = 8;
    EXPECT_EQ(f.FindNext(rows, "file", true, false), -1);
}

TEST(ListFind, NotFoundAsksToStartOverUntilTheAnswerIsNo)
{
    std::vector<FileRow> rows{Row("alpha", "/x/"), Row("beta", "/x/"), Row("gamma", "/x/")};
    tRowStore packed;
    packed.append(rows);
    tListFinder f;
    f.StartFind(ftNames);
    EXPECT_EQ(f.FindNext(packed, QStringLiteral("gamma"), true, false), 2);
    f.ContinueFind();

    // Past the last match: asked once with the text and "TOP", then found again from the top.
    QStringList asked;
    EXPECT_EQ(f.FindOrAskAgain(packed, QStringLiteral("gamma"), true, false,
                               [&](const QString &q) { asked << q; return true; }),
              2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("gamma")) && asked[0].contains(f.FindRestartWord())) << asked[0].toStdString();

    // Absent text: asked again after every pass until the answer is no.
    int questions = 0;
    EXPECT_EQ(f.FindOrAskAgain(packed, QStringLiteral("delta"), true, false, [&](const QString &) { return ++questions < 3; }),
              -1);
    EXPECT_EQ(questions, 3);
}

TEST(ListFind, BlankTextIsOnlyBlanksAndControlCharacters)
{
    struct Case { QString text; bool blank; };
    const Case cases[] = {
        {"", true}, {"   ", true}, {"\t\r\n", true}, {QString(QChar(0x7F)) + QChar(0x85), true},
        {"a", false}, {" a ", false}, {"a ", false}, {QString::fromUtf8("ё"), false},
        {QString(QChar(0xA0)), false}, // a no-break space is something to look for
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsBlankFindText(c.text), c.blank) << c.text.toStdString();
}

} // namespace
