#pragma once
// The main window: the file list with its loading screen, the target folder,
// the menus and the status bar.
#include "core/collect/FileListModel.h"
#include "core/collect/FileLoader.h"
#include "core/collect/FileRowBuilder.h"
#include "core/collect/FolderWalk.h"
#include "core/collect/ListFind.h"
#include "fileops/JobUndo.h"
#include "gui/collect/MainWindowUi.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <QWidget>

class QLineEdit;
class tNoAnswerNotice;
struct tUriListEntries;
struct tLangText;
class QMenu;

enum class tWorkMode { Opening, List };

// The controls come from the window's form part (TfrmKovrinUi) and keep their
// names there; this class holds the commands and the state behind them.
class TfrmKovrin : public QWidget, public TfrmKovrinUi {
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

    // --- commands ---
    void OpenClick();
    void TargetClick();
    // A folder dropped on the target's button or field: made the target as
    // if chosen in the dialog.
    void TargetDropped(const QByteArray &uriList);
    void btnTargetViewClick();
    void btnGoClick();
    void CopyMoveClick(int tag);
    // Undoes the last job (offered until the next job or the end of the program).
    void mnUndoClick();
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
    void mnVerifyClick();
    void mnInfoClick();
    void mnAboutClick();
    void pmOpenFileClick();
    void pmOpenWithClick();
    void pmDumpClick();
    void pmPropertiesClick();
    void AddFolderClick();
    void OpenListClick();
    void SaveListClick();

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
    // The one way files enter the list (the dialog, Add folder, drops, the
    // command line, another start, Open list): refused while busy; folders
    // among the paths stand for the files under them (searched with progress
    // and a Cancel button); the files become rows as the dialog's do, and
    // paths that give no file are reported.
    // `folderSearch`: the paths are folders to search (Add folder), and the
    // loading screen shows the search with its Cancel from the start.
    void LoadFiles(const QList<QByteArray> &paths, const tWalkOptions &walk = {}, bool folderSearch = false);
    // A text/uri-list dropped on the list or the source button.
    void FilesDropped(const QByteArray &uriList);
    // Files copied in a file manager, pasted with Ctrl+V.
    void mnPasteClick();
    // Paths another start handed over: the window comes to the front and
    // loads them (at its first activation when it has not had one yet).
    void ReceivePaths(const QList<QByteArray> &paths);
    // Loaded at the first activation in place of the automatic Open.
    QList<QByteArray> StartPaths;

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
    void connectHandlers();
    void resetColumnWidths();
    bool FormCloseQuery();
    void FormClose();
    void EditMouseMove();
    // The selected rows as ascending, disjoint ranges of row indexes.
    std::vector<std::pair<int, int>> selectedRanges() const;
    // Replaces the selection by these ranges (ascending, disjoint).
    void selectRanges(const std::vector<std::pair<int, int>> &ranges);
    void ShowLoadProgress(const tLoadProgress &p, qsizetype rowsBefore, quint64 sizeBefore);
    void ShowSearching(qsizetype filesFound, const QByteArray &folder);
    void ShowOpenEndedWait(const tLangText &title);
    void HideOpenEndedWait();
    QString ElidedForLoadingInfo(const QString &text) const;
    void TakeLoad(tLoadResult &result);
    // The local files of a URI list into the list; the other URIs reported.
    void LoadUriEntries(const tUriListEntries &list);
    // Reads a URI list, and asks kio-fuse for the files on KDE's shares in
    // it while the window shows it and stays free; nothing when the user
    // stops the wait.
    std::optional<tUriListEntries> ReadUriList(const QByteArray &text);
    // Works out a change of the list on a worker thread while the window
    // goes on (commands that come meanwhile wait, see Deferred), then takes
    // it, the selection following its rows.
    void RunListChange(std::function<tListChange(const tRowStore &)> work);
    void TakeListChange(tListChange &&change);
    // While the list is being changed off the window's thread (or a job
    // works on it), a command that would read or change it is put off until
    // the change is taken, and runs then in the order it came: true when
    // this one was put off.
    bool Deferred(std::function<void()> command);
    void RunDeferred();
    bool UriDragDrop(QEvent *e, bool (*takes)(const QByteArray &), void (TfrmKovrin::*dropped)(const QByteArray &));
    void SetTargetFolder(QString folder);

    FileListModel *m_model = nullptr;
    tRowBuilder m_builder;
    bool m_closing = false;
    QByteArray m_popupNative; // the file the context menu acts on, byte for byte
    bool m_closeConfirmed = false;
    tFileLoader *m_loader = nullptr; // the load running, if any
    tNoAnswerNotice *m_loadNoAnswer = nullptr; // a load that stands still: its folder does not answer
    bool m_includeHidden = false; // the Add folder choice, for this run
    int m_listInUse = 0;          // list changes or jobs under way
    std::vector<std::function<void()>> m_deferred;
    tJobRecord m_lastJob;         // what the last job did, while it can be undone
};

// Opens the menu with its upper-left corner at the button's lower-left one;
// with keepOnScreen, flush with the screen's right edge when fewer than
// assumedWidth pixels remain there.
void PopupBelowButton(QWidget *button, QMenu *menu, bool keepOnScreen, int assumedWidth);
// The point PopupBelowButton opens the menu at, for a screen right edge.
QPoint PopupBelowButtonPos(const QPoint &buttonBottomLeft, int screenRight, bool keepOnScreen, int assumedWidth);
