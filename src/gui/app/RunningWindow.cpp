/*
 * Shows a borderless oval notice that the program is already running, and blocks until it is
 * closed. ShowAlreadyRunning builds the window, centres it in the primary work area, and runs a
 * local event loop that ends on the closed signal emitted from closeEvent. The whole face can be
 * dragged, the labels included, because an event filter forwards their mouse events to the
 * window's own handlers. Dragging and the two saved positions are the state that a drag shares
 * between press, move and release.
 */
#include "gui/app/RunningWindow.h"

#include "core/app/AppName.h"
#include "gui/ui/About.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/ShadowLabel.h"
#include "gui/util/Sound.h"
#include "gui/util/WindowHelpers.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

TfrmRunning::TfrmRunning(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Window)
{
    FormCreate();
}

void TfrmRunning::FormCreate()
{
    PlayResourceSound(QStringLiteral("QuorRunning"));
    setFixedSize(500, 160);
    setWindowTitle(AppNameText());
    setWindowIcon(AppIcon());
    SetCursorSlot(this, crArrow3D);

    QFont textFont(QStringLiteral("MS Sans Serif"));
    textFont.setBold(true);
    textFont.setPixelSize(19);
    lblText = new tShadowLabel(this);
    lblText->setFont(textFont);
    lblText->setTextColor(QColor(0, 255, 255));
    lblText->setShadowColor(Qt::black);
    lblText->setText(QStringLiteral("Program is already running"));
    // Fits the label to its text before placing it at its fixed left edge.
    lblText->adjustSize();
    lblText->move(112, 30);

    QFont titleFont(QStringLiteral("MS Sans Serif"));
    titleFont.setBold(true);
    titleFont.setPixelSize(32);
    lblTitle = new tShadowLabel(this);
    lblTitle->setFont(titleFont);
    lblTitle->setTextColor(Qt::white);
    lblTitle->setShadowColor(Qt::black);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setGeometry(30, 60, 440, 37);
    lblTitle->setText(AppNameText());

    QFont btnFont(QStringLiteral("MS Sans Serif"));
    btnFont.setBold(true);
    btnFont.setPixelSize(19);
    btnClose = new TQuorBitBtn(this);
    btnClose->setFont(btnFont);
    btnClose->setFontColor(Qt::red);
    btnClose->setFontColorMove(QColor(255, 0, 255));
    btnClose->setFontStyleMove(fsBold);
    btnClose->setText(QStringLiteral("Close"));
    btnClose->setGeometry(192, 110, 96, 28);
    // The button takes no focus, so the window keeps it and Escape and F1 still reach
    // keyPressEvent.
    btnClose->setFocusPolicy(Qt::NoFocus);
    SetCursorSlot(btnClose, crHand3D);
    connect(btnClose, &QPushButton::clicked, this, &TfrmRunning::btnCloseClick);

    // Only the labels are filtered, so a press on them starts a drag while the button still
    // clicks.
    for (QWidget *w : {static_cast<QWidget *>(lblText), static_cast<QWidget *>(lblTitle)})
        w->installEventFilter(this);
    // The elliptical mask cuts the window to an oval; showEvent applies it again with the size the
    // window has once shown.
    setMask(QRegion(0, 0, width(), height(), QRegion::Ellipse));
    setFocusPolicy(Qt::StrongFocus);
}

void TfrmRunning::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    setMask(QRegion(0, 0, width(), height(), QRegion::Ellipse));
}

void TfrmRunning::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Black fills the whole rectangle, then the red oval is drawn 10 px inside the mask on every
    // side, leaving a black rim.
    p.fillRect(rect(), Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawEllipse(QRect(10, 10, 480, 140)); // Shape
}

void TfrmRunning::btnCloseClick() { close(); }

void TfrmRunning::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        close();
    else if (e->key() == Qt::Key_F1)
        ShowAboutWindow();
}

void TfrmRunning::mousePressEvent(QMouseEvent *e)
{
    // The override cursor is pushed only when no drag is running, so each press pushes one cursor
    // and the release pops one.
    if (!Dragging)
        SetOverrideCursorSlot(crMove3D);
    Dragging = true;
    // Global positions are used because events forwarded from a label are local to that label.
    // With a press at (100,100), the window at (300,200) and the mouse now at (130,90), the window
    // moves to (330,190).
    m_dragStart = e->globalPosition().toPoint();
    m_windowStart = pos();
}

void TfrmRunning::mouseMoveEvent(QMouseEvent *e)
{
    if (Dragging)
        move(m_windowStart + (e->globalPosition().toPoint() - m_dragStart));
}

void TfrmRunning::mouseReleaseEvent(QMouseEvent *)
{
    if (Dragging)
        RestoreOverrideCursor();
    // Both cursors are set afresh after every release, whether or not a drag took place.
    SetCursorSlot(this, crArrow3D);
    SetCursorSlot(btnClose, crHand3D);
    if (Dragging)
        FitWindowToWorkArea(this);
    Dragging = false;
}

bool TfrmRunning::eventFilter(QObject *obj, QEvent *e)
{
    // The labels are part of the face: a drag may start on them too.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(e));
        // Returning true consumes the event, so the label does not handle it as well.
        return true;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent *>(e));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent *>(e));
        return true;
    default:
        return QWidget::eventFilter(obj, e);
    }
}

void TfrmRunning::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    // The signal comes after the base handling and is what ends the local loop in
    // ShowAlreadyRunning.
    emit closed();
}

void ShowAlreadyRunning()
{
    TfrmRunning w;
    // Application modal, so the program's other windows cannot be used while the notice is up.
    w.setWindowModality(Qt::ApplicationModal);
    const tPoint32 p = CenterInWorkArea(PrimaryWorkArea(), w.width(), w.height());
    w.move(p.X, p.Y);
    QEventLoop loop;
    QObject::connect(&w, &TfrmRunning::closed, &loop, &QEventLoop::quit);
    w.show();
    w.activateWindow();
    w.setFocus();
    // Returns once closed is emitted; the window lives on the stack for the whole time the loop
    // runs.
    loop.exec();
}
