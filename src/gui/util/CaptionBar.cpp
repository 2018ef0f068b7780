/*
 * Builds and drives a window's drawn caption bar. The constructor creates the close button and, as
 * the border-icon flags ask, the minimise and maximise buttons, each wired to the window.
 * relayoutButtons packs the buttons from the right edge, and paintEvent draws the gradient, the
 * icon and the elided title in the space left of them. A left drag becomes a system move, or a
 * manual one when the platform refuses it; a right click opens the frame's window menu, and a
 * double click emits aboutRequested. widthForTitle repeats the paint layout to size the bar for a
 * title.
 */
#include "gui/util/CaptionBar.h"

#include "gui/util/KovrinWindow.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

tCaptionBar::tCaptionBar(tWindowFrame *frame, QWidget *window, tBorderIcons icons)
    : QWidget(window), m_frame(frame), m_window(window), m_icons(icons)
{
    setObjectName(QStringLiteral("captionBar"));
    setFixedHeight(CaptionHeight);
    // paintEvent fills the whole rectangle with the gradient, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto makeButton = [this](QStyle::StandardPixmap sp, const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(sp, nullptr, this));
        // With CaptionHeight 22, each button is 18 x 16 and carries a 12 x 12 icon.
        b->setIconSize(QSize(CaptionHeight - 10, CaptionHeight - 10));
        b->setFixedSize(CaptionHeight - 4, CaptionHeight - 6);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        return b;
    };
    if (m_icons & biMinimize) {
        m_btnMin = makeButton(QStyle::SP_TitleBarMinButton, "btnMinimize");
        connect(m_btnMin, &QToolButton::clicked, this, [this] { m_window->showMinimized(); });
    }
    if (m_icons & biMaximize) {
        m_btnMax = makeButton(QStyle::SP_TitleBarMaxButton, "btnMaximize");
        connect(m_btnMax, &QToolButton::clicked, this, [this] {
            if (m_window->isMaximized())
                m_window->showNormal();
            else
                m_window->showMaximized();
        });
    }
    // The close button is created in every case, whatever the flags.
    m_btnClose = makeButton(QStyle::SP_TitleBarCloseButton, "btnCaptionClose");
    connect(m_btnClose, &QToolButton::clicked, this, [this] { m_window->close(); });
    // Places the buttons for the current width; resizeEvent repeats this.
    relayoutButtons();
}

void tCaptionBar::setCaptionStyle(const tCaptionStyle &s)
{
    m_style = s;
    update();
}

QFont tCaptionBar::captionFont() const
{
    QFont f = QApplication::font();
    if (!m_style.FontFace.isEmpty())
        f.setFamily(m_style.FontFace);
    if (m_style.FontPointSize > 0)
        f.setPointSize(m_style.FontPointSize);
    f.setBold(m_style.Bold);
    return f;
}

void tCaptionBar::relayoutButtons()
{
    // x starts 2 pixels from the right edge; y centres the 16-high button, (22 - 16) / 2 = 3.
    int x = width() - 2;
    const int y = (height() - (CaptionHeight - 6)) / 2;
    // Each button is put just left of the previous one; an absent button takes no room.
    auto place = [&](QToolButton *b, int gap) {
        if (!b)
            return;
        x -= b->width();
        b->move(x, y);
        x -= gap;
    };
    // With width 300: the close button goes to x 280, then a 2-pixel gap; maximise goes to 260 and
    // minimise to 242, flush.
    place(m_btnClose, 2);
    // While the window is maximised the button shows the restore icon; the icon is refreshed
    // whenever the buttons are laid out.
    if (m_btnMax)
        m_btnMax->setIcon(style()->standardIcon(m_window->isMaximized() ? QStyle::SP_TitleBarNormalButton
                                                                        : QStyle::SP_TitleBarMaxButton,
                                                nullptr, this));
    place(m_btnMax, 0);
    place(m_btnMin, 0);
}

void tCaptionBar::resizeEvent(QResizeEvent *) { relayoutButtons(); }

int tCaptionBar::widthForTitle(const QString &title) const
{
    // Same left edge as paintEvent: 3 pixels, plus 20 when an icon is drawn.
    const int left = 3 + (m_window->windowIcon().isNull() ? 0 : 16 + 4);
    int right = width() - 2;
    for (QToolButton *b : {m_btnClose, m_btnMax, m_btnMin})
        if (b)
            right = qMin(right, b->x() - 2);
    // The buttons hang from the right edge, so width - (right - left) is a fixed overhead. With
    // width 300, left 23 and right 240, it is 83 plus the title's advance.
    return width() - (right - left) + QFontMetrics(captionFont()).horizontalAdvance(title);
}

void tCaptionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The inactive colours are used whenever the window is not the active one.
    const bool active = m_window->isActiveWindow();
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, active ? m_style.StartColor : m_style.InactiveStartColor);
    g.setColorAt(1, active ? m_style.EndColor : m_style.InactiveEndColor);
    p.fillRect(rect(), g);

    int x = 3;
    const QIcon icon = m_window->windowIcon();
    if (!icon.isNull()) {
        const int side = 16;
        icon.paint(&p, QRect(x, (height() - side) / 2, side, side));
        x += side + 4;
    }
    int right = width() - 2;
    for (QToolButton *b : {m_btnClose, m_btnMax, m_btnMin})
        if (b)
            right = qMin(right, b->x() - 2);
    p.setFont(captionFont());
    p.setPen(active ? m_style.FontColor : m_style.InactiveFontColor);
    // qMax keeps the width from going negative on a bar too narrow for the icon and buttons.
    const QRect textRect(x, 0, qMax(0, right - x), height());
    // The title is cut with an ellipsis at the right to fit the space between the icon and the
    // buttons.
    const QString title = p.fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

void tCaptionBar::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Only the press is recorded; the move itself waits in mouseMoveEvent.
        m_pressed = true;
        m_manualMove = false;
        m_pressGlobal = e->globalPosition().toPoint();
        m_startPos = m_window->pos();
        e->accept();
        return;
    }
    if (e->button() == Qt::RightButton) {
        // The window menu opens at the pointer's global position.
        m_frame->showWindowMenu(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void tCaptionBar::mouseMoveEvent(QMouseEvent *e)
{
    // Moves count only while our own left press is in progress and the left button is still held.
    if (!m_pressed || !(e->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    const QPoint global = e->globalPosition().toPoint();
    if (m_manualMove) {
        // In a manual move the window goes to its start position plus the pointer's offset since
        // the press.
        m_window->move(m_startPos + (global - m_pressGlobal));
        return;
    }
    // Below the drag distance nothing moves, so the presses of a double click leave the window in
    // place.
    if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    // A maximised window is not moved by dragging.
    if (m_window->isMaximized())
        return;
    // The window manager moves the window where it can; otherwise (no window
    // manager, offscreen) the window follows the mouse by itself.
    QWindow *wh = m_window->windowHandle();
    if (wh && wh->startSystemMove()) {
        // The press state is cleared, so later events of this press are ignored, and the frame is
        // told to watch the system move.
        m_pressed = false;
        m_frame->watchSystemMove();
        return;
    }
    m_manualMove = true;
    // Fallback move: the override cursor shows the move and is restored on release.
    QApplication::setOverrideCursor(Qt::SizeAllCursor);
    m_window->move(m_startPos + (global - m_pressGlobal));
}

void tCaptionBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        // Only a manual move needs its cursor restored and the frame told that the move has ended.
        if (m_manualMove) {
            m_manualMove = false;
            QApplication::restoreOverrideCursor();
            m_frame->finishMoveSize();
        }
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void tCaptionBar::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Never maximise or restore here: the double click is the About action.
        m_pressed = false;
        e->accept();
        emit aboutRequested();
        return;
    }
    QWidget::mouseDoubleClickEvent(e);
}
