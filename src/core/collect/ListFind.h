#pragma once
// Find in the file list: the state the find commands share and the walk over
// the rows. The window owns one tListFinder; the dialog, the messages and the
// selection stay with the window.
#include "core/collect/FileRow.h"

class tRowStore;
#include <QString>
#include <functional>
#include <vector>

// True when the text holds nothing but blanks and control characters (code
// units up to U+0020 and U+007F..U+009F). Such a text is refused before any
// search; any other text is searched exactly as typed, blanks included.
bool IsBlankFindText(const QString &text);

// The Tag of the two find commands.
enum tFindTag : int { ftNames = 0, ftNamesAndFolders = 1 };

class tListFinder {
public:
    int FindMode = 0;          // 0 names only, 1 names and folders
    bool FindContinue = false; // continue after the last found row (Search Again)
    bool FindUpward = false;   // the last search ran upwards
    int FindFrom = 0;          // first row index to examine
    int FindTo = -1;           // last row index to examine
    int FindNextIndex = 0;     // the row after the last found one, in its direction

    // A find command (Tag 0 names, 1 names and folders) opened the dialog:
    // the next search starts from the first row in its direction.
    void StartFind(int tag);
    // Search Again: the next search continues after the last found row.
    void ContinueFind() { FindContinue = true; }
    // The user chose to search again from the top (bottom): start over.
    void RestartFind() { FindContinue = false; }

    // Direction and full range for a list of rowCount rows.
    void SetFindRange(int rowCount, bool down);

    // The examined text of the row (the caption; for FindMode 1 the caption,
    // a TAB and the folder) holds the text as a contiguous substring. With
    // matchCase off only a-z and A-Z are taken as equal; other letters,
    // Cyrillic included, must match exactly. Written as plainly as it says;
    // the walk over the list gives the same answers faster.
    bool RowMatches(const FileRow &row, const QString &text, bool matchCase) const;

    // One search: sets the range, continues from FindNextIndex when
    // FindContinue is set, walks the rows in the direction and returns the
    // first matching index, or -1 when none matched (the range may be empty).
    // On a match FindNextIndex becomes the next index in the direction.
    // A start that lies outside the list (rows were removed since the last
    // find) is pulled back to the nearest existing row. The caller refuses a
    // blank text first (IsBlankFindText).
    int FindNext(const tRowStore &rows, const QString &text, bool down, bool matchCase);
    int FindNext(const std::vector<FileRow> &rows, const QString &text, bool down, bool matchCase);

    // Where the question after a failed search offers to start again: "TOP"
    // searching down, "BOTTOM" searching up, in the main window's language.
    QString FindRestartWord() const;

    // One Find Next as the window runs it: searches, and while nothing
    // matched asks the question (the not-found text with the restart word)
    // and starts over from the top (bottom) as long as the answer is yes.
    // Returns the found row, or -1 when the user gave up.
    int FindOrAskAgain(const tRowStore &rows, const QString &text, bool down, bool matchCase,
                       const std::function<bool(const QString &question)> &askAgain);

private:
    // The walk both searches share: range, continuation, direction. A
    // template, so that the test of each row is made in line.
    template <class Matches>
    int Walk(int count, bool down, const Matches &matches);
};
