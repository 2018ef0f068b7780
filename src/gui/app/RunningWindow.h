#pragma once
// The window a second instance shows before it ends: a red ellipse saying the
// program is already running, dragged by any point of its face.
#include <QPoint>
#include <QWidget>

class TQuorBitBtn;
class tShadowLabel;

class TfrmRunning : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRunning(QWidget *parent = nullptr);

    tShadowLabel *lblText = nullptr;
    tShadowLabel *lblTitle = nullptr;
    TQuorBitBtn *btnClose = nullptr;
    bool Dragging = false;

    void btnCloseClick();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormCreate();
    QPoint m_dragStart; // global position of the press
    QPoint m_windowStart;
};

// Shows the window modally and returns when it is closed.
void ShowAlreadyRunning();
