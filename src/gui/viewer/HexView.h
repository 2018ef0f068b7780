#pragma once
// The dump viewer's control: shows one file as a hexadecimal dump or as
// fixed-length lines of characters, painting only the lines in view; selects
// with the mouse and the keyboard, copies the selection as text and searches
// the file for a text. Offsets are 64-bit; a file with more lines than the
// scroll bar can count scrolls in proportion.
#include "core/viewer/DumpLayout.h"
#include "core/viewer/DumpReader.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QRawFont>
#include <memory>

class QTimer;

class tHexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A found text is scrolled to stand this many lines below the top line.
    static constexpr int TextSearchIndent = 5;
    // A selection larger than this is not put on the clipboard (it would
    // take several times its size in memory as text).
    static constexpr qint64 MaxCopyBytes = 256LL << 20;

    // A search with at least this many bytes ahead of it runs on a worker
    // thread (startFind); below, it takes a few milliseconds at most.
    static constexpr qint64 BackgroundSearchBytes = 16LL << 20;

    explicit tHexView(QWidget *parent = nullptr);
    ~tHexView() override;

    // Opens the file (native byte path). A file that cannot be opened is
    // reported in the control's error box ("Cannot open file: <path>") and
    // the control shows nothing. The view goes back to the top.
    bool openFile(const QByteArray &nativePath);
    void closeFile();
    const QByteArray &fileName() const { return m_reader.fileName(); }
    qint64 fileSize() const { return m_reader.size(); }

    tViewMode mode() const { return m_layout.mode(); }
    void setMode(tViewMode mode);

    // First match of the text at or after start, as characters of the
    // viewer's code page; -1 when there is none. A read failure is reported
    // ("Cannot read file: <path>") and counts as not found.
    qint64 findText(const QString &text, bool wholeWords, bool matchCase, qint64 start);
    // Whether a search from start goes to a worker thread.
    bool searchesInBackground(qint64 start) const { return m_reader.size() - start >= BackgroundSearchBytes; }
    // The same search on a worker thread: the control keeps painting and
    // scrolling, searchProgress tells how far it got, searchFinished gives
    // the answer (a read failure is reported first, as with findText). A
    // search still running is cancelled first.
    void startFind(const QString &text, bool wholeWords, bool matchCase, qint64 start);
    // Stops the running search; searchFinished(-1, true) comes before this
    // returns. Nothing happens when no search runs.
    void cancelFind();
    bool isSearching() const { return m_search != nullptr; }

    // Selects length bytes from start; with scroll, the view moves so that
    // the start's line stands TextSearchIndent lines below the top.
    void setSelection(qint64 start, qint64 length, bool scroll);
    qint64 selStart() const { return m_selStart; }
    qint64 selLength() const { return m_selLength; }
    // The selected bytes as text of the code page; false on a read failure.
    bool selectedText(QString *text);
    // Puts the selection on the clipboard as text (an empty selection gives
    // an empty text).
    void copyToClipboard();

    qint64 topLine() const { return m_top; }
    void setTopLine(qint64 line);
    int visibleLines() const;
    const tDumpLayout &layout() const { return m_layout; }
    tDumpReader &reader() { return m_reader; }
    // The text of a line as painted (tests and copy of whole lines).
    QString lineText(qint64 line);

    QColor TextColorHex{128, 0, 0}, TextColorHex2{128, 0, 0}, TextColorLines{192, 192, 192},
        TextColorError{255, 0, 0};

    // The control's own error texts.
    static QString CannotOpenText(const QByteArray &path);
    static QString CannotReadText(const QByteArray &path);

signals:
    // Percent of the bytes from the search's start to the end looked at.
    void searchProgress(int percent);
    void searchFinished(qint64 found, bool cancelled);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void fontChange();
    void changeEvent(QEvent *) override;

private:
    void updateScrollBars();
    qint64 maxTop() const;
    qint64 offsetAt(const QPoint &pos) const;
    void moveCaret(qint64 to, bool extend);
    void ensureVisible(qint64 offset);
    void reportReadError();
    struct tBackgroundSearch;
    void stopSearch();
    void finishSearch(bool cancelled);
    void emitSearchProgress();
    void prepareGlyphs();

    tDumpReader m_reader;
    tDumpLayout m_layout;
    const tCodePage *m_cp;
    qint64 m_top = 0;
    qint64 m_selStart = 0, m_selLength = 0;
    qint64 m_anchor = 0, m_caret = 0;
    bool m_syncing = false;
    int m_cellWidth = 8, m_lineHeight = 16;
    // The glyphs of the control's font for the characters it draws, looked
    // up once for the font and code page: each byte's character and the
    // hexadecimal digits. 0 where the font lacks the character, which is
    // then drawn as text (through the fonts that have it).
    QRawFont m_rawFont;
    const tCodePage *m_glyphCp = nullptr;
    quint32 m_byteGlyph[256] = {};
    quint32 m_digitGlyph[16] = {};
    struct tCellCache;
    std::unique_ptr<tCellCache> m_cells;
    std::unique_ptr<tBackgroundSearch> m_search;
    quint64 m_searchSerial = 0;
    QTimer *m_searchTimer = nullptr;
    static constexpr int Margin = 4;
};
