#pragma once
// The splash window shown from the start until the main window is first
// activated.
#include <QWidget>

class QLabel;
class tShadowLabel;

class TfrmLoading : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLoading(QWidget *parent = nullptr);

    QWidget *pnlGeneralPanel = nullptr;
    QWidget *pnlGeneralWork = nullptr;
    QLabel *imgIcon = nullptr;
    tShadowLabel *lblLoading = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormCreate();
    void FormShow();
};

// Creates and shows the splash and lets it paint before anything slow runs.
void ShowSplashWindow();
// Hides and frees the splash (first activation of the main window).
void FreeSplashWindow();
TfrmLoading *SplashWindow();
