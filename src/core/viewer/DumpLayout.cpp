/*
 * Builds 8-bit code page tables through iconv and uses them to show, encode and decode bytes, and
 * turns a view mode and file size into line and cell positions. CodePage lazily builds one of
 * three shared tables on first request. tDumpLayout computes everything from its mode and size
 * alone. lineText relies on offsetText, hexColumn and charColumn agreeing on the same cells.
 */
#include "core/viewer/DumpLayout.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace {

// Bytes below 0x80 map to themselves. An upper byte stays 0 when iconv cannot open the code page,
// the conversion fails, or the result lies beyond 16 bits.
void BuildCodePage(tCodePage &cp, int number)
{
    cp.Number = number;
    for (int b = 0; b < 256; ++b)
        cp.ToUnicode[b] = b < 0x80 ? char16_t(b) : 0;
    const QByteArray name = "CP" + QByteArray::number(number);
    iconv_t cd = iconv_open("UTF-32LE", name.constData());
    if (cd != iconv_t(-1)) {
        for (int b = 0x80; b < 256; ++b) {
            char in = char(b);
            char32_t out = 0;
            char *ip = &in, *op = reinterpret_cast<char *>(&out);
            size_t il = 1, ol = sizeof out;
            // Resets the conversion state, so a letter held back from the previous byte cannot
            // spill into this one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // CP1255 holds a letter back until it knows no point follows: the
            // flushing call hands it over.
            if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && iconv(cd, nullptr, nullptr, &op, &ol) != size_t(-1)
                && ol == 0 && out < 0x10000)
                cp.ToUnicode[b] = char16_t(out);
        }
        iconv_close(cd);
    }
    // Each byte's lower-case letter is looked up by scanning the table; when that letter has no
    // byte in this page, the byte maps to itself.
    for (int b = 0; b < 256; ++b) {
        cp.Lower[b] = uchar(b);
        if (!cp.ToUnicode[b])
            continue;
        const char16_t low = QChar(cp.ToUnicode[b]).toLower().unicode();
        if (low == cp.ToUnicode[b])
            continue;
        for (int c = 0; c < 256; ++c)
            if (cp.ToUnicode[c] == low) {
                cp.Lower[b] = uchar(c);
                break;
            }
    }
}

const char HexDigits[] = "0123456789ABCDEF";

} // namespace

QChar tCodePage::display(uchar b) const
{
    const char16_t u = ToUnicode[b];
    // C0 and C1 controls and DEL.
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
        return QLatin1Char('.');
    const QChar c(u);
    if (c.isMark() || c.category() == QChar::Other_Format)
        return QLatin1Char('.');
    return c;
}

QByteArray tCodePage::encode(const QString &text, bool *ok) const
{
    QByteArray out;
    out.reserve(text.size());
    bool good = true;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // ASCII passes through unchanged. Other characters are searched in the upper half, and the
        // first byte with that character wins.
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        int found = -1;
        for (int b = 0x80; b < 256 && found < 0; ++b)
            if (ToUnicode[b] == u)
                found = b;
        if (found < 0) {
            good = false;
            found = '?';
        }
        out.append(char(found));
    }
    if (ok)
        *ok = good;
    return out;
}

QString tCodePage::decode(const QByteArray &bytes) const
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char16_t u = ToUnicode[uchar(bytes[i])];
        // A zero byte stays U+0000; only nonzero bytes without a character become '?'.
        d[i] = QChar(u || !bytes[i] ? u : char16_t('?'));
    }
    return out;
}

const tCodePage &CodePage(int number)
{
    static tCodePage pages[3];
    static std::once_flag once[3];
    // Slot 2 serves every number other than 1251 and 1255. call_once builds each table once, even
    // when two threads ask at the same time.
    const int i = number == 1251 ? 0 : number == 1255 ? 1 : 2;
    std::call_once(once[i], [i] { BuildCodePage(pages[i], i == 0 ? 1251 : i == 1 ? 1255 : 1252); });
    return pages[i];
}

int DumpCodePageNumber(int codePageState) { return codePageState == 1 ? 1251 : codePageState == 2 ? 1255 : 1252; }

// ---- layout ------------------------------------------------------------------

tDumpLayout::tDumpLayout(tViewMode mode, qint64 fileSize)
    : m_mode(mode == vbmodeHex ? vbmodeHex : vbmodeBinary), m_size(qMax<qint64>(0, fileSize))
{
}

// Ceiling division: 33 bytes in hex mode give (33 + 15) / 16 = 3 lines.
qint64 tDumpLayout::lineCount() const { return (m_size + bytesPerLine() - 1) / bytesPerLine(); }

qint64 tDumpLayout::lineOf(qint64 offset) const
{
    const qint64 last = qMax<qint64>(0, lineCount() - 1);
    if (offset <= 0)
        return 0;
    return qMin(offset / bytesPerLine(), last);
}

int tDumpLayout::lineLength(qint64 line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    return int(qMin<qint64>(bytesPerLine(), m_size - lineStart(line)));
}

int tDumpLayout::offsetDigits() const
{
    int digits = 8;
    const quint64 last = m_size > 0 ? quint64(m_size - 1) : 0;
    // One more digit for each nibble the last offset needs: a last offset of 0x100000000 needs 9
    // digits.
    while (digits < 16 && (last >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

// Hexadecimal line: offset, a gap of three cells with the separator in the
// middle one, sixteen pairs with a blank between them and one more after the
// eighth, then a gap of three cells and the sixteen characters.
int tDumpLayout::hexColumn(int i) const
{
    if (m_mode != vbmodeHex)
        return -1;
    // With 8 offset digits, byte 0 starts at cell 11, byte 7 at 32, byte 8 at 36 (the extra blank)
    // and byte 15 at 57.
    return offsetDigits() + 3 + 3 * i + (i >= 8 ? 1 : 0);
}

int tDumpLayout::charColumn(int i) const
{
    if (m_mode != vbmodeHex)
        return i;
    // Continuing that example, characters start at cell 62 and a full line is 78 cells wide.
    return hexColumn(15) + 2 + 3 + i;
}

int tDumpLayout::lineWidth() const { return charColumn(bytesPerLine() - 1) + 1; }

int tDumpLayout::offsetSeparator() const { return m_mode == vbmodeHex ? offsetDigits() + 1 : -1; }

// The character gap is cells 59 to 61, so the separator goes in cell 60, just as the offset
// separator goes in cell 9 between cells 8 and 10.
int tDumpLayout::charSeparator() const { return m_mode == vbmodeHex ? hexColumn(15) + 3 : -1; }

int tDumpLayout::byteAtColumn(int column, bool *inHex) const
{
    if (inHex)
        *inHex = false;
    if (m_mode != vbmodeHex)
        return column >= 0 && column < BinaryLineBytes ? column : -1;
    const int c0 = charColumn(0);
    // The character column is tested first. Each hex pair covers two cells, and the blanks between
    // pairs fall through to -1.
    if (column >= c0 && column < c0 + HexLineBytes)
        return column - c0;
    for (int i = 0; i < HexLineBytes; ++i)
        if (column >= hexColumn(i) && column < hexColumn(i) + 2) {
            if (inHex)
                *inHex = true;
            return i;
        }
    return -1;
}

QString tDumpLayout::offsetText(qint64 line) const
{
    const int digits = offsetDigits();
    QString s(digits, QLatin1Char('0'));
    quint64 v = quint64(lineStart(line));
    // Digits are filled from the right, four bits each.
    for (int i = digits - 1; i >= 0; --i, v >>= 4)
        s[i] = QLatin1Char(HexDigits[v & 15]);
    return s;
}

QString tDumpLayout::lineText(qint64 line, const QByteArray &bytes, const tCodePage &cp) const
{
    const int n = qMin<int>(bytes.size(), bytesPerLine());
    // Starting from blanks leaves the gaps and the missing bytes of a short last line empty.
    // Binary mode cuts the line to n characters instead.
    QString s(lineWidth(), QLatin1Char(' '));
    if (m_mode == vbmodeHex) {
        const QString off = offsetText(line);
        for (int i = 0; i < off.size(); ++i)
            s[i] = off[i];
        for (int i = 0; i < n; ++i) {
            const uchar b = uchar(bytes[i]);
            s[hexColumn(i)] = QLatin1Char(HexDigits[b >> 4]);
            s[hexColumn(i) + 1] = QLatin1Char(HexDigits[b & 15]);
        }
    }
    for (int i = 0; i < n; ++i)
        s[charColumn(i)] = cp.display(uchar(bytes[i]));
    if (m_mode != vbmodeHex)
        s.truncate(n);
    return s;
}
