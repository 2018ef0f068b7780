/*
 * The dump viewer window, built in full by its constructor: a stacked page that shows a large
 * "duplicating" label while a file opens and then the hex view, a toolbar with one page of buttons
 * for each language, and a status bar with the fitted path and a search progress panel.
 * ShowFileDump sets the file-scope state and runs the window modally. The first activation, or the
 * queued call after the first show, loads the file. A search goes through RunSearch, which either
 * finds at once and hands the offset to SearchDone, or starts a background find whose answer comes
 * back through BackgroundSearchFinished; DumpSearchStart carries the offset from one search to the
 * next.
 */
#include "gui/viewer/DumpViewer.h"

#include "core/app/AppName.h"
#include "core/util/Format.h"
#include "core/util/TextMeasure.h"
#include "gui/texts/Messages.h"
#include "gui/ui/About.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/FindDialog.h"
#include "gui/ui/Look.h"
#include "gui/ui/MenuImages.h"
#include "gui/ui/ShadowLabel.h"
#include "gui/util/FileDialogs.h"
#include "gui/util/MeasureCanvas.h"
#include "gui/util/Shell.h"
#include "gui/util/Sound.h"
#include "gui/util/WindowHelpers.h"
#include "gui/viewer/Calculator.h"
#include "gui/viewer/HexView.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QByteArray DumpFileName;
bool DumpShowOpen = false;
// Cleared by ShowFileDump and set by FormActivate, so each viewer loads its file once however
// often the window is activated.
bool DumpActivated = false;
bool DumpFindDialogOpen = false;
// Not reset by ShowFileDump; pmFindClick sets it to 0 before a new search, and pmAgain stays
// disabled until then.
qint64 DumpSearchStart = 0;
// Indexed by Language; FormCreate sizes the window for this caption before it is shown.
const tLangText DumpCaption = {{"Viewing file in hexadecimal / binary format",
                                "Просмотр файла в шестнадцатеричном / двоичный формате"}};

namespace {

// A 2-pixel raised vertical line that separates the toolbar panels.
QFrame *ThinBevel(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Raised);
    f->setFixedWidth(2);
    return f;
}

// The button never takes focus, so keys stay with the hex view. Its height of 22 fits the 26-pixel
// toolbar less the panel's margins of 2 above and 2 below.
QToolButton *SpeedButton(QWidget *parent, int width, const QColor &color)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(width, 22);
    b->setFont(PixelFont("MS Sans Serif", 11, true));
    SetTextColor(b, color);
    return b;
}

} // namespace

// Widgets first, then the finder and the menus, and FormCreate last: SetViewerTexts needs every
// panel, button and action, and watchKeys only reaches children that already exist.
TfrmFlDumpER::TfrmFlDumpER(QWidget *parent) : tFramedDialog(parent, biMaximize, true)
{
    setFont(PixelFont("MS Sans Serif", 11));
    tCaptionStyle cs = captionBar()->captionStyle();
    cs.FontFace = QStringLiteral("Trebuchet MS");
    cs.FontPointSize = 14; // 19 pixels
    cs.Bold = true;
    cs.FontColor = clAqua;
    frame()->setCaptionStyle(cs);
    setWindowTitle(AppNameText());

    auto *root = new QVBoxLayout(this);
    root->setSpacing(0);

    // pages: the "Duplicate..." panel while a file opens, then the viewer
    PanelPageControl = new QWidget(this);
    auto *ppc = new QVBoxLayout(PanelPageControl);
    ppc->setContentsMargins(0, 0, 0, 0);
    PageControl = new QStackedWidget(PanelPageControl);
    PageControl->setFocusPolicy(Qt::NoFocus);
    ppc->addWidget(PageControl);
    tbsSwap = new QWidget(PageControl);
    tbsStarting = new QWidget(PageControl);
    tbsViewer = new QWidget(PageControl);
    PageControl->addWidget(tbsSwap);
    PageControl->addWidget(tbsStarting);
    PageControl->addWidget(tbsViewer);

    pnlStarting = new QWidget(tbsStarting);
    (new QVBoxLayout(tbsStarting))->addWidget(pnlStarting);
    tbsStarting->layout()->setContentsMargins(0, 0, 0, 0);
    lblStarting = new tShadowLabel(pnlStarting);
    lblStarting->setAlignment(Qt::AlignCenter);
    lblStarting->setFont(PixelFont("Times New Roman", 64, true));
    lblStarting->setTextColor(clAqua);
    lblStarting->setShadowColor(clNavy);
    lblStarting->setShadowSize(2);
    lblStarting->setShadowPos(tShadowLabel::UpperRight);
    auto *sl = new QVBoxLayout(pnlStarting);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(lblStarting);

    pnlViewer = new QWidget(tbsViewer);
    (new QVBoxLayout(tbsViewer))->addWidget(pnlViewer);
    tbsViewer->layout()->setContentsMargins(0, 0, 0, 0);
    auto *vl = new QVBoxLayout(pnlViewer);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->setSpacing(0);
    pnlToolbar = new QWidget(pnlViewer);
    pnlToolbar->setFixedHeight(26);
    auto *tl = new QHBoxLayout(pnlToolbar);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    pnlBevel = new QWidget(pnlToolbar);
    pnlBevel->setFixedWidth(10);
    auto *bl = new QHBoxLayout(pnlBevel);
    bl->setContentsMargins(4, 2, 4, 2);
    bl->addWidget(ThinBevel(pnlBevel));
    _Notebook = new QStackedWidget(pnlToolbar);
    _Notebook->setFont(PixelFont("MS Sans Serif", 11, true));
    tl->addWidget(pnlBevel);
    tl->addWidget(_Notebook, 1);
    // Page 0 is built first so that each page's index in _Notebook equals its language number,
    // which SetViewerTexts relies on.
    buildToolbarPage(0);
    buildToolbarPage(1);
    BevelForm = new QFrame(pnlViewer);
    BevelForm->setFrameShape(QFrame::HLine);
    BevelForm->setFrameShadow(QFrame::Raised);
    BevelForm->setFixedHeight(2);
    pnlView = new QWidget(pnlViewer);
    auto *pv = new QVBoxLayout(pnlView);
    pv->setContentsMargins(5, 5, 5, 5);
    ATBinHex = new tHexView(pnlView);
    pv->addWidget(ATBinHex);
    vl->addWidget(pnlToolbar);
    vl->addWidget(BevelForm);
    vl->addWidget(pnlView, 1);

    // status bar
    pnlStatus = new QFrame(this);
    static_cast<QFrame *>(pnlStatus)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlStatus->setFixedHeight(18);
    auto *st = new QHBoxLayout(pnlStatus);
    st->setContentsMargins(1, 1, 1, 1);
    st->setSpacing(0);
    lblPathNull = new QLabel(pnlStatus);
    lblPathNull->setFixedWidth(3);
    pnlPath = new QWidget(pnlStatus);
    auto *pp = new QHBoxLayout(pnlPath);
    pp->setContentsMargins(0, 0, 0, 0);
    lblPath = new QLabel(pnlPath);
    lblPath->setFont(PixelFont("MS Sans Serif", 13));
    SetTextColor(lblPath, clNavy);
    // Ignored width keeps a long path from widening the status bar; FormResize cuts the text to
    // pnlPath's width instead.
    lblPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pp->addWidget(lblPath);
    pnlSearch = new QWidget(pnlStatus);
    auto *ps = new QHBoxLayout(pnlSearch);
    ps->setContentsMargins(4, 0, 4, 0);
    ps->setSpacing(4);
    lblSearch = new QLabel(pnlSearch);
    lblSearch->setFont(PixelFont("MS Sans Serif", 11));
    SetTextColor(lblSearch, clNavy);
    prbSearch = new QProgressBar(pnlSearch);
    prbSearch->setRange(0, 100);
    prbSearch->setFixedSize(110, 14);
    prbSearch->setFont(PixelFont("MS Sans Serif", 11));
    btnSearchCancel = SpeedButton(pnlSearch, 68, clRed);
    btnSearchCancel->setFixedHeight(14);
    ps->addWidget(lblSearch);
    ps->addWidget(prbSearch);
    ps->addWidget(btnSearchCancel);
    // Shown only while a background search runs; RunSearch shows it and BackgroundSearchFinished
    // hides it.
    pnlSearch->hide();
    imgResize = new QLabel(pnlStatus);
    imgResize->setFixedSize(16, 16);
    st->addWidget(lblPathNull);
    st->addWidget(pnlPath, 1);
    st->addWidget(pnlSearch);
    st->addWidget(imgResize);

    root->addWidget(PanelPageControl, 1);
    root->addWidget(pnlStatus);

    // dialogs and menus
    FindDialog = new tFindDialog(this);
    // Searches only run forward from DumpSearchStart, so the direction choice is fixed at down.
    FindDialog->setDirectionEnabled(false);
    FindDialog->setDown(true);
    connect(FindDialog, &tFindDialog::find, this, &TfrmFlDumpER::FindDialogFind);
    connect(FindDialog, &tFindDialog::closed, this, &TfrmFlDumpER::FindDialogClose);
    connect(ATBinHex, &tHexView::searchProgress, prbSearch, &QProgressBar::setValue);
    connect(ATBinHex, &tHexView::searchFinished, this, &TfrmFlDumpER::BackgroundSearchFinished);
    // cancelFind ends the search with searchFinished marked cancelled, so BackgroundSearchFinished
    // hides the panel without asking anything.
    connect(btnSearchCancel, &QToolButton::clicked, ATBinHex, &tHexView::cancelFind);

    pmSearch = new QMenu(this);
    pmFind = pmSearch->addAction(ViewerImage(1), QString(), this, &TfrmFlDumpER::pmFindClick);
    pmAgain = pmSearch->addAction(ViewerImage(2), QString(), this, &TfrmFlDumpER::pmAgainClick);
    pmTools = new QMenu(this);
    pmCopy = pmTools->addAction(ViewerImage(4), QString(), this, &TfrmFlDumpER::pmCopyClick);
    pmReview = pmTools->addMenu(ViewerImage(7), QString());
    // The tags 1 for hex and 0 for binary are what pmHexBinClick tests.
    pmHex = pmReview->addAction(ViewerImage(5), QString(), this, [this] { pmHexBinClick(1); });
    pmBin = pmReview->addAction(ViewerImage(6), QString(), this, [this] { pmHexBinClick(0); });
    pmToolSeparator1 = pmTools->addSeparator();
    pmProperties = pmTools->addAction(ViewerImage(3), QString(), this, &TfrmFlDumpER::pmPropertiesClick);
    pmCalculator = pmTools->addAction(ViewerImage(0), QString(), this, &TfrmFlDumpER::pmCalculatorClick);
    // The shortcuts are shown in the menus only; the window's own key
    // handling runs them, so they obey the items' enabling.
    for (auto [a, key] : {std::pair{pmFind, QKeySequence(Qt::CTRL | Qt::Key_F)},
                          std::pair{pmAgain, QKeySequence(Qt::Key_F3)},
                          std::pair{pmCopy, QKeySequence(Qt::CTRL | Qt::Key_C)}}) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    // Stays disabled until a Find dialog has been opened; pmAgainClick checks this because F3
    // reaches it through FormKeyDown, not through the action.
    pmAgain->setEnabled(false);
    pmHex->setData(1);
    pmBin->setData(0);
    // pmCopy follows the selection as it stands when the Tools menu opens.
    connect(pmTools, &QMenu::aboutToShow, this, [this] { pmCopy->setEnabled(ATBinHex->selLength() > 0); });

    FormCreate();
}

// Both pages hold the same five buttons; only the widths differ. Each panel is its button's width
// plus 2, e.g. 68 + 2 = 70 for the first Close button; the Search and Tools panel holds both, e.g.
// 78 + 113 = 191 in 195 on page 1.
void TfrmFlDumpER::buildToolbarPage(int lang)
{
    const bool en = lang == 0;
    auto *page = new QWidget(_Notebook);
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The bevel goes after the buttons, or before them when right is set, as for the About panel
    // at the right end.
    auto panel = [&](int width, std::initializer_list<QToolButton *> buttons, bool right) {
        auto *p = new QWidget(page);
        p->setFixedWidth(width);
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(1, 2, 0, 2);
        l->setSpacing(0);
        if (right)
            l->addWidget(ThinBevel(p));
        for (QToolButton *b : buttons) {
            // The button is made on the page and moved into its panel, so the panel's layout
            // places it.
            b->setParent(p);
            l->addWidget(b);
        }
        l->addStretch(1);
        if (!right)
            l->addWidget(ThinBevel(p));
        return p;
    };
    QToolButton *close = SpeedButton(page, en ? 68 : 83, clRed);
    QToolButton *open = SpeedButton(page, en ? 68 : 83, clNavy);
    QToolButton *search = SpeedButton(page, 78, clBlue);
    QToolButton *tools = SpeedButton(page, en ? 68 : 113, clMaroon);
    QToolButton *about = SpeedButton(page, en ? 62 : 111, clOlive);
    QWidget *pClose = panel(en ? 70 : 85, {close}, false);
    QWidget *pOpen = panel(en ? 70 : 85, {open}, false);
    QWidget *pButton = panel(en ? 150 : 195, {search, tools}, false);
    QWidget *pAbout = panel(en ? 66 : 115, {about}, true);
    h->addWidget(pClose);
    h->addWidget(pOpen);
    h->addWidget(pButton);
    h->addStretch(1);
    h->addWidget(pAbout);
    _Notebook->addWidget(page);

    connect(close, &QToolButton::clicked, this, &TfrmFlDumpER::CloseClick);
    connect(open, &QToolButton::clicked, this, &TfrmFlDumpER::btnOpenClick);
    // Each handler gets its own button, so the menu opens under whichever language's button was
    // pressed.
    connect(search, &QToolButton::clicked, this, [this, search] { btnSearchClick(search); });
    connect(tools, &QToolButton::clicked, this, [this, tools] { btnToolsClick(tools); });
    connect(about, &QToolButton::clicked, this, &TfrmFlDumpER::btnAboutClick);
    (en ? btnClose_E : btnClose_R) = close;
    (en ? btnOpen_E : btnOpen_R) = open;
    (en ? btnSearch_E : btnSearch_R) = search;
    (en ? btnTools_E : btnTools_R) = tools;
    (en ? btnAbout_E : btnAbout_R) = about;
    (en ? pnlClose_E : pnlClose_R) = pClose;
    (en ? pnlOpen_E : pnlOpen_R) = pOpen;
    (en ? pnlButton_E : pnlButton_R) = pButton;
    (en ? pnlAbout_E : pnlAbout_R) = pAbout;
}

// At least 690 wide, or the caption's width plus the frame when that is wider, and 444 high.
void TfrmFlDumpER::FormCreate()
{
    // Wide enough for the caption the first activation gives it.
    resize(qMax(690, captionBar()->widthForTitle(DumpCaption[Language]) + frame()->frameWidth()), 444);
    CenterWindow(this);
    setWindowIcon(AppIcon());
    AddSystemMenuAbout(this);
    SetSizeGripImage(imgResize);
    SetViewerTexts();
    // Keys reach the window before its controls (Esc, Ctrl+C, Ctrl+F, F1, F3).
    watchKeys(this);
}

// Every child of this window gets the filter; the find dialog and the menus are windows of their
// own and are passed over.
void TfrmFlDumpER::watchKeys(QWidget *w)
{
    for (QWidget *c : w->findChildren<QWidget *>())
        if (c->window() == this)
            c->installEventFilter(this);
}

void TfrmFlDumpER::SetViewerTexts()
{
    const bool en = Language == 0;
    pnlOpen_E->setVisible(DumpShowOpen);
    // isVisibleTo reads the visibility just set even before the window is shown, so both pages
    // agree on the Open panel.
    pnlOpen_R->setVisible(pnlOpen_E->isVisibleTo(pnlOpen_E->parentWidget()));
    // The gap between the widths with and without Open is that panel's width: 372 - 302 = 70 on
    // page 0 and 496 - 411 = 85 on page 1.
    static const int minWidth[2][2] = {{302, 372}, {411, 496}}; // [language][Open shown]
    setMinimumSize(minWidth[en ? 0 : 1][DumpShowOpen ? 1 : 0], 121);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    SetCursorSlot(pmSearch, crHand3D);
    SetCursorSlot(pmTools, crHand3D);
    SetCursorSlot(pmReview, crHand3D);
    pmFind->setText(TrL(txtFind));
    pmAgain->setText(TrL(txtSearchAgain) + QStringLiteral("   "));
    pmCopy->setText(TrL(txtCopySelectedText) + QStringLiteral("   "));
    pmReview->setTitle(TrL(txtReviewMode) + QLatin1Char(':'));
    pmHex->setText(TrL(txtHexMode));
    pmBin->setText(TrL(txtBinaryMode));
    pmProperties->setText(TrL(txtProperties));
    pmCalculator->setText(TrL(txtCalculator));

    for (QWidget *w : {pnlToolbar, pnlBevel, static_cast<QWidget *>(_Notebook)})
        SetCursorSlot(w, crArrow3D);
    // The low bit of Language picks the toolbar page.
    _Notebook->setCurrentIndex(Language & 1);

    // One entry per button; Search and Tools share a panel, so it appears twice.
    struct Pair {
        QWidget *panelE, *panelR;
        QToolButton *e, *r;
        const tLangText &caption, &hint;
    } pairs[] = {
        {pnlClose_E, pnlClose_R, btnClose_E, btnClose_R, txtClose, txtHintClose},
        {pnlOpen_E, pnlOpen_R, btnOpen_E, btnOpen_R, txtOpen, txtHintSelectSource},
        {pnlButton_E, pnlButton_R, btnSearch_E, btnSearch_R, txtSearch, txtHintMoreInfo},
        {pnlButton_E, pnlButton_R, btnTools_E, btnTools_R, txtTools, txtHintMoreInfo},
        {pnlAbout_E, pnlAbout_R, btnAbout_E, btnAbout_R, txtAbout, txtHintMoreInfo},
    };
    for (const Pair &p : pairs) {
        SetCursorSlot(p.panelE, crArrow3D);
        SetCursorSlot(p.panelR, crArrow3D);
        for (QToolButton *b : {p.e, p.r}) {
            SetCursorSlot(b, crHand3D);
            b->setText(TrL(p.caption));
            b->setToolTip(HintTooltip(TrL(p.hint)));
        }
        // The second page's button takes the colour and icon of the first, so the two pages look
        // alike.
        SetTextColor(p.r, p.e->palette().color(QPalette::ButtonText));
        p.r->setIcon(p.e->icon());
    }
    SetCursorSlot(pnlView, crArrow3D);
    SetCursorSlot(ATBinHex->viewport(), crArrow3D);
    lblStarting->setText(TrL(txtDuplicating));
    lblSearch->setText(TrL(txtSearchingFile));
    btnSearchCancel->setText(TrL(txtCancel));
    btnSearchCancel->setToolTip(HintTooltip(TrL(txtHintStopSearch)));
    FindDialog->setLanguage(Language & 1);
}

// Activation reaches FormActivate on every activation; its DumpActivated check lets only the first
// one act.
bool TfrmFlDumpER::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return tFramedDialog::event(e);
}

void TfrmFlDumpER::showEvent(QShowEvent *e)
{
    tFramedDialog::showEvent(e);
    // Where the window system does not activate a new window, the first show
    // loads the file all the same.
    QTimer::singleShot(0, this, &TfrmFlDumpER::FormActivate);
}

// The path is fitted first to the window's real width, and the title changes from the program's
// name to the viewer's caption.
void TfrmFlDumpER::FormActivate()
{
    if (DumpActivated)
        return;
    DumpActivated = true;
    FormResize();
    setWindowTitle(DumpCaption[Language]);
    LoadDumpFile();
}

// Every file opens in hex mode whatever mode was chosen before, so the hex item is disabled and
// the binary item enabled.
void TfrmFlDumpER::LoadDumpFile()
{
    ShowStage(stStarting);
    ATBinHex->openFile(DumpFileName);
    // Lets the window repaint after openFile, which may have shown an error message, before the
    // mode change and the switch of page.
    QCoreApplication::processEvents();
    ATBinHex->setMode(vbmodeHex);
    pmHex->setEnabled(false);
    pmBin->setEnabled(true);
    ShowStage(stViewer);
}

// Each panel gets its cursor in turn, and events are processed at the end so the new page and
// cursor show before the caller's work blocks the window.
void TfrmFlDumpER::ShowStage(tStage Stage)
{
    // The program's animated wait cursor while a file opens, its arrow after.
    const int slot = Stage == stStarting ? crWait3D : crArrow3D;
    SetCursorSlot(this, slot);
    SetCursorSlot(PanelPageControl, slot);
    if (Stage == stStarting) {
        SetCursorSlot(pnlStarting, slot);
        PageControl->setCurrentWidget(tbsStarting);
    } else {
        SetCursorSlot(pnlViewer, slot);
        PageControl->setCurrentWidget(tbsViewer);
        ATBinHex->setFocus();
    }
    SetCursorSlot(pnlStatus, slot);
    SetCursorSlot(pnlPath, slot);
    QCoreApplication::processEvents();
}

void TfrmFlDumpER::resizeEvent(QResizeEvent *e)
{
    tFramedDialog::resizeEvent(e);
    FormResize();
}

void TfrmFlDumpER::FormResize()
{
    // The label field starts null, so nothing is fitted until the status bar exists.
    if (!lblPath)
        return;
    const QString full = QFile::decodeName(DumpFileName);
    const QString shown = FitPathToWidth(full, lblPath->font(), pnlPath->width());
    lblPath->setText(shown);
    // The full path goes into the tooltip only when the shown text was shortened.
    lblPath->setToolTip(shown != full ? HintTooltip(QLatin1Char(' ') + full + QStringLiteral(" |")) : QString());
}

void TfrmFlDumpER::CloseClick() { reject(); }

// Cancelling first stops the worker, so its answer never reaches a closing window.
void TfrmFlDumpER::done(int result)
{
    // However the window closes, a search still running ends with it.
    ATBinHex->cancelFind();
    tFramedDialog::done(result);
}

void TfrmFlDumpER::btnAboutClick() { ShowAboutWindow(); }

// An empty list means the dialog was closed; of several chosen files only the first is shown. The
// path is fitted before loading so the status bar shows the new file during the duplicating page.
void TfrmFlDumpER::btnOpenClick()
{
    tOpenDialogTexts t;
    t.Filter = TrL(txtFilterAnyFile);
    t.LookIn = TrL(txtLookIn);
    t.FileName = TrL(txtFileNameLabel);
    t.FileType = TrL(txtFilesOfType);
    t.Accept = TrL(txtOpen);
    t.Reject = TrL(txtClose);
    const QList<QByteArray> files = FileDialogs().chooseSourceFiles(this, t);
    if (files.isEmpty())
        return;
    DumpFileName = files.first();
    FormResize();
    QCoreApplication::processEvents();
    LoadDumpFile();
}

void TfrmFlDumpER::btnSearchClick(QToolButton *sender)
{
    // The menu opens just below the button that was pressed.
    pmSearch->popup(sender->mapToGlobal(QPoint(0, sender->y() + 18)));
}

void TfrmFlDumpER::btnToolsClick(QToolButton *sender)
{
    pmTools->popup(sender->mapToGlobal(QPoint(0, sender->y() + 18)));
}

// If the dialog is still visible after execute, it is open without blocking: the next search
// starts at the top and F3 becomes usable. Otherwise no search was asked for and the flag is
// cleared.
void TfrmFlDumpER::pmFindClick()
{
    // A new find begins at the top: one still running would move the start.
    ATBinHex->cancelFind();
    FindDialog->move(pos());
    DumpFindDialogOpen = true;
    FindDialog->execute();
    if (FindDialog->isVisible()) {
        DumpSearchStart = 0;
        pmAgain->setEnabled(true);
    } else {
        DumpFindDialogOpen = false;
    }
}

void TfrmFlDumpER::pmAgainClick()
{
    if (pmAgain->isEnabled())
        FindDialogFind();
}

void TfrmFlDumpER::FindDialogClose() { DumpFindDialogOpen = false; }

// The dialog is closed after this handler returns; the text and case choice are copied first, so
// F3 repeats them once the dialog has gone.
void TfrmFlDumpER::FindDialogFind()
{
    if (DumpFindDialogOpen)
        QMetaObject::invokeMethod(FindDialog, &QWidget::close, Qt::QueuedConnection);
    // One search at a time: a request while one runs is dropped.
    if (ATBinHex->isSearching())
        return;
    m_searchText = FindDialog->findText();
    m_searchMatchCase = FindDialog->matchCase();
    RunSearch();
}

void TfrmFlDumpER::RunSearch()
{
    // Each round either starts a background search and returns, or searches at once; SearchDone
    // returns false only when the user chose to start over from the top, and the loop then
    // searches again from offset 0.
    for (;;) {
        if (ATBinHex->searchesInBackground(DumpSearchStart)) {
            prbSearch->setValue(0);
            pnlSearch->show();
            ATBinHex->startFind(m_searchText, false, m_searchMatchCase, DumpSearchStart);
            return;
        }
        if (SearchDone(ATBinHex->findText(m_searchText, false, m_searchMatchCase, DumpSearchStart)))
            return;
    }
}

// A match selects as many bytes as the text has characters, and the next search starts one byte
// further on: a match at 100 makes F3 search from 101, so overlapping matches are found. On a miss
// the user is asked whether to go on from the top; declining ends the search.
bool TfrmFlDumpER::SearchDone(qint64 found)
{
    if (found >= 0) {
        ATBinHex->setSelection(found, m_searchText.size(), true);
        DumpSearchStart = found + 1;
        ATBinHex->setFocus();
        return true;
    }
    PlayResourceSound(QStringLiteral("QuorIncorrec"));
    if (!ShowMsg(FormatMsg(TrL(txtNotFoundSearchAgain), {m_searchText, txtTopBottom[0][Language]}), mkConfirm))
        return true;
    DumpSearchStart = 0;
    return false;
}

// A cancelled search ends quietly; otherwise the answer is handled as in RunSearch, and a restart
// from the top may run in the background again.
void TfrmFlDumpER::BackgroundSearchFinished(qint64 found, bool cancelled)
{
    pnlSearch->hide();
    if (!cancelled && !SearchDone(found))
        RunSearch();
}

void TfrmFlDumpER::pmCopyClick()
{
    // The enabling is set when the Tools menu opens; Ctrl+C through FormKeyDown obeys it too.
    if (pmCopy->isEnabled())
        ATBinHex->copyToClipboard();
}

// Whichever mode is now in use has its menu item disabled, so the other is the only choice.
void TfrmFlDumpER::pmHexBinClick(int Tag)
{
    ATBinHex->setMode(Tag == 1 ? vbmodeHex : vbmodeBinary);
    pmHex->setEnabled(ATBinHex->mode() != vbmodeHex);
    pmBin->setEnabled(ATBinHex->mode() != vbmodeBinary);
    ATBinHex->setFocus();
}

void TfrmFlDumpER::pmPropertiesClick() { ShowFailureText(ShowFileProperties(DumpFileName)); }

void TfrmFlDumpER::pmCalculatorClick() { ShowCalculator(); }

// C and F count only with Ctrl; a key not handled here returns false and goes on to the usual
// handling.
bool TfrmFlDumpER::FormKeyDown(QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        // Esc stops a running search first; the next one closes the window.
        if (ATBinHex->isSearching())
            ATBinHex->cancelFind();
        else
            CloseClick();
        return true;
    case Qt::Key_C:
        if (!ctrl)
            return false;
        pmCopyClick();
        return true;
    case Qt::Key_F:
        if (!ctrl)
            return false;
        pmFindClick();
        return true;
    case Qt::Key_F1: ShowAboutWindow(); return true;
    case Qt::Key_F3: pmAgainClick(); return true;
    default: return false;
    }
}

// Key presses from any widget of this window come here before the widget sees them; a key
// FormKeyDown used stops here, so the hex view does not handle Ctrl+C or the rest a second time.
bool TfrmFlDumpER::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && obj->isWidgetType() && static_cast<QWidget *>(obj)->window() == this
        && FormKeyDown(static_cast<QKeyEvent *>(e)))
        return true;
    return tFramedDialog::eventFilter(obj, e);
}

// Presses that reach the dialog itself, with no child in the way.
void TfrmFlDumpER::keyPressEvent(QKeyEvent *e)
{
    if (!FormKeyDown(e))
        tFramedDialog::keyPressEvent(e);
}

// The file-scope state is set before the window is built, since its constructor reads DumpShowOpen
// and DumpFileName. The local object's destructor clears the find-dialog flag when the function is
// left by any path, so the next viewer does not start with it set.
void ShowFileDump(const QByteArray &nativePath, bool ShowOpen)
{
    DumpActivated = false;
    DumpFileName = nativePath;
    DumpShowOpen = ShowOpen;
    TfrmFlDumpER w(QApplication::activeWindow());
    struct Reset {
        ~Reset() { DumpFindDialogOpen = false; }
    } reset;
    w.exec();
}
