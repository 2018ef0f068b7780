/*
 * Builds, shows and frees the splash window. ShowSplashWindow creates the one window, puts it in
 * the middle of the primary work area and forces a first paint. Showing it runs FormShow, which
 * slides the window in from the bottom-right corner of its screen to that place. g_splash tracks
 * the window so SplashWindow and FreeSplashWindow can find it, and it becomes null once the window
 * is deleted.
 */
#include "gui/app/SplashWindow.h"

#include "core/texts/LangTexts.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/ShadowLabel.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

// A guarded pointer: deleting the window sets it to null, so SplashWindow then returns null and a
// second FreeSplashWindow does nothing.
static QPointer<TfrmLoading> g_splash;

TfrmLoading *SplashWindow() { return g_splash; }

TfrmLoading::TfrmLoading(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    FormCreate();
}

void TfrmLoading::FormCreate()
{
    setFixedSize(345, 108);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlGeneralPanel = new QWidget(this);
    pnlGeneralPanel->setAutoFillBackground(true);
    QPalette olive = pnlGeneralPanel->palette();
    olive.setColor(QPalette::Window, QColor(128, 128, 0));
    pnlGeneralPanel->setPalette(olive);
    outer->addWidget(pnlGeneralPanel);
    auto *ol = new QVBoxLayout(pnlGeneralPanel);
    ol->setContentsMargins(10, 10, 10, 10);
    pnlGeneralWork = new QWidget(pnlGeneralPanel);
    pnlGeneralWork->setAutoFillBackground(true);
    QPalette white = pnlGeneralWork->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlGeneralWork->setPalette(white);
    ol->addWidget(pnlGeneralWork);

    imgIcon = new QLabel(pnlGeneralWork);
    imgIcon->setGeometry(10, 10, 64, 64);
    lblLoading = new tShadowLabel(pnlGeneralWork);
    lblLoading->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    QFont lf(QStringLiteral("Times New Roman"));
    lf.setBold(true);
    lf.setPixelSize(64);
    lblLoading->setText(QStringLiteral("Loading"));
    // When Language is 1 the text is replaced and the font switches from 64 pixels to 36 points.
    if (Language == 1) {
        lf.setPointSize(36);
        lblLoading->setText(QString::fromUtf8("Загрузка  "));
    }
    lblLoading->setFont(lf);
    lblLoading->setTextColor(Qt::red);
    lblLoading->setShadowColor(Qt::yellow);
    lblLoading->setShadowSize(2);
    lblLoading->setShadowPos(tShadowLabel::UpperRight);
    // x = 345 − 20 − 20 − 233 − 8 = 64, width 233 + 8 = 241 and height 64 + 6 = 70, so the label's
    // right edge sits at 305 in the white panel.
    lblLoading->setGeometry(345 - 20 - 20 - 233 - 8, 4, 233 + 8, 64 + 6);

    SetCursorSlot(this, crWait3D);
    SetCursorSlot(pnlGeneralPanel, crWait3D);
    SetCursorSlot(pnlGeneralWork, crWait3D);
    DrawIconScaled(AppIcon(), imgIcon);
}

void TfrmLoading::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TfrmLoading::FormShow()
{
    // The window grows out of the bottom-right corner of the screen.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the window stays where it was placed and does not slide.
    if (!s)
        return;
    // The slide ends wherever the window stands when it is shown, so ShowSplashWindow must move it
    // before calling show.
    const QRect end = geometry();
    const QRect scr = s->geometry();
    auto *anim = new QPropertyAnimation(this, "geometry", this);
    anim->setDuration(150);
    anim->setStartValue(QRect(scr.right() - 1, scr.bottom() - 1, 1, 1));
    anim->setEndValue(end);
    // A fixed-size window cannot be animated through its geometry; only the
    // position moves, which keeps the effect without a resize.
    anim->setStartValue(QRect(scr.right() - end.width(), scr.bottom() - end.height(), end.width(), end.height()));
    // The animation deletes itself when it is done. It is also a child of the window, so it goes
    // with the window if the window is freed first.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShowSplashWindow()
{
    auto *w = new TfrmLoading;
    g_splash = w;
    const tPoint32 p = CenterInWorkArea(PrimaryWorkArea(), w->width(), w->height());
    // Placed before show, because showEvent takes this position as the end of the slide.
    w->move(p.X, p.Y);
    w->show();
    w->repaint();
    QCoreApplication::processEvents();
}

void FreeSplashWindow()
{
    if (g_splash) {
        g_splash->hide();
        delete g_splash.data();
    }
}
