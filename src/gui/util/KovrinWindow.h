#pragma once
// The frame every window of the program wears: no system decoration
// (Qt::FramelessWindowHint), its own caption bar and border, moving and
// resizing, the window menu (right click on the caption, Alt+Space), F1 for
// the About window, and the pull back into the work area after a move.
//
// A QDialog derives from tFramedDialog; any other top-level widget (the main
// window) calls InstallWindowFrame once after it is constructed.
#include "gui/util/CaptionBar.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>

class tWindowFrame : public QObject {
    Q_OBJECT
public:
    // Makes `window` frameless, reserves its border and caption in the
    // contents margins and places the caption bar there.
    tWindowFrame(QWidget *window, tBorderIcons icons, bool sizable);

    // The frame installed on that window, or null.
    static tWindowFrame *of(const QWidget *window);

    QWidget *window() const { return m_window; }
    tCaptionBar *captionBar() const { return m_caption; }
    void setCaptionStyle(const tCaptionStyle &s);

    // Sizable windows resize at their edges and offer "Size" in the menu.
    bool sizable() const { return m_sizable; }
    void setSizable(bool on);
    // Width of the drawn border on each side (two edge lines).
    static constexpr int BorderWidth = 2 * EdgeWidth;
    // Extra height and width the frame adds to the client area.
    int frameHeight() const { return CaptionHeight + 2 * BorderWidth; }
    int frameWidth() const { return 2 * BorderWidth; }

    // The About action of this window: a double click on the caption or the
    // border, and the default F1 handler. Default: the application's About
    // command.
    void setAboutAction(std::function<void()> f) { m_about = std::move(f); }
    void runAbout();
    // F1 on this window (default: the About action).
    void setHelpKeyAction(std::function<void()> f) { m_helpKey = std::move(f); }

    // Opens the window menu at a global position (below the caption's left
    // corner when no position is given).
    void showWindowMenu(const QPoint &globalPos);
    void showWindowMenu();

    // The user has finished moving or sizing: pull the window back into the
    // work area.
    void finishMoveSize();

    // Called by the caption bar when a system move was started: watches for
    // the moves to stop with no mouse button held.
    void watchSystemMove();

    // Starts a keyboard move or size ("Move"/"Size" of the window menu):
    // arrow keys move or size, Enter ends, Esc puts the window back.
    void beginKeyboardTrack(bool size);

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    Qt::Edges edgesAt(const QPoint &windowPos) const;
    void layoutCaption();
    void paintBorder();
    void endKeyboardTrack(bool keep);

    QWidget *m_window;
    tCaptionBar *m_caption;
    bool m_sizable;
    std::function<void()> m_about;
    std::function<void()> m_helpKey;
    // resizing by the window itself where the window manager cannot
    Qt::Edges m_resizeEdges;
    bool m_pendingResize = false; // pressed on an edge, not moved yet
    bool m_manualResize = false;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
    bool m_edgeCursor = false;
    // end of a move run by the window manager
    QTimer m_moveEnd;
    QElapsedTimer m_sinceMove;
    bool m_watching = false;
    // keyboard move/size
    bool m_tracking = false;
    bool m_trackSize = false;
    QRect m_trackStart;
};

tWindowFrame *InstallWindowFrame(QWidget *window, tBorderIcons icons = 0, bool sizable = false);

// A dialog wearing the program's frame. F1 runs HelpKey (the About window),
// Esc runs EscapeKey (reject: the answer of a closed window is "no").
class tFramedDialog : public QDialog {
    Q_OBJECT
public:
    explicit tFramedDialog(QWidget *parent = nullptr, tBorderIcons icons = 0, bool sizable = false);

    tWindowFrame *frame() const { return m_frame; }
    tCaptionBar *captionBar() const { return m_frame->captionBar(); }

protected:
    virtual void HelpKey();
    virtual void EscapeKey();
    void keyPressEvent(QKeyEvent *e) override;

private:
    tWindowFrame *m_frame;
};
