#pragma once
// The program's own modal message window. One instance per message: created,
// shown modally and freed by ShowMsgWindow (Messages.cpp).
#include "gui/texts/Messages.h"
#include "gui/util/KovrinWindow.h"

#include <QIcon>

class QLabel;
class TQuorBitBtn;

class TfrmQuorMsg : public tFramedDialog {
    Q_OBJECT
public:
    explicit TfrmQuorMsg(QWidget *parent = nullptr); // FormCreate

    // Step 3 to 6 of a showing: sound, buttons and their captions, the text
    // font of the kind, the text, the icon.
    void PrepareKind(tMsgKind Kind, const QString &Text);

    // Lays the window out once per showing (guarded by MsgActivated): size
    // after the label, buttons in the bottom right corner, centred.
    void FormActivate();

    QWidget *pnlGeneralPanel;
    QLabel *imgIcon;
    QLabel *lblTitle;
    QWidget *pnlButton;
    TQuorBitBtn *btnOk;
    TQuorBitBtn *btnClose;

    static constexpr int MinWidth = 218;
    static constexpr int MinHeight = 114;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void HelpKey() override;   // F1: the About window over the message
    void EscapeKey() override; // Esc: close, answer false

private:
    void btnOkClick();
};

// The standard icon of a message kind, from the desktop's icon theme (the
// style's own icon where the theme has none).
QIcon MsgKindIcon(tMsgKind Kind);
// The text as the label shows it: every "\r" (or "\r\n") is a line break.
QString MsgLabelText(const QString &Text);
