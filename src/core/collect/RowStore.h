#pragma once
// The rows of the file list, kept compactly: one small record per row (the
// keys as numbers, the extension as a position in the name), the names and
// folders as UTF-16 text side by side in chunks, each folder's text once.
// A FileRow with its texts is made only when asked for.
#include "core/collect/FileRow.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

// Text of names and folders in chunks of fixed size that never move once
// allocated, so that a worker may read the text of rows already listed while
// more is written behind it (by one writer at a time). A text never crosses
// a chunk boundary.
class tTextStore {
public:
    static constexpr int ChunkBits = 20;
    static constexpr quint32 ChunkUnits = 1u << ChunkBits; // 2 MiB of text
    static constexpr int MaxChunks = 4096;                 // positions are 32 bits

    tTextStore();
    ~tTextStore();
    tTextStore(const tTextStore &) = delete;
    tTextStore &operator=(const tTextStore &) = delete;

    // Room for n units in one chunk; returns where they start.
    quint32 reserve(quint32 n);
    quint32 append(const char16_t *p, quint32 n);
    char16_t *data(quint32 at) { return m_chunks[at >> ChunkBits] + (at & (ChunkUnits - 1)); }
    const char16_t *data(quint32 at) const { return m_chunks[at >> ChunkBits] + (at & (ChunkUnits - 1)); }
    QStringView view(quint32 at, quint32 n) const { return QStringView(data(at), qsizetype(n)); }
    // Units written so far (the writer's end; gaps at chunk ends included).
    quint64 size() const { return m_end; }

    // Bytes that are not valid UTF-8 (a name or folder kept byte for byte),
    // stored right behind its text: one unit with the count, then two bytes
    // a unit. Returns the units written.
    quint32 appendBytesAfter(quint32 textAt, quint32 textLen, const QByteArray &bytes);
    QByteArray bytesAfter(quint32 textAt, quint32 textLen) const;
    static quint32 UnitsForBytes(qsizetype bytes) { return 1 + quint32((bytes + 1) / 2); }
    // The units such bytes take behind the text at `at`.
    static quint32 bytesUnitsAt(const tTextStore &t, quint32 at, quint32 len) { return UnitsForBytes(t.data(at)[len]); }

private:
    std::unique_ptr<char16_t *[]> m_chunks; // MaxChunks slots
    quint64 m_end = 0;
};

enum tRowFlags : quint8 {
    rfRawName = 1, // the name's own bytes follow it (not valid UTF-8)
    rfSepName = 2, // the name holds the key separator (code 1)
};

struct tRowRecord {
    quint64 Size = 0;      // size on disk
    quint32 NameAt = 0;    // the name's place in the text store
    quint32 Folder = 0;    // index in the folder table
    quint32 Order = 0;     // rows listed before this one when it was added
    quint32 Time = 0xFFFFFFFFu; // local DOS date-time, FFFFFFFF unknown
    quint32 NameHash = 0;  // hash of the case-folded name (duplicate groups)
    quint16 NameLen = 0;   // in UTF-16 units
    quint16 ExtAt = 0;     // where the extension starts in the name; NameLen when none
    quint16 Icon = 0xFFFF; // index in the icon list, FFFF none
    quint8 Mark = 0;       // 1: an earlier row has the same name
    quint8 Flags = 0;      // tRowFlags
};
static_assert(sizeof(tRowRecord) == 40);

struct tFolderEntry {
    quint32 At = 0;    // the text (ending with '/') in the text store
    quint32 Len = 0;
    quint32 Hash = 0;  // of the native bytes
    quint8 Raw = 0;    // the native bytes follow the text (not valid UTF-8)
    quint8 Sep = 0;    // the text holds the key separator
};

// Hash of a name as the duplicate marks compare names: case-folded code
// point by code point (Latin and Cyrillic alike), and the comparison itself.
quint32 FoldedNameHash(QStringView name);
bool FoldedNamesEqual(QStringView a, QStringView b);
quint32 NativeHash(const char *p, qsizetype n);

class tRowStore {
public:
    tRowStore();

    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const tRowRecord &rec(qsizetype i) const { return m_rows[size_t(i)]; }
    const std::vector<tRowRecord> &records() const { return m_rows; }

    QStringView name(qsizetype i) const { return nameOf(rec(i)); }
    QStringView nameOf(const tRowRecord &r) const { return m_text->view(r.NameAt, r.NameLen); }
    QStringView extensionOf(const tRowRecord &r) const { return nameOf(r).mid(r.ExtAt); }
    QStringView folderText(quint32 folder) const;
    QStringView folderOf(const tRowRecord &r) const { return folderText(r.Folder); }
    QByteArray folderNative(quint32 folder) const;
    QByteArray nameNative(const tRowRecord &r) const;
    QByteArray nativePath(qsizetype i) const;
    QString fullPath(qsizetype i) const;
    FileRow row(qsizetype i) const;

    quint32 folderCount() const { return quint32(m_folders.size()); }
    const tFolderEntry &folder(quint32 id) const { return m_folders[id]; }
    // The folder with these native bytes, added when new; text is its
    // display (folder + '/'), native the exact bytes.
    quint32 internFolder(const QByteArray &native);
    // Only looks: the id, or -1.
    qint64 findFolder(const char *native, qsizetype n, quint32 hash) const;
    quint32 addFolder(QStringView text, const QByteArray &native, quint32 hash);

    // A row made from its values; the keys given as texts are read back as
    // numbers (order and time as hexadecimal).
    void append(const FileRow &row);
    // Rows of the plain form, in their order (tests, the rows-alone benchmark
    // and the plain-row entry points).
    void append(const std::vector<FileRow> &rows);
    // A record whose name (and raw bytes) is already in the text store.
    void appendRecord(const tRowRecord &r) { m_rows.push_back(r); m_totalSize += r.Size; m_liveUnits += liveUnitsOf(r); }
    void reserve(qsizetype n) { m_rows.reserve(size_t(n)); }
    void clear();

    quint64 totalSize() const { return m_totalSize; }
    // The row's duplicate mark in the form the list shows it.
    static int StateIndexOf(const tRowRecord &r) { return r.Mark ? DuplicateMark : -1; }

    // Writes a name (and its raw bytes when given) into the text store.
    void writeName(tRowRecord &r, QStringView name, const QByteArray &raw);

    std::shared_ptr<tTextStore> &text() { return m_text; }
    const std::shared_ptr<tTextStore> &text() const { return m_text; }

    // A store with the same folders and text whose rows are the given ones
    // (another order, fewer or more rows). With WhenWasteful the text is
    // packed anew in list order when most of it belongs to rows no longer
    // listed; Never keeps it shared (rows are still to come whose text is
    // already written behind the listed rows' text).
    enum class tPack { Never, WhenWasteful, Always };
    tRowStore derive(std::vector<tRowRecord> &&rows, tPack pack = tPack::WhenWasteful) const;
    // Direct access for the list's own jobs, which rebuild the rows.
    std::vector<tRowRecord> &mutableRecords() { return m_rows; }
    void recount();

    // A folder whose text (and raw bytes) a load already wrote into the text store.
    void addFolderEntry(const tFolderEntry &e);

private:
    quint64 liveUnitsOf(const tRowRecord &r) const;
    void indexFolder(quint32 id);
    void rebuildFolderIndex();

    std::vector<tRowRecord> m_rows;
    std::shared_ptr<tTextStore> m_text;
    std::vector<tFolderEntry> m_folders;
    std::vector<quint32> m_folderIndex; // open addressing: folder id + 1, 0 empty
    quint64 m_totalSize = 0;
    quint64 m_liveUnits = 0; // text units the listed rows and folders use
};

// The extension's start in a name: after its last dot, or the name's length.
quint16 ExtensionStart(QStringView name);
