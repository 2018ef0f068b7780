/*
 * Builds and runs the modal window that reports how many files were copied or moved.
 * ShowCopyMoveResult sets the text and runs the dialog. On the first activation the window swaps
 * its title for the program description and widens itself if the caption needs it; the global
 * ResultActivated makes sure this happens once. The icon and label at the bottom toggle the Show
 * option and save it at once, so when it is off, the next finished job shows no report.
 */
#include "gui/collect/CountWindow.h"

#include "core/app/AppName.h"
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/Look.h"
#include "gui/ui/MenuImages.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/QuorLabel.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// True once the current window has been activated. It is cleared before and after each showing, so
// the next window handles its first activation again.
bool ResultActivated = false;

TfrmCount::TfrmCount(QWidget *parent) : tFramedDialog(parent)
{
    FormCreate();
}

void TfrmCount::FormCreate()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    setWindowIcon(AppIcon());
    setWindowTitle(AppNameText());
    SetCursorSlot(this, crArrow3D); // the panels take it from the window
    tCaptionStyle cs = captionBar()->captionStyle();
    cs.FontFace = QStringLiteral("Trebuchet MS");
    cs.FontPointSize = 14; // 19 pixels
    cs.Bold = true;
    cs.FontColor = Qt::yellow;
    frame()->setCaptionStyle(cs);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto *top = new QHBoxLayout;
    imgTitle = new QLabel(this);
    imgTitle->setFixedSize(32, 32);
    imgTitle->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblTitle = new QLabel(this);
    QFont tf(QStringLiteral("Times New Roman"));
    tf.setPixelSize(29);
    tf.setBold(true);
    lblTitle->setFont(tf);
    QPalette purple = lblTitle->palette();
    purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
    lblTitle->setPalette(purple);
    top->addWidget(imgTitle, 0, Qt::AlignTop);
    top->addWidget(lblTitle, 1);
    v->addLayout(top, 1);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Raised);
    v->addWidget(bevel);

    auto *bottom = new QHBoxLayout;
    imgShow = new QLabel(this);
    imgShow->setFixedSize(16, 16);
    SetCursorSlot(imgShow, crHand3D);
    // The icon is a plain label, so its clicks reach this window only through its event filter.
    imgShow->installEventFilter(this);
    lblShow = new TQuorLabel(this);
    lblShow->setFont(PixelFont("MS Sans Serif", 13));
    lblShow->setFontColor(clMaroon);
    lblShow->setFontColorMove(clTeal);
    lblShow->setFontStyleMove(0);
    SetCursorSlot(lblShow, crHand3D);
    btnClose = new TQuorBitBtn(this);
    QFont bf(QStringLiteral("MS Sans Serif"));
    bf.setPixelSize(11);
    bf.setBold(true);
    btnClose->setFont(bf);
    btnClose->setFontColor(Qt::red);
    btnClose->setFontColorMove(QColor(0, 128, 128));
    btnClose->setFontStyleMove(fsBold);
    btnClose->setFixedSize(85, 25);
    btnClose->setIcon(MenuImage(0));
    btnClose->setFocusPolicy(Qt::NoFocus);
    SetCursorSlot(btnClose, crHand3D);
    bottom->addWidget(imgShow);
    bottom->addWidget(lblShow);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    v->addLayout(bottom);

    lblShow->setText(Tr(txtDoNotShow));
    lblShow->setToolTip(HintTooltip(Tr(txtHintDoNotShow)));
    imgShow->setToolTip(HintTooltip(Tr(txtHintDoNotShow)));
    btnClose->setText(Tr(txtClose));
    btnClose->setToolTip(HintTooltip(Tr(txtHintClose)));
    drawShowImage();

    connect(lblShow, &TQuorLabel::clicked, this, &TfrmCount::ShowClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmCount::CloseClick);
    ReduceSystemMenu(this);
    // 87 pixels of content plus the frame's own height, so the content keeps that height whatever
    // the frame adds.
    resize(517, 87 + frame()->frameHeight());
    CenterWindow(this);
}

// Pixmap 0 when reports are on, 1 when they are off.
void TfrmCount::drawShowImage() { imgShow->setPixmap(MenuPixmap(Show ? 0 : 1)); }

void TfrmCount::ShowClick()
{
    // The change is saved at once, not when the window closes.
    Show = !Show;
    drawShowImage();
    SaveSettings();
}

void TfrmCount::CloseClick() { reject(); }

bool TfrmCount::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == imgShow && e->type() == QEvent::MouseButtonRelease) {
        ShowClick();
        // Consumes the release, so the label does nothing more with it.
        return true;
    }
    return tFramedDialog::eventFilter(obj, e);
}

bool TfrmCount::event(QEvent *e)
{
    // FormActivate runs before the base class sees the event, and the event still goes on to the
    // base class.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return tFramedDialog::event(e);
}

void TfrmCount::FormActivate()
{
    if (ResultActivated)
        return;
    ResultActivated = true;
    // Only the first activation changes the title; later ones return above.
    setWindowTitle(Tr(txtProgramDescription));
    // The caption shows the description whole: wider where a language needs it.
    const int needed = captionBar()->widthForTitle(windowTitle()) + frame()->frameWidth();
    // The window only ever grows here. A title that needs less room leaves the width as it was.
    if (needed > width()) {
        resize(needed, height());
        CenterWindow(this);
    }
    // Lets the new title and size be handled before the activation event goes on.
    QCoreApplication::processEvents();
}

void ShowCopyMoveResult(const QString &Text)
{
    TfrmCount w(QApplication::activeWindow());
    w.lblTitle->setText(Text);
    ResultActivated = false;
    struct Reset {
        // Runs on leaving the function, even through an exception, so the flag never stays set for
        // the next report.
        ~Reset() { ResultActivated = false; }
    } reset;
    w.exec();
}
