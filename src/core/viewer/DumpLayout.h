#pragma once
// The dump viewer's arithmetic from file offsets to lines and columns, and
// the 8-bit code page its characters are shown and searched in. No widgets.
//
// Hexadecimal mode: 16 bytes a line, shown as the offset of the line's first
// byte, the bytes as two-digit hexadecimal numbers, and the same bytes as
// characters. Binary mode: 80 bytes a line shown as characters only, whatever
// line breaks the file holds. Offsets are 64-bit throughout.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Modes of the viewer control (the numbers are the ones the window's menu
// items carry in their Tag).
enum tViewMode : int { vbmodeBinary = 0, vbmodeHex = 1, vbmodeUnicode = 2 };

// One 8-bit code page as three 256-entry tables, built once through iconv.
struct tCodePage {
    int Number = 1252;
    char16_t ToUnicode[256]; // 0 where the code page has no character
    uchar Lower[256];        // the byte of the lower-case letter, or the byte itself

    // The character a byte is shown as: control bytes, bytes without a
    // character and combining marks (which would merge with the cell before
    // them) show as a dot.
    QChar display(uchar b) const;
    // The text in this code page; false in *ok when a character has no byte.
    QByteArray encode(const QString &text, bool *ok = nullptr) const;
    // The bytes as text (control bytes kept, bytes without a character as '?').
    QString decode(const QByteArray &bytes) const;
};

// The table of code page 1251, 1252 or 1255 (any other number gives 1252).
const tCodePage &CodePage(int number);
// The code page that goes with CodePageState: 1251 for 1, 1255 for 2,
// otherwise 1252.
int DumpCodePageNumber(int codePageState);

class tDumpLayout {
public:
    static constexpr int HexLineBytes = 16;
    static constexpr int BinaryLineBytes = 80;

    tDumpLayout(tViewMode mode = vbmodeHex, qint64 fileSize = 0);

    tViewMode mode() const { return m_mode; }
    qint64 fileSize() const { return m_size; }
    int bytesPerLine() const { return m_mode == vbmodeHex ? HexLineBytes : BinaryLineBytes; }

    // Lines of the file (0 for an empty file); the last may be short.
    qint64 lineCount() const;
    // Line holding the offset (offsets at or past the end fall on the last line).
    qint64 lineOf(qint64 offset) const;
    qint64 lineStart(qint64 line) const { return line * bytesPerLine(); }
    // Bytes shown on the line (0 for a line past the end).
    int lineLength(qint64 line) const;

    // Columns in character cells.
    int offsetDigits() const; // hexadecimal digits of the offset column (at least 8)
    int hexColumn(int i) const;  // first cell of byte i's hexadecimal pair (-1 in binary mode)
    int charColumn(int i) const; // cell of byte i's character
    int lineWidth() const;       // cells of a full line
    // Cells where the separator lines stand between the columns: the line is
    // drawn through the middle of that cell (-1 when the mode has none).
    int offsetSeparator() const;
    int charSeparator() const;

    // The byte a cell shows (-1 for a gap); *inHex tells which column.
    int byteAtColumn(int column, bool *inHex = nullptr) const;

    // The text of a line from its bytes (bytes.size() == lineLength(line)).
    QString lineText(qint64 line, const QByteArray &bytes, const tCodePage &cp) const;
    // The offset column's text of a line.
    QString offsetText(qint64 line) const;

private:
    tViewMode m_mode;
    qint64 m_size;
};
