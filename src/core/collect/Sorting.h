#pragma once
// Orders of the file list. Every order is one text key per row, compared code
// unit by code unit with only the Latin letters a-z folded to A-Z.
#include "core/collect/FileRow.h"
#include <QString>
#include <cstdint>
#include <QStringView>
#include <vector>

// SortKind values. Any value outside 0..4 sorts by size; -1 is the size order
// the window starts with.
enum : int {
    skByName = 0,
    skByPath = 1,
    skByTime = 2,
    skUnsorted = 3, // the order in which the rows were added
    skByExt = 4,
    skBySize = -1,
};

// Separator inside keys. It sorts below every printable character, so a name
// that is a prefix of another name goes first ("ab" before "ab c"), and in the
// folder order /a goes before "/a b", which goes before /a/sub.
inline constexpr char16_t SortKeySep = 1;

// The key of a row for an order:
//   0  name SEP folder SEP
//   1  folder without its trailing '/' SEP name SEP
//   2  time key SEP name SEP folder SEP
//   3  order key SEP name SEP folder SEP
//   4  extension SEP name SEP folder SEP
//   other  size on disk as 16 upper-case hex digits (full 64 bits) SEP name SEP
// The size key holds no folder: equal size and name compare equal whatever
// the folders. It carries all 64 bits so that files of 4 GiB and more sort by
// their real size.
QString SortKey(const FileRow &row, int SortKind);

// Negative when a goes first, 0 when equal, positive otherwise. Code units are
// compared over the shorter length with a-z folded to A-Z; every other code
// unit (Cyrillic included) compares by its code, so "Б..." goes before
// "б...". The first difference decides; if one key is a prefix of the other,
// the shorter goes first.
int CompareSortKeys(QStringView a, QStringView b);

// The comparison of two rows in an order: CompareSortKeys of their keys.
int ListViewSortProc(const FileRow &row1, const FileRow &row2, int SortKind);

// Sorts the rows ascending in an order. Rows whose keys compare equal keep
// their relative order: the result is the same as a stable sort comparing
// with ListViewSortProc at every step.
void SortFileRows(std::vector<FileRow> &rows, int SortKind);

class tRowStore;
// The list's rows in an order: for each new position, the row's present
// index. The same order as SortFileRows gives, made without building the
// text keys: each order's key is read as units straight from the row (the
// numbers as fixed-width units, each folder by its rank among the folders),
// and the rows are put in order a few units at a time, only rows that still
// tie being looked at further.
std::vector<std::uint32_t> SortedOrder(const tRowStore &rows, int SortKind);

// Pieces of the name order for a load that sorts its rows while it is still
// looking at files: the name order compares "name SEP" (a-z folded) first
// and the folder only between equal names.
struct tNameKey {
    const char16_t *Name;
    std::uint32_t Len;
};
// The names in that order, equal names in their given order.
std::vector<std::uint32_t> SortedNames(const std::vector<tNameKey> &names);
// Negative, 0 or positive as a's "name SEP" goes before, equals or goes after b's.
int CompareNameKeys(const tNameKey &a, const tNameKey &b);
// Each folder's place among the folders in the name order (folders whose
// texts fold equal share it). False when a name or folder of the rows holds
// SEP itself: the pieces do not add up to the order then.
bool NameOrderFolderRanks(const tRowStore &rows, std::vector<std::uint32_t> &ranks);

// The Tag of the Sorting submenu's items.
enum tSortTag : int { stByName = 1, stByPath, stByExtension, stByTime, stBySize, stUnsorted };
// A Sorting item's tag to a SortKind; any other tag keeps current.
int SortKindFromMenuTag(int tag, int current);

// Caption of list column 0 (name) or 1 (path): an upward arrow and a blank
// ("\u2191 ") before the text when SortKind is the column's own order, three
// blanks otherwise. The arrow stands for the character 0x18 that the classic
// header fonts drew as an up arrow; it marks the ascending order in use.
QString SortColumnCaption(int column, int SortKind, const QString &text);
