#pragma once
// The main window: the file list with its loading screen, the target folder,
// the menus and the status bar.
#include "core/collect/FileListModel.h"
#include "core/collect/FileRowBuilder.h"
#include "core/collect/ListFind.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStackedWidget;
class QTableView;
class QToolButton;
class QFrame;
class TQuorBitBtn;
class tShadowLabel;
class tFindDialog;
class tFileListDelegate;

enum class tWorkMode { Opening, List };

class TfrmKovrin : public QWidget {
    Q_OBJECT
public:
    explicit TfrmKovrin(QWidget *parent = nullptr);
    ~TfrmKovrin() override;

    // --- state other parts read ---
    bool IsBusy = false;
    tWorkMode WorkMode = tWorkMode::List;
    quint64 TotalDiskSize = 0;
    tDuplicateInfo Duplicates;
    int SortKind = -1;
    bool HasContent = false;
    bool FirstActivationDone = false;
    int PathColumnWidth = 0;
    QString PopupFileName;
    tListFinder Finder;
    bool FindDialogShown = false;

    FileListModel *model() const { return m_model; }
    QTableView *ListView = nullptr;

    // --- commands ---
    void OpenClick();
    void TargetClick();
    void btnTargetViewClick();
    void btnGoClick();
    void CopyMoveClick(int tag);
    void ExitClick();
    void SelectAllClick();
    void DuplicateClick();
    void DeleteClick();
    void mnReverseClick();
    void ClearClick();
    void mnSortingClick(int tag);
    void ListViewColumnClick(int column);
    void ListViewStartSort();
    void SetSortColumnCaptions();
    void mnFindClick(int tag);
    void mnAgainClick();
    void FindDialogFind();
    void FindDialogClose();
    void LanguageClick(int tag);
    void ApplyCaptions();
    void mnLineClick();
    void mnShowClick();
    void mnInfoClick();
    void mnAboutClick();
    void pmOpenFileClick();
    void pmOpenWithClick();
    void pmDumpClick();
    void pmPropertiesClick();

    // --- window state ---
    void SetWorkMode(tWorkMode mode);
    void RefreshWindowState();
    void ComponentChange();
    void ShowTotalSize();
    void MarkDuplicates();
    void BusyRefusal();
    // Every command that would disturb a load asks this first: true (after
    // the busy notice) while a load runs.
    bool RefusedWhileBusy();
    void ShowPathInEdit(QLineEdit *edit, const QString &path, bool caretToEnd);
    void ListViewChange();
    void ListViewMouseDown(const QPoint &pos);
    void SetPopupIcon(int imageIndex);
    void FormResize();
    // Loads the given files as the dialog would hand them (used by OpenClick).
    void LoadFiles(const QList<QByteArray> &files);

    // Controls (named as the program's other parts refer to them).
    QMenuBar *MainMenu = nullptr;
    QMenu *mnFile = nullptr, *mnGo = nullptr, *mnLanguage = nullptr, *mnEdit = nullptr,
          *mnSearch = nullptr, *mnTools = nullptr, *mnSorting = nullptr, *mnHelp = nullptr;
    QAction *mnOpen = nullptr, *mnTarget = nullptr, *mnCopy = nullptr, *mnMove = nullptr,
            *mnExit = nullptr, *mnEnglish = nullptr, *mnRussian = nullptr, *mnSelectAll = nullptr,
            *mnDuplicate = nullptr, *mnDelete = nullptr, *mnReverse = nullptr, *mnClear = nullptr,
            *mnFind_All = nullptr, *mnFind_Nam = nullptr, *mnAgain = nullptr, *mnByName = nullptr,
            *mnByPath = nullptr, *mnByExt = nullptr, *mnByTime = nullptr, *mnBySize = nullptr,
            *mnUnsorted = nullptr, *mnLine = nullptr, *mnShow = nullptr, *mnInfo = nullptr,
            *mnAbout = nullptr;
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
    QFont Label_8_NoBold;
    tFindDialog *FindDialog = nullptr;

signals:
    // The window was activated for the first time and has its size: the
    // start-up splash can go.
    void firstActivated();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void FormCreate();
    void FormActivate();
    void buildMenus();
    void buildLayout();
    void resetColumnWidths();
    bool FormCloseQuery();
    void FormClose();
    void EditMouseMove();
    std::vector<int> selectedRows() const;

    FileListModel *m_model = nullptr;
    tFileListDelegate *m_delegate = nullptr;
    tRowBuilder m_builder;
    bool m_closing = false;
    QByteArray m_popupNative; // the file the context menu acts on, byte for byte
    bool m_closeConfirmed = false;
};

// The main window, once it exists (for the application-wide About command).
TfrmKovrin *MainWindow();

// Opens the menu with its upper-left corner at the button's lower-left one;
// with keepOnScreen, flush with the screen's right edge when fewer than
// assumedWidth pixels remain there.
void PopupBelowButton(QWidget *button, QMenu *menu, bool keepOnScreen, int assumedWidth);
// The point PopupBelowButton opens the menu at, for a screen right edge.
QPoint PopupBelowButtonPos(const QPoint &buttonBottomLeft, int screenRight, bool keepOnScreen, int assumedWidth);
