/*
 * Gives a top-level widget a self-drawn frame. The window is made frameless, and its contents
 * margins reserve a border and a caption strip. A tWindowFrame child, installed as the window's
 * event filter, paints the border, keeps the caption bar laid out and turns left presses near the
 * edges into resizes. A resize goes to the window manager through startSystemResize when it
 * accepts one; otherwise the filter moves the edges itself from the press point and the start
 * geometry. Manual resizes, keyboard move/size and watched system moves or resizes all end in
 * finishMoveSize. tFramedDialog builds a frame on itself and routes F1 and bare Esc to virtual
 * hooks.
 */
#include "gui/util/KovrinWindow.h"

#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWindow>
#include <qdrawutil.h>

// The frame is a QObject child of the window, so it is deleted with it; the object name set next
// is what of() searches for.
tWindowFrame::tWindowFrame(QWidget *window, tBorderIcons icons, bool sizable)
    : QObject(window), m_window(window), m_sizable(sizable)
{
    setObjectName(QStringLiteral("windowFrame"));
    // Keeps the window's existing flags and only drops the system decoration, which the frame
    // replaces by drawing its own.
    m_window->setWindowFlags(m_window->windowFlags() | Qt::FramelessWindowHint);
    // The margins keep the window's own layouts out of the border and caption strip: the client
    // area starts BorderWidth in from each side and BorderWidth + CaptionHeight from the top.
    m_window->setContentsMargins(BorderWidth, BorderWidth + CaptionHeight, BorderWidth, BorderWidth);
    m_caption = new tCaptionBar(this, window, icons);
    connect(m_caption, &tCaptionBar::aboutRequested, this, &tWindowFrame::runAbout);
    // Places the caption now, before any Resize event, so it is positioned even for a window that
    // is never resized.
    layoutCaption();
    // From here every event of the window passes eventFilter first; mouse tracking makes MouseMove
    // arrive with no button held, which the edge cursor relies on.
    m_window->installEventFilter(this);
    m_window->setMouseTracking(true);

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), m_window);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] {
        // A help action, when set (tFramedDialog sets one), takes precedence over the About
        // action.
        if (m_helpKey)
            m_helpKey();
        else
            runAbout();
    });
    // Alt+Space opens the window menu below the caption's left corner, through the no-argument
    // showWindowMenu.
    auto *altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), m_window);
    altSpace->setContext(Qt::WindowShortcut);
    connect(altSpace, &QShortcut::activated, this, [this] { showWindowMenu(); });

    // Works as a quiet-period detector: each Move during a watched system move restarts it, so it
    // fires only 250 ms after the last move.
    m_moveEnd.setSingleShot(true);
    m_moveEnd.setInterval(250);
    connect(&m_moveEnd, &QTimer::timeout, this, [this] {
        if (!m_watching)
            return;
        // The window manager does not tell when its move ends; the moves have
        // stopped and no button is held any more (or the button state stayed
        // stale for a long while after the last move).
        if (QGuiApplication::mouseButtons() == Qt::NoButton || m_sinceMove.elapsed() > 3000) {
            m_watching = false;
            finishMoveSize();
        } else {
            // A button is still down and the last move was within 3000 ms: check again after
            // another 250 ms.
            m_moveEnd.start();
        }
    });
}

// Searches only the window's direct children by object name, so InstallWindowFrame can detect a
// frame already on the window; null for a null window.
tWindowFrame *tWindowFrame::of(const QWidget *window)
{
    if (!window)
        return nullptr;
    return window->findChild<tWindowFrame *>(QStringLiteral("windowFrame"), Qt::FindDirectChildrenOnly);
}

void tWindowFrame::setCaptionStyle(const tCaptionStyle &s) { m_caption->setCaptionStyle(s); }

void tWindowFrame::setSizable(bool on) { m_sizable = on; }

void tWindowFrame::runAbout()
{
    if (m_about)
        m_about();
    else
        RunAboutAction();
}

void tWindowFrame::showWindowMenu(const QPoint &globalPos) { ShowWindowMenu(m_window, globalPos); }

// Anchors the menu at the caption's bottom-left corner, mapped to global coordinates.
void tWindowFrame::showWindowMenu() { showWindowMenu(m_caption->mapToGlobal(QPoint(0, m_caption->height()))); }

void tWindowFrame::finishMoveSize()
{
    // Maximised and minimised windows are left where they are; only a normal window is fitted to
    // the work area.
    if (!m_window->isMaximized() && !m_window->isMinimized())
        FitWindowToWorkArea(m_window);
}

// Sets the watch flag, starts the clock the 3000 ms fallback measures and arms the quiet-period
// timer; the Move handler keeps both fresh until the moves stop.
void tWindowFrame::watchSystemMove()
{
    m_watching = true;
    m_sinceMove.start();
    m_moveEnd.start();
}

void tWindowFrame::layoutCaption()
{
    // The caption spans the width between the left and right borders; qMax keeps its width at 0
    // for a window narrower than two borders, and raise keeps it above client children.
    m_caption->setGeometry(BorderWidth, BorderWidth, qMax(0, m_window->width() - 2 * BorderWidth), CaptionHeight);
    m_caption->raise();
}

void tWindowFrame::paintBorder()
{
    // Runs on the window's Paint event, before the window paints itself.
    QPainter p(m_window);
    const QRect r = m_window->rect();
    const QColor face = m_window->palette().color(QPalette::Button);
    // The ring outside the client area: face colour with a raised 3D edge.
    p.fillRect(QRect(r.left(), r.top(), r.width(), BorderWidth), face);
    // For a window 300 pixels high, r.bottom() is 299, so the bottom band starts at 300 -
    // BorderWidth and ends on row 299; the right band is placed the same way.
    p.fillRect(QRect(r.left(), r.bottom() - BorderWidth + 1, r.width(), BorderWidth), face);
    p.fillRect(QRect(r.left(), r.top(), BorderWidth, r.height()), face);
    p.fillRect(QRect(r.right() - BorderWidth + 1, r.top(), BorderWidth, r.height()), face);
    // Draws the raised edge lines over the whole window rectangle, on top of the four bands just
    // filled.
    qDrawWinPanel(&p, r, m_window->palette(), false, nullptr);
}

Qt::Edges tWindowFrame::edgesAt(const QPoint &pos) const
{
    Qt::Edges e;
    // Resizing is off for fixed-size, maximised and minimised windows, and the result is then
    // empty.
    if (!m_sizable || m_window->isMaximized() || m_window->isMinimized())
        return e;
    // grip is how far in from a side a point still counts as being on that side; corner widens the
    // corner target along the adjoining sides.
    const int grip = BorderWidth + 2, corner = 16;
    const int w = m_window->width(), h = m_window->height();
    if (!m_window->rect().contains(pos))
        return e;
    // In a 400 by 300 window a point at (10, 1) is near the top; x is below 16, so both Left and
    // Top are set and a diagonal resize follows.
    const bool nearLeft = pos.x() < grip, nearRight = pos.x() >= w - grip;
    const bool nearTop = pos.y() < grip, nearBottom = pos.y() >= h - grip;
    if (!(nearLeft || nearRight || nearTop || nearBottom))
        return e;
    // Along the border near a corner both edges move.
    if (nearLeft || ((nearTop || nearBottom) && pos.x() < corner))
        e |= Qt::LeftEdge;
    if (nearRight || ((nearTop || nearBottom) && pos.x() >= w - corner))
        e |= Qt::RightEdge;
    if (nearTop || ((nearLeft || nearRight) && pos.y() < corner))
        e |= Qt::TopEdge;
    if (nearBottom || ((nearLeft || nearRight) && pos.y() >= h - corner))
        e |= Qt::BottomEdge;
    return e;
}

static Qt::CursorShape CursorForEdges(Qt::Edges e)
{
    // Top-left and bottom-right share one diagonal cursor, top-right and bottom-left the other; a
    // top or bottom edge alone ends at the vertical cursor.
    const bool l = e & Qt::LeftEdge, r = e & Qt::RightEdge, t = e & Qt::TopEdge, b = e & Qt::BottomEdge;
    if ((l && t) || (r && b))
        return Qt::SizeFDiagCursor;
    if ((r && t) || (l && b))
        return Qt::SizeBDiagCursor;
    if (l || r)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

void tWindowFrame::beginKeyboardTrack(bool size)
{
    // Does nothing while a track is already running, on a maximised window, or for size on a
    // window that is not sizable.
    if (m_tracking || m_window->isMaximized() || (size && !m_sizable))
        return;
    m_tracking = true;
    m_trackSize = size;
    // The start geometry is kept so that Esc can put the window back.
    m_trackStart = m_window->geometry();
    // The grab sends every key to the window, so the KeyPress branch of eventFilter sees them
    // wherever focus was.
    m_window->grabKeyboard();
    QApplication::setOverrideCursor(size ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
}

void tWindowFrame::endKeyboardTrack(bool keep)
{
    if (!m_tracking)
        return;
    // Undoes the grab and the override cursor from beginKeyboardTrack; keep fits the new geometry
    // to the work area, otherwise the start geometry is restored.
    m_tracking = false;
    m_window->releaseKeyboard();
    QApplication::restoreOverrideCursor();
    if (keep)
        finishMoveSize();
    else
        m_window->setGeometry(m_trackStart);
}

bool tWindowFrame::eventFilter(QObject *obj, QEvent *ev)
{
    // Only the framed window's events are handled; returning true consumes an event the window
    // would otherwise receive.
    if (obj != m_window)
        return QObject::eventFilter(obj, ev);
    switch (ev->type()) {
    case QEvent::Resize:
        layoutCaption();
        break;
    case QEvent::Paint:
        paintBorder(); // the window's own painting follows and leaves the margins alone
        break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::ActivationChange:
        // The caption bar draws the title, the icon and the active state, so a repaint is all it
        // needs.
        m_caption->update();
        break;
    case QEvent::WindowStateChange:
        // A maximise, minimise or restore lays out the caption buttons again before the repaint.
        m_caption->relayoutButtons();
        m_caption->update();
        break;
    case QEvent::Move:
        // During a watched system move each Move resets the clock and re-arms the 250 ms timer.
        if (m_watching) {
            m_sinceMove.restart();
            m_moveEnd.start();
        }
        break;
    case QEvent::KeyPress:
        if (m_tracking) {
            auto *k = static_cast<QKeyEvent *>(ev);
            // Ctrl gives 1-pixel steps, otherwise 8: Right with Ctrl moves 1 pixel, without it 8.
            const int step = (k->modifiers() & Qt::ControlModifier) ? 1 : 8;
            QRect g = m_window->geometry();
            QPoint d;
            switch (k->key()) {
            case Qt::Key_Left: d = {-step, 0}; break;
            case Qt::Key_Right: d = {step, 0}; break;
            case Qt::Key_Up: d = {0, -step}; break;
            case Qt::Key_Down: d = {0, step}; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: endKeyboardTrack(true); return true;
            case Qt::Key_Escape: endKeyboardTrack(false); return true;
            // Any other key is consumed while tracking, so it reaches no child widget.
            default: return true;
            }
            if (m_trackSize) {
                // Sizing changes the right and bottom edges only, clamped to the window's limits:
                // with a minimum width of 200, Left at width 204 gives 196, which is raised to
                // 200.
                const QSize s = (g.size() + QSize(d.x(), d.y()))
                                    .expandedTo(m_window->minimumSize())
                                    .boundedTo(m_window->maximumSize());
                m_window->resize(s);
            } else {
                m_window->move(g.topLeft() + d);
            }
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(ev);
        if (m_tracking) {
            // A click during keyboard tracking ends it and keeps the new geometry.
            endKeyboardTrack(true);
            return true;
        }
        if (m->button() != Qt::LeftButton)
            break;
        // The global press position is mapped into window coordinates for the edge test.
        const Qt::Edges e = edgesAt(m_window->mapFromGlobal(m->globalPosition().toPoint()));
        if (!e)
            break;
        // The resize starts when the mouse moves: a window manager that took
        // over at the press would swallow the second click of a double click
        // on the border, which is the About action.
        m_pendingResize = true;
        m_resizeEdges = e;
        m_pressGlobal = m->globalPosition().toPoint();
        m_startGeometry = m_window->geometry();
        // Consumed, so the window does not also handle the press as its own.
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *m = static_cast<QMouseEvent *>(ev);
        // Only points within BorderWidth of the window's edge count as border here; a double click
        // there runs About and drops the resize pending from the first click.
        const QRect client = m_window->rect().adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
        if (m->button() == Qt::LeftButton && !client.contains(m->position().toPoint())) {
            m_pendingResize = false;
            runAbout(); // never maximises, as on the caption
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(ev);
        const QPoint global = m->globalPosition().toPoint();
        // A pending resize starts only once the left button is held and has moved at least the
        // platform drag distance, by Manhattan length: with a distance of 10, moving 6 right and 5
        // down (11) starts it.
        if (m_pendingResize && (m->buttons() & Qt::LeftButton)
            && (global - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
            m_pendingResize = false;
            QWindow *wh = m_window->windowHandle();
            // If the window manager accepts the resize, it drives it and the watch timer notices
            // its end; otherwise the filter resizes the window itself on the following moves.
            if (wh && wh->startSystemResize(m_resizeEdges)) {
                watchSystemMove();
                return true;
            }
            m_manualResize = true;
        }
        if (m_manualResize) {
            // The offset is always from the press point, applied to the geometry at the press, so
            // each move recomputes the result rather than adding up steps.
            const QPoint d = global - m_pressGlobal;
            QRect g = m_startGeometry;
            const QSize minS = m_window->minimumSize(), maxS = m_window->maximumSize();
            if (m_resizeEdges & Qt::LeftEdge)
                g.setLeft(qBound(g.right() - maxS.width() + 1, g.left() + d.x(), g.right() - minS.width() + 1));
            if (m_resizeEdges & Qt::RightEdge)
                g.setWidth(qBound(minS.width(), g.width() + d.x(), maxS.width()));
            if (m_resizeEdges & Qt::TopEdge)
                g.setTop(qBound(g.bottom() - maxS.height() + 1, g.top() + d.y(), g.bottom() - minS.height() + 1));
            if (m_resizeEdges & Qt::BottomEdge)
                g.setHeight(qBound(minS.height(), g.height() + d.y(), maxS.height()));
            m_window->setGeometry(g);
            return true;
        }
        // With no button held, the cursor shows which resize a press would start; m_edgeCursor
        // records that the filter set it, so only its own cursor is unset.
        if (m->buttons() == Qt::NoButton) {
            const Qt::Edges e = edgesAt(m_window->mapFromGlobal(global));
            if (e) {
                m_window->setCursor(CursorForEdges(e));
                m_edgeCursor = true;
            } else if (m_edgeCursor) {
                m_window->unsetCursor();
                m_edgeCursor = false;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // A release always drops a pending resize; a manual resize is ended, fitted to the work
        // area and the release consumed.
        m_pendingResize = false;
        if (m_manualResize) {
            m_manualResize = false;
            finishMoveSize();
            return true;
        }
        break;
    case QEvent::Leave:
        // Leaving the window resets the edge cursor, but not during a manual resize, where the
        // mouse may run outside while the edge follows it.
        if (m_edgeCursor && !m_manualResize) {
            m_window->unsetCursor();
            m_edgeCursor = false;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(obj, ev);
}

tWindowFrame *InstallWindowFrame(QWidget *window, tBorderIcons icons, bool sizable)
{
    // Returns the frame already on the window, so a second call does not stack two frames.
    if (tWindowFrame *f = tWindowFrame::of(window))
        return f;
    return new tWindowFrame(window, icons, sizable);
}

tFramedDialog::tFramedDialog(QWidget *parent, tBorderIcons icons, bool sizable) : QDialog(parent)
{
    m_frame = new tWindowFrame(this, icons, sizable);
    // F1 on the dialog goes through the virtual HelpKey, whose default runs the About action.
    m_frame->setHelpKeyAction([this] { HelpKey(); });
}

void tFramedDialog::HelpKey() { m_frame->runAbout(); }

void tFramedDialog::EscapeKey() { reject(); }

void tFramedDialog::keyPressEvent(QKeyEvent *e)
{
    // Only a bare Esc goes to EscapeKey; Esc with modifiers, and every other key, goes to
    // QDialog's own handling.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        EscapeKey();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
