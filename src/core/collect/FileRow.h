#pragma once
// One row of the file list and the way a row is made from a chosen path.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// Index of the extra fields in FileRow::SubItems.
enum SubItem : int {
    siFolder = 0, // folder of the file, ending with '/'
    siOrder = 1,  // order key: rows listed before this one, upper-case hex, >= 4 digits
    siTime = 2,   // last-write time, local DOS date-time, 8 upper-case hex digits (FFFFFFFF unknown)
    siExt = 3,    // text after the last dot of the name, without the dot
};

struct FileRow {
    QString Caption;                 // file name with extension, no folder
    std::array<QString, 4> SubItems; // see SubItem
    int ImageIndex = -1;             // index into the program's icon list (by MIME type)
    int StateIndex = -1;             // duplicate mark: DuplicateMark or -1
    std::uint64_t Data = 0;          // size on disk in bytes, full 64 bits; 0 when unknown
    // Exact bytes of the full path when they differ from the UTF-8 of
    // folder + name (a name that is not valid UTF-8); empty otherwise.
    QByteArray RawPath;
    int SortSlot = 0;                // scratch: position before a sort, so views can follow rows

    QString fullPath() const { return SubItems[siFolder] + Caption; }
    // The path to hand to the file system, byte for byte as it was chosen.
    QByteArray nativePath() const { return RawPath.isEmpty() ? fullPath().toUtf8() : RawPath; }
};

inline constexpr int DuplicateMark = 10; // image 10 of the menu image list
