#pragma once
// The controls of the main window, built in one place as a form would be:
// the menu bar and its menus, the list screen with the target area, the
// loading screen, the status bar and the find dialog. Nothing here knows what
// a command does: the window (MainWindow.cpp) wires the controls to its
// handlers and keeps their state. The controls keep the names the rest of the
// program and the tests know them by.
#include <QFont>

class QAbstractItemModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QWidget;
class TQuorBitBtn;
class tFileListDelegate;
class tFindDialog;
class tShadowLabel;
struct tLangText;

// The Tag of the commands that share one handler.
enum tJobTag : int { jtCopy = 0, jtMove = 1 };

class TfrmKovrinUi {
public:
    // Builds every control on `form` (which gets the layout) over the model.
    void setupUi(QWidget *form, QAbstractItemModel *model);

    // The text-table entry a menu item is captioned from; null for items
    // captioned by hand (the context menu's title).
    static const tLangText *CaptionEntry(const QAction *item);

    QMenuBar *MainMenu = nullptr;
    QMenu *mnFile = nullptr, *mnGo = nullptr, *mnLanguage = nullptr, *mnEdit = nullptr,
          *mnSearch = nullptr, *mnTools = nullptr, *mnSorting = nullptr, *mnHelp = nullptr;
    QAction *mnOpen = nullptr, *mnTarget = nullptr, *mnCopy = nullptr, *mnMove = nullptr,
            *mnExit = nullptr, *mnEnglish = nullptr, *mnRussian = nullptr, *mnSelectAll = nullptr,
            *mnDuplicate = nullptr, *mnDelete = nullptr, *mnReverse = nullptr, *mnClear = nullptr,
            *mnFind_All = nullptr, *mnFind_Nam = nullptr, *mnAgain = nullptr, *mnByName = nullptr,
            *mnByPath = nullptr, *mnByExt = nullptr, *mnByTime = nullptr, *mnBySize = nullptr,
            *mnUnsorted = nullptr, *mnLine = nullptr, *mnShow = nullptr, *mnVerify = nullptr, *mnInfo = nullptr,
            *mnAbout = nullptr;
    QAction *mnAddFolder = nullptr, *mnOpenList = nullptr, *mnSaveList = nullptr, *mnUndo = nullptr, *mnPaste = nullptr;
    QAction *mnGoAction = nullptr, *mnLanguageAction = nullptr, *mnSortingAction = nullptr;
    QMenu *pmListView = nullptr, *pmGo = nullptr;
    QAction *pmCaption = nullptr, *pmSelectAll = nullptr, *pmDuplicate = nullptr, *pmDelete = nullptr,
            *pmLV_Separator_1 = nullptr, *pmOpenFile = nullptr, *pmOpenWith = nullptr, *pmDump = nullptr,
            *pmProperties = nullptr, *pmCopy = nullptr, *pmMove = nullptr;
    QStackedWidget *PanelPageControl = nullptr;
    QWidget *pnlViewer = nullptr, *pnlLoading = nullptr, *pnlStatus = nullptr, *pnlSource = nullptr,
            *pnlTargetInfo = nullptr, *pnlButtons = nullptr, *pnlButton = nullptr;
    QStackedWidget *Notebook = nullptr;
    TQuorBitBtn *btnSource = nullptr, *btnTarget_Set = nullptr, *btnGo = nullptr, *btnExit = nullptr;
    QToolButton *btnTargetView = nullptr, *btnTargetOpen = nullptr, *btnClear = nullptr;
    QLineEdit *edTarget = nullptr;
    QLabel *lblTarget = nullptr, *lblFilesTitle = nullptr, *lblFiles = nullptr, *lblSizeTitle = nullptr,
           *lblSize = nullptr, *lblSizeEd = nullptr, *imgResize = nullptr;
    tShadowLabel *lblLoading = nullptr;
    QProgressBar *Gauge = nullptr;
    // Shown on the loading screen while folders are searched.
    QLabel *lblLoadingInfo = nullptr;
    QPushButton *btnCancelLoad = nullptr;
    QTableView *ListView = nullptr;
    tFileListDelegate *ListDelegate = nullptr;
    tFindDialog *FindDialog = nullptr;
    // The font the folder column's width is measured in.
    QFont Label_8_NoBold;

private:
    void buildLayout(QWidget *form, QAbstractItemModel *model);
    void buildMenus(QWidget *form);
};
