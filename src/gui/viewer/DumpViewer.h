#pragma once
// The dump viewer window: one file shown as a hexadecimal dump or as
// fixed-length lines of characters, with search, copy, mode switch, the
// file's properties and the desktop's calculator. Opened modally by
// ShowFileDump for the file of the main window's selected row.
#include "core/texts/LangTexts.h"
#include "gui/util/KovrinWindow.h"

#include <QByteArray>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class tFindDialog;
class tHexView;
class tShadowLabel;

// State of the viewer, kept for the whole run (one viewer exists at a time).
extern QByteArray DumpFileName;  // native path of the file being shown
extern bool DumpShowOpen;        // the Open button is shown
extern bool DumpActivated;       // the first activation has been handled
extern bool DumpFindDialogOpen;  // the Find dialog is open
extern qint64 DumpSearchStart;   // offset where the next search starts
extern const tLangText DumpCaption; // the viewer's own title

// Shows the file in the viewer modally; returns when the viewer is closed.
void ShowFileDump(const QByteArray &nativePath, bool ShowOpen);

class TfrmFlDumpER : public tFramedDialog {
    Q_OBJECT
public:
    explicit TfrmFlDumpER(QWidget *parent = nullptr);

    enum tStage { stStarting, stViewer };

    // status bar
    QWidget *pnlStatus = nullptr;
    QLabel *lblPathNull = nullptr;
    QLabel *imgResize = nullptr;
    QWidget *pnlPath = nullptr;
    QLabel *lblPath = nullptr;
    // shown while a search runs on the worker thread
    QWidget *pnlSearch = nullptr;
    QLabel *lblSearch = nullptr;
    QProgressBar *prbSearch = nullptr;
    QToolButton *btnSearchCancel = nullptr;
    // pages
    QWidget *PanelPageControl = nullptr;
    QStackedWidget *PageControl = nullptr;
    QWidget *tbsSwap = nullptr, *tbsStarting = nullptr, *tbsViewer = nullptr;
    QWidget *pnlStarting = nullptr;
    tShadowLabel *lblStarting = nullptr;
    QWidget *pnlViewer = nullptr, *pnlToolbar = nullptr, *pnlBevel = nullptr;
    QStackedWidget *_Notebook = nullptr;
    QFrame *BevelForm = nullptr;
    QWidget *pnlView = nullptr;
    tHexView *ATBinHex = nullptr;
    // the buttons of the two language pages
    QWidget *pnlClose_E = nullptr, *pnlClose_R = nullptr, *pnlOpen_E = nullptr, *pnlOpen_R = nullptr,
            *pnlButton_E = nullptr, *pnlButton_R = nullptr, *pnlAbout_E = nullptr, *pnlAbout_R = nullptr;
    QToolButton *btnClose_E = nullptr, *btnClose_R = nullptr, *btnOpen_E = nullptr, *btnOpen_R = nullptr,
                *btnSearch_E = nullptr, *btnSearch_R = nullptr, *btnTools_E = nullptr, *btnTools_R = nullptr,
                *btnAbout_E = nullptr, *btnAbout_R = nullptr;
    tFindDialog *FindDialog = nullptr;
    // menus
    QMenu *pmSearch = nullptr, *pmTools = nullptr, *pmReview = nullptr;
    QAction *pmFind = nullptr, *pmAgain = nullptr, *pmCopy = nullptr, *pmHex = nullptr, *pmBin = nullptr,
            *pmToolSeparator1 = nullptr, *pmProperties = nullptr, *pmCalculator = nullptr;

    void SetViewerTexts();
    void FormActivate();
    void FormResize();
    void LoadDumpFile();
    void ShowStage(tStage Stage);
    // Handles the window's keys (Esc, Ctrl+C, Ctrl+F, F1, F3); true when used.
    bool FormKeyDown(QKeyEvent *e);

    void CloseClick();
    void btnOpenClick();
    void btnSearchClick(QToolButton *sender);
    void btnToolsClick(QToolButton *sender);
    void btnAboutClick();
    void pmFindClick();
    void pmAgainClick();
    void FindDialogFind();
    // Searches from DumpSearchStart for the text taken when the search was
    // asked for: at once in a small file, on the worker in a large one.
    void RunSearch();
    // The answer of one search: selects a match, or asks whether to start
    // over from the top. False when the search is to run again.
    bool SearchDone(qint64 found);
    void BackgroundSearchFinished(qint64 found, bool cancelled);
    void FindDialogClose();
    void pmCopyClick();
    void pmHexBinClick(int Tag);
    void pmPropertiesClick();
    void pmCalculatorClick();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void EscapeKey() override { CloseClick(); }
    void done(int result) override;

private:
    void FormCreate();
    void buildToolbarPage(int lang);
    void watchKeys(QWidget *w);

    QString m_searchText;
    bool m_searchMatchCase = false;
};
