/*
 * Builds the program's own message window and runs one showing of it. The constructor places the
 * icon, the title label and the two buttons at fixed positions on a panel, then parks the window
 * just below the primary screen. PrepareKind then picks the sound, the buttons and their captions,
 * the title's font and colour, the text and the icon for the message kind. When the window is
 * shown or activated, FormActivate sizes it after the label, puts the buttons in the bottom right
 * corner and centres it, once per showing. Only the Yes button sets MsgAnswer; Close and Esc
 * reject, leaving the false that ShowMsgWindow set.
 */
#include "gui/texts/MessageWindow.h"

#include "core/app/AppName.h"
#include "core/texts/LangTexts.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/Look.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/util/Sound.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace {
// kTeal colours a button's caption while the mouse is over it; kPurple colours the exit question's
// title.
const QColor kTeal(0, 128, 128);
const QColor kPurple(128, 0, 128);

} // namespace

// The theme name is tried first and the style's icon only when the theme has none. Kinds not
// listed, mkInformation among them, keep the information pair; for example, mkRefusal gets
// "dialog-warning".
QIcon MsgKindIcon(tMsgKind Kind)
{
    const char *theme = "dialog-information";
    QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
    switch (Kind) {
    case mkError: theme = "dialog-error"; sp = QStyle::SP_MessageBoxCritical; break;
    case mkConfirm:
    case mkRefusal: theme = "dialog-warning"; sp = QStyle::SP_MessageBoxWarning; break;
    case mkQuestion:
    case mkExitQuestion: theme = "dialog-question"; sp = QStyle::SP_MessageBoxQuestion; break;
    default: break;
    }
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(theme));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(sp);
    return icon;
}

QString MsgLabelText(const QString &Text)
{
    QString t = Text;
    // "\r\n" is replaced before a lone "\r", so the pair becomes one break, not two: "a\r\nb\rc"
    // becomes "a\nb\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

TfrmQuorMsg::TfrmQuorMsg(QWidget *parent) : tFramedDialog(parent)
{
    setObjectName(QStringLiteral("frmQuorMsg"));
    setFont(PixelFont("MS Sans Serif", 11, false));
    SetTextColor(this, Qt::black);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    SetCursorSlot(this, crArrow3D);

    // The window can grow with its text but not shrink below this.
    setMinimumSize(MinWidth, MinHeight);
    resize(MinWidth, MinHeight);
    // Out of sight until FormActivate has laid it out.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(0, s->geometry().height() + 1);
    setWindowIcon(QApplication::windowIcon());
    ReduceSystemMenu(this);

    pnlGeneralPanel = new QWidget(this);
    pnlGeneralPanel->setObjectName(QStringLiteral("pnlGeneralPanel"));
    // The panel is not in a layout, so FormActivate sets its geometry again after resizing the
    // window.
    pnlGeneralPanel->setGeometry(contentsRect());
    SetCursorSlot(pnlGeneralPanel, crArrow3D);

    imgIcon = new QLabel(pnlGeneralPanel);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(8, 8, 32, 32);

    lblTitle = new QLabel(pnlGeneralPanel);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setTextFormat(Qt::PlainText); // texts from files and the system are never markup
    lblTitle->setFont(PixelFont("Times New Roman", 16, false));
    SetTextColor(lblTitle, Qt::blue);
    lblTitle->move(48, 10);

    pnlButton = new QWidget(pnlGeneralPanel);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    // The 175 pixels hold btnOk at 0 to 75 and btnClose at 80 to 170; the panel's 30 pixel height
    // leaves 5 below the 25 pixel buttons.
    pnlButton->setFixedSize(175, 30);
    pnlButton->setFont(PixelFont("MS Sans Serif", 11, true));
    SetCursorSlot(pnlButton, crArrow3D);

    auto makeButton = [this](const char *name, int left, int width, const QColor &color, int px,
                             QStyle::StandardPixmap picture) {
        auto *b = new TQuorBitBtn(pnlButton);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 0, width, 25);
        b->setFont(PixelFont("MS Sans Serif", px, true));
        b->setFontColor(color);
        b->setFontColorMove(kTeal);
        b->setFontStyleMove(fsBold);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false); // Enter alone never answers a question
        b->setIcon(style()->standardIcon(picture, nullptr, b));
        SetCursorSlot(b, crHand3D);
        return b;
    };
    btnOk = makeButton("btnOk", 0, 75, QColor(0, 128, 0), 13, QStyle::SP_DialogYesButton);
    btnOk->setText(TrL(txtYes));
    btnClose = makeButton("btnClose", 80, 90, QColor(255, 0, 0), 11, QStyle::SP_DialogCancelButton);
    btnClose->setText(TrL(txtCancel));
    connect(btnOk, &QPushButton::clicked, this, &TfrmQuorMsg::btnOkClick);
    // Close rejects without touching MsgAnswer, so it answers false.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmQuorMsg::PrepareKind(tMsgKind Kind, const QString &Text)
{
    // Sound first: it plays on its own while the window is laid out.
    switch (Kind) {
    case mkInformation:
    case mkError: PlayBeep(bkWarning); break;
    case mkExitQuestion: PlayResourceSound(QStringLiteral("QuorIncorrec")); break;
    default: PlayBeep(bkInformation); break;
    }
    // Only the three asking kinds show Yes; the others offer Close alone.
    const bool ask = Kind == mkConfirm || Kind == mkQuestion || Kind == mkExitQuestion;
    btnOk->setVisible(ask);
    if (ask)
        btnOk->setText(TrL(txtYes));
    switch (Kind) {
    case mkConfirm:
    case mkExitQuestion: btnClose->setText(TrL(txtCancel)); break;
    case mkQuestion: btnClose->setText(TrL(txtNo)); break;
    default: btnClose->setText(TrL(txtClose)); break;
    }
    QFont f = lblTitle->font();
    // The exit question gets 14 point bold purple and a refusal 24 point bold red; the other kinds
    // keep the constructor's 16 pixel blue title.
    if (Kind == mkExitQuestion || Kind == mkRefusal) {
        f.setPointSize(Kind == mkExitQuestion ? 14 : 24);
        f.setBold(true);
        SetTextColor(lblTitle, Kind == mkExitQuestion ? kPurple : QColor(255, 0, 0));
    }
    // Qt fonts cover every script, so the character set chosen by
    // MsgSystemText needs no font change here.
    lblTitle->setFont(f);
    lblTitle->setText(MsgLabelText(Text));
    // The label's size is fitted to its text here, and FormActivate reads it to size the window.
    lblTitle->adjustSize();
    imgIcon->setPixmap(MsgKindIcon(Kind).pixmap(32, 32));
}

void TfrmQuorMsg::FormActivate()
{
    if (MsgActivated)
        return;
    MsgActivated = true;
    lblTitle->adjustSize();
    setWindowTitle(AppNameText());
    // The 40 pixels below the label make room for the button row. For example, a label 200 wide at
    // x 48 needs 256 plus 4 * EdgeWidth; when that is below 218, MinWidth is used.
    const int h = lblTitle->height() + lblTitle->y() + 40 + CaptionHeight + 4 * EdgeWidth;
    const int w = lblTitle->width() + lblTitle->x() + 8 + 4 * EdgeWidth;
    resize(qMax(w, MinWidth), qMax(h, MinHeight));
    pnlGeneralPanel->setGeometry(contentsRect());
    // The buttons sit flush with the bottom right corner of the panel.
    pnlButton->move(pnlGeneralPanel->width() - pnlButton->width(), pnlGeneralPanel->height() - pnlButton->height());
    CenterWindow(this);
}

void TfrmQuorMsg::showEvent(QShowEvent *e)
{
    // Laid out before it first appears, so it is never seen at its old place.
    FormActivate();
    tFramedDialog::showEvent(e);
}

void TfrmQuorMsg::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate(); // does nothing after the first layout of this showing
    tFramedDialog::changeEvent(e);
}

void TfrmQuorMsg::HelpKey() { RunAboutAction(); }

void TfrmQuorMsg::EscapeKey() { reject(); }

void TfrmQuorMsg::btnOkClick()
{
    // This is the only place that sets the answer to true.
    MsgAnswer = true;
    accept();
}
