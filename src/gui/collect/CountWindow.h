#pragma once
// The small window that reports a finished copy or move, with the toggle
// that stops these reports from then on.
#include "gui/util/KovrinWindow.h"

class QLabel;
class TQuorBitBtn;
class TQuorLabel;
class QPushButton;

class TfrmCount : public tFramedDialog {
    Q_OBJECT
public:
    explicit TfrmCount(QWidget *parent = nullptr);

    QLabel *imgTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *imgShow = nullptr;
    TQuorLabel *lblShow = nullptr; // clicking it toggles the option
    TQuorBitBtn *btnClose = nullptr;

    void ShowClick();
    void CloseClick();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void FormCreate();
    void FormActivate();
    void drawShowImage();
};

extern bool ResultActivated;

// Shows the report modally; returns when the window is closed.
void ShowCopyMoveResult(const QString &Text);
