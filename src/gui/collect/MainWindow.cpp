/*
 * Runs the program's main window: a list of files gathered from file dialogs, drops, the
 * clipboard, saved URI lists or a folder search, plus a target folder, with copy, move and undo
 * jobs over them. The rows live in FileListModel. Loads go through a tFileLoader, and sorts,
 * removals and duplicate marks go through the model's startChange, each awaited in a local event
 * loop so the window keeps answering. Commands that arrive while m_listInUse is above zero are
 * queued by Deferred and replayed by RunDeferred. Selections are handled as merged row ranges,
 * never row by row.
 */
#include "gui/collect/MainWindow.h"

#include "core/app/AppName.h"
#include "core/app/Settings.h"
#include "core/collect/Duplicates.h"
#include "core/collect/ListState.h"
#include "core/collect/Sorting.h"
#include "core/collect/UriList.h"
#include "core/texts/LangTexts.h"
#include "core/util/Format.h"
#include "core/util/SizeFormat.h"
#include "gui/collect/CopyMoveJob.h"
#include "gui/collect/CountWindow.h"
#include "gui/collect/FileIcons.h"
#include "gui/collect/FileListDelegate.h"
#include "gui/collect/JobRunner.h"
#include "gui/collect/KioFuse.h"
#include "gui/collect/UndoJob.h"
#include "gui/texts/Messages.h"
#include "gui/ui/About.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/FindDialog.h"
#include "gui/ui/Look.h"
#include "gui/ui/MenuImages.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/ShadowLabel.h"
#include "gui/util/FileDialogs.h"
#include "gui/util/KovrinWindow.h"
#include "gui/util/MeasureCanvas.h"
#include "gui/util/QtTranslations.h"
#include "gui/util/Shell.h"
#include "gui/util/Sound.h"
#include "gui/util/WindowHelpers.h"
#include "gui/viewer/DumpViewer.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <sys/stat.h>

TfrmKovrin::TfrmKovrin(QWidget *parent) : QWidget(parent)
{
    // Closing hides the window without deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FormCreate();
}

TfrmKovrin::~TfrmKovrin() = default;

void TfrmKovrin::FormCreate()
{
    setFont(PixelFont("MS Sans Serif", 11));
    setWindowIcon(AppIcon());
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(AppNameText());
    // The model is made before setupUi, which builds the view over it; connectHandlers relies on
    // the widgets setupUi has made.
    m_model = new FileListModel(this);
    setupUi(this, m_model);
    connectHandlers();

    auto *frame = InstallWindowFrame(this, biMinimize | biMaximize, true);
    tCaptionStyle cs = frame->captionBar()->captionStyle();
    cs.FontFace = QStringLiteral("Times New Roman");
    cs.FontPointSize = 14; // 19 pixels
    cs.Bold = true;
    cs.FontColor = Qt::white;
    frame->setCaptionStyle(cs);
    frame->setHelpKeyAction([] { ShowAboutWindow(); });

    resize(666, 444);
    setMinimumSize(414, 262);
    CenterWindow(this);

    // First run: the settings file is written now with the current values.
    if (!IniExisted) {
        // The exception is caught so that construction completes. A new one carrying the settings
        // file's name is thrown from a zero-delay timer once the event loop runs.
        try {
            SaveSettings();
        } catch (const tSettingsWriteError &) {
            // The window still opens; the refusal goes to the exception log
            // and its error box from the event loop, as any other would.
            QTimer::singleShot(0, this, [] { throw tSettingsWriteError(SettingsFileName); });
        }
    }
    // -1 matches no column, so the first column click after start always sorts.
    SortKind = -1;
    Finder = tListFinder();
    HasContent = false;

    mnLanguageAction->setVisible(CodePageState != 2);
    mnAgain->setEnabled(false);
    mnUndo->setEnabled(false);
    // The menu marks show the on and off options as loaded from the settings.
    mnLine->setIcon(MenuImage(Line ? miOnMark : miOffMark));
    mnVerify->setIcon(MenuImage(Verify ? miOnMark : miOffMark));
    edTarget->clear();
    Notebook->setCurrentIndex(0);
    RefreshWindowState();
    ApplyCaptions();
    AddSystemMenuAbout(this);
    SetSizeGripImage(imgResize);

    // Every tooltip of the program: navy "Times New Roman" on aqua.
    QFont tipFont(QStringLiteral("Times New Roman"));
    tipFont.setPointSize(10);
    QToolTip::setFont(tipFont);
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, clAqua);
    tip.setColor(QPalette::ToolTipText, clNavy);
    QToolTip::setPalette(tip);
}

void TfrmKovrin::connectHandlers()
{
    // A row's icon index points into the builder's list of MIME type names; an index outside that
    // list draws no icon.
    ListDelegate->iconForIndex = [this](int i) {
        const QStringList &mimes = m_builder.iconMimeTypes();
        return (i >= 0 && i < mimes.size()) ? FileIconForMime(mimes[i]) : QIcon();
    };
    // Read at every paint, so switching Line only needs a repaint.
    ListDelegate->shadeOddRows = [] { return Line; };
    connect(ListView->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmKovrin::ListViewColumnClick);
    connect(ListView, &QWidget::customContextMenuRequested, this, &TfrmKovrin::ListViewMouseDown);
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmKovrin::ListViewChange);
    // The event filter routes drags, drops, mouse moves and Ctrl+A on these widgets to
    // eventFilter.
    edTarget->installEventFilter(this);
    ListView->viewport()->installEventFilter(this);
    btnSource->installEventFilter(this);
    btnTarget_Set->installEventFilter(this);
    // A load from a share or drive that stops answering waits in a call to
    // it, and a folder search's Cancel cannot stop it.
    auto *loading = static_cast<QBoxLayout *>(pnlLoading->layout());
    // On the loading panel, the text and the button share one layout and are centred. The load
    // counts as running while m_loader is set.
    m_loadNoAnswer = new tNoAnswerNotice(pnlLoading, txtLoadNoAnswer, loading, loading,
                                         [this] { return m_loader != nullptr; }, Qt::AlignHCenter);
    // Cancel only asks the loader to stop; LoadFiles also records the click through its own
    // connection.
    connect(btnCancelLoad, &QPushButton::clicked, this, [this] {
        if (m_loader)
            m_loader->cancel();
    });

    connect(btnSource, &QPushButton::clicked, this, &TfrmKovrin::OpenClick);
    connect(btnTarget_Set, &QPushButton::clicked, this, &TfrmKovrin::TargetClick);
    connect(btnTargetOpen, &QToolButton::clicked, this, &TfrmKovrin::TargetClick);
    connect(btnTargetView, &QToolButton::clicked, this, &TfrmKovrin::btnTargetViewClick);
    connect(btnGo, &QPushButton::clicked, this, &TfrmKovrin::btnGoClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmKovrin::ExitClick);
    connect(btnClear, &QToolButton::clicked, this, &TfrmKovrin::ClearClick);
    connect(FindDialog, &tFindDialog::find, this, &TfrmKovrin::FindDialogFind);
    connect(FindDialog, &tFindDialog::closed, this, &TfrmKovrin::FindDialogClose);

    using tHandler = void (TfrmKovrin::*)();
    // Plain commands: each action calls its handler with no argument.
    const std::pair<QAction *, tHandler> commands[] = {
        {mnOpen, &TfrmKovrin::OpenClick},          {mnTarget, &TfrmKovrin::TargetClick},
        {mnExit, &TfrmKovrin::ExitClick},          {mnSelectAll, &TfrmKovrin::SelectAllClick},
        {mnDuplicate, &TfrmKovrin::DuplicateClick}, {mnDelete, &TfrmKovrin::DeleteClick},
        {mnReverse, &TfrmKovrin::mnReverseClick},  {mnClear, &TfrmKovrin::ClearClick},
        {mnAgain, &TfrmKovrin::mnAgainClick},      {mnLine, &TfrmKovrin::mnLineClick},
        {mnShow, &TfrmKovrin::mnShowClick},        {mnInfo, &TfrmKovrin::mnInfoClick},
        {mnVerify, &TfrmKovrin::mnVerifyClick},
        {mnAbout, &TfrmKovrin::mnAboutClick},      {pmSelectAll, &TfrmKovrin::SelectAllClick},
        {mnAddFolder, &TfrmKovrin::AddFolderClick}, {mnOpenList, &TfrmKovrin::OpenListClick},
        {mnSaveList, &TfrmKovrin::SaveListClick},  {mnUndo, &TfrmKovrin::mnUndoClick},
        {mnPaste, &TfrmKovrin::mnPasteClick},
        {pmDuplicate, &TfrmKovrin::DuplicateClick}, {pmDelete, &TfrmKovrin::DeleteClick},
        {pmOpenFile, &TfrmKovrin::pmOpenFileClick}, {pmOpenWith, &TfrmKovrin::pmOpenWithClick},
        {pmDump, &TfrmKovrin::pmDumpClick},        {pmProperties, &TfrmKovrin::pmPropertiesClick},
    };
    for (const auto &[item, handler] : commands)
        connect(item, &QAction::triggered, this, handler);
    // One handler for every item of the same command; the item's Tag tells
    // them apart.
    using tTagHandler = void (TfrmKovrin::*)(int);
    const std::pair<QAction *, tTagHandler> tagged[] = {
        {mnCopy, &TfrmKovrin::CopyMoveClick},      {mnMove, &TfrmKovrin::CopyMoveClick},
        {pmCopy, &TfrmKovrin::CopyMoveClick},      {pmMove, &TfrmKovrin::CopyMoveClick},
        {mnEnglish, &TfrmKovrin::LanguageClick},   {mnRussian, &TfrmKovrin::LanguageClick},
        {mnFind_All, &TfrmKovrin::mnFindClick},    {mnFind_Nam, &TfrmKovrin::mnFindClick},
        {mnByName, &TfrmKovrin::mnSortingClick},   {mnByPath, &TfrmKovrin::mnSortingClick},
        {mnByExt, &TfrmKovrin::mnSortingClick},    {mnByTime, &TfrmKovrin::mnSortingClick},
        {mnBySize, &TfrmKovrin::mnSortingClick},   {mnUnsorted, &TfrmKovrin::mnSortingClick},
    };
    // The item and the handler are copied out of the structured bindings by init-captures. The tag
    // is read from the action's data at each trigger, so one handler serves every item of a
    // command.
    for (const auto &[item, handler] : tagged)
        connect(item, &QAction::triggered, this, [this, item = item, handler = handler] { (this->*handler)(item->data().toInt()); });
}

// ---------------------------------------------------------------- state

void TfrmKovrin::BusyRefusal()
{
    ShowMsg(Tr(txtProgramBusy) + QLatin1Char('\r') + Tr(txtRequestIgnored), mkInformation);
}

// Returns true, after telling the user, while a load holds the window; callers return at once on
// true.
bool TfrmKovrin::RefusedWhileBusy()
{
    if (IsBusy)
        BusyRefusal();
    return IsBusy;
}

// Every mode clears IsBusy first; only Opening sets it again, along with the wait cursors and the
// loading page. Other modes restore the arrows and the viewer page.
void TfrmKovrin::SetWorkMode(tWorkMode mode)
{
    WorkMode = mode;
    IsBusy = false;
    if (mode == tWorkMode::Opening) {
        IsBusy = true;
        SetCursorSlot(this, crWait3D);
        SetCursorSlot(PanelPageControl, crWait3D);
        SetCursorSlot(pnlLoading, crWait3D);
        SetCursorSlot(pnlStatus, crWait3D);
        Gauge->setValue(0);
        lblLoading->setText(Tr(txtOpening));
        PanelPageControl->setCurrentWidget(pnlLoading);
    } else {
        SetCursorSlot(this, crArrow3D);
        SetCursorSlot(PanelPageControl, crArrow3D);
        SetCursorSlot(pnlViewer, crArrow3D);
        SetCursorSlot(pnlStatus, crArrow3D);
        PanelPageControl->setCurrentWidget(pnlViewer);
    }
    // Events are processed so the page change is painted before the work that follows, but only
    // once the window has been activated.
    if (FirstActivationDone)
        QCoreApplication::processEvents();
}

void TfrmKovrin::ShowTotalSize()
{
    // The size is split into a number and a unit for two labels.
    const tSizeText t = FormatTotalSize(TotalDiskSize, QLocale::system(), Tr(txtBytes));
    lblSize->setText(t.value);
    lblSizeEd->setText(t.unit);
}

void TfrmKovrin::MarkDuplicates()
{
    // Made anew only when the list changed since: after a sort or a load
    // that did not mark them.
    if (!m_model->marksUpToDate())
        RunListChange(MarkChange);
    // The summary is read every time, whether it was marked just now or not, and enables both
    // Select Duplicates items.
    Duplicates = m_model->duplicates();
    mnDuplicate->setEnabled(Duplicates.HasDuplicates);
    pmDuplicate->setEnabled(Duplicates.HasDuplicates);
}

std::vector<std::pair<int, int>> TfrmKovrin::selectedRanges() const
{
    // From the selection's ranges, never row by row: a million selected rows
    // are one range.
    const QItemSelection sel = ListView->selectionModel()->selection();
    std::vector<std::pair<int, int>> ranges;
    ranges.reserve(size_t(sel.size()));
    for (const QItemSelectionRange &r : sel)
        if (r.isValid())
            ranges.emplace_back(r.top(), r.bottom());
    // The ranges are sorted, then overlapping or touching ones are joined: (0,3), (4,6) and (9,9)
    // become (0,6) and (9,9).
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto &r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

void TfrmKovrin::selectRanges(const std::vector<std::pair<int, int>> &ranges)
{
    // Cleared first: comparing the old selection with the new one range by
    // range costs their product.
    QItemSelectionModel *sm = ListView->selectionModel();
    sm->clearSelection();
    if (ranges.empty())
        return;
    QItemSelection sel;
    sel.reserve(qsizetype(ranges.size()));
    // Each range spans both columns, so whole rows are selected with one select call.
    for (const auto &[first, last] : ranges)
        sel.append(QItemSelectionRange(m_model->index(first, 0), m_model->index(last, 1)));
    sm->select(sel, QItemSelectionModel::Select);
}

// While a list change or a job runs (m_listInUse above 0), the command is kept and true tells the
// caller to return at once. Commands run later in the order they came.
bool TfrmKovrin::Deferred(std::function<void()> command)
{
    if (m_listInUse == 0)
        return false;
    m_deferred.push_back(std::move(command));
    return true;
}

void TfrmKovrin::RunDeferred()
{
    // The count is checked before each command, so the queue stops whenever work is in progress.
    // It resumes from the timer that RunListChange or CopyMoveClick sets once the count is back at
    // zero.
    while (m_listInUse == 0 && !m_deferred.empty()) {
        std::function<void()> command = std::move(m_deferred.front());
        m_deferred.erase(m_deferred.begin());
        command();
    }
}

void TfrmKovrin::RunListChange(std::function<tListChange(const tRowStore &)> work)
{
    // Counted as in use before the change starts, so commands arriving through the nested loop are
    // deferred rather than touching rows mid-change.
    ++m_listInUse;
    {
        QEventLoop loop;
        connect(m_model, &FileListModel::changeReady, &loop, &QEventLoop::quit);
        m_model->startChange(std::move(work));
        // The loop runs until the model signals that the change is ready.
        loop.exec();
    }
    // Waits here only when the loop was left early (the program ends).
    tListChange change = m_model->takeChange();
    --m_listInUse;
    // The count drops before the change is applied; deferred commands run on a later event-loop
    // turn, not inside this call.
    TakeListChange(std::move(change));
    if (!m_deferred.empty() && m_listInUse == 0)
        QTimer::singleShot(0, this, &TfrmKovrin::RunDeferred);
}

void TfrmKovrin::TakeListChange(tListChange &&change)
{
    QItemSelectionModel *sm = ListView->selectionModel();
    switch (change.Kind) {
    case tListChange::Sort: {
        // The selection follows its rows. A whole list stays selected as it
        // is; anything else is taken off and put back at the new places, so
        // that the selection model never tracks a row at a time.
        const std::vector<std::pair<int, int>> sel = selectedRanges();
        const int n = m_model->rowCount();
        // A single range from 0 to n-1 is a full selection, which stays as it is through the sort.
        const bool all = sel.size() == 1 && sel[0] == std::make_pair(0, n - 1);
        std::vector<int> moved;
        if (!all && !sel.empty()) {
            // NewPosition maps an old row to its row after the change. The new rows are gathered
            // before applyChange, while the selection still holds the old ones.
            for (const auto &[a, b] : sel)
                for (int r = a; r <= b; ++r)
                    moved.push_back(int(change.NewPosition[size_t(r)]));
            sm->clearSelection();
        }
        m_model->applyChange(std::move(change));
        // The scattered new rows are turned back into ranges, so the selection model gets one
        // select call.
        if (!moved.empty())
            selectRanges(RowRanges(std::move(moved)));
        break;
    }
    case tListChange::Remove:
        // The selection is cleared before rows are removed, so no range is left pointing at rows
        // that moved.
        sm->clearSelection();
        m_model->applyChange(std::move(change));
        break;
    // Marking keeps every row in place, so the selection stays as it is.
    case tListChange::Mark:
        m_model->applyChange(std::move(change));
        break;
    }
}

void TfrmKovrin::ComponentChange()
{
    const int rows = m_model->rowCount();
    const bool target = !edTarget->text().isEmpty();
    // Which commands are on follows from the row count, whether a target is set, and whether
    // anything is selected.
    const tCommandState state = CommandStateFor(rows, target, ListView->selectionModel()->hasSelection());
    // The notebook's second page shows once the state says the target is shown.
    Notebook->setCurrentIndex(state.TargetShown ? 1 : 0);
    SetCursorSlot(ListView->viewport(), rows > 0 ? crHand3D : crArrow3D);
    mnClear->setEnabled(state.Clear);
    btnClear->setEnabled(state.Clear);
    mnGoAction->setEnabled(state.Go);
    btnGo->setEnabled(state.Go);
    mnSelectAll->setEnabled(state.SelectAll);
    pmSelectAll->setEnabled(state.SelectAll);
    mnDelete->setEnabled(state.Delete);
    pmDelete->setEnabled(state.Delete);
    mnReverse->setEnabled(state.Delete);
    mnFind_All->setEnabled(state.Find);
    mnFind_Nam->setEnabled(state.Find);
    btnTargetView->setEnabled(state.TargetView);
    mnSortingAction->setEnabled(state.Sorting);
    mnSaveList->setEnabled(rows > 0);
    MarkDuplicates();
    // HasContent decides whether closing the window asks first.
    HasContent = rows > 0 || target;
    FormResize();
}

void TfrmKovrin::RefreshWindowState()
{
    ComponentChange();
    lblFiles->setText(QString::number(m_model->rowCount()));
    // The total size is read again from the model at every refresh.
    TotalDiskSize = m_model->totalDiskSize();
    ShowTotalSize();
}

void TfrmKovrin::resetColumnWidths()
{
    const int w = ListView->viewport()->width();
    ListView->setColumnWidth(0, w / 2);
    // Each column gets half the viewport, the folder column at least 22 pixels, with 4 pixels left
    // over: 601 pixels give 300 and 297.
    ListView->setColumnWidth(1, qMax(22, w - w / 2 - 4));
}

void TfrmKovrin::FormResize()
{
    // The buttons and the edit follow their panels through the layouts.
}

// ---------------------------------------------------------------- loading

void TfrmKovrin::OpenClick()
{
    if (Deferred([this] { OpenClick(); }) || RefusedWhileBusy())
        return;
    tOpenDialogTexts t;
    t.Title = Tr(txtSelectSourceFiles);
    const QString filter = Tr(txtFilterAllFiles);
    // Only the part of the filter text before '|' is kept, with a pattern for every file. Without
    // a '|', left(-1) keeps the whole text.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    t.Filter = filter.left(bar) + QStringLiteral(" (*)");
    t.LookIn = Tr(txtLookIn);
    t.FileName = Tr(txtFileNameLabel);
    t.FileType = Tr(txtFilesOfType);
    t.Accept = Tr(txtOpen);
    t.Reject = Tr(txtClose);
    const QList<QByteArray> files = FileDialogs().chooseSourceFiles(this, t);
    // A cancelled dialog returns no files, and nothing happens.
    if (files.isEmpty())
        return;
    LoadFiles(files);
}

void TfrmKovrin::LoadFiles(const QList<QByteArray> &paths, const tWalkOptions &walk, bool folderSearch)
{
    if (Deferred([this, paths, walk, folderSearch] { LoadFiles(paths, walk, folderSearch); }))
        return;
    if (RefusedWhileBusy())
        return;
    // The folder column's width now is where growing it during the load starts.
    PathColumnWidth = ListView->columnWidth(1);
    SetWorkMode(tWorkMode::Opening);
    // The gauge first counts the given paths, capped at INT_MAX; ShowLoadProgress replaces the
    // range as the loader reports.
    Gauge->setRange(0, int(std::min<qsizetype>(paths.size(), INT_MAX)));
    Gauge->setValue(0);
    // Rows and size before the load let the progress show running totals for the whole list.
    const qsizetype rowsBefore = m_model->rowCount();
    const quint64 sizeBefore = m_model->totalDiskSize();
    // Before the first look at the folder, which on a silent share never ends.
    if (folderSearch && !paths.isEmpty())
        ShowSearching(0, paths.front());

    // The files are looked at on a worker; the window shows how far it got
    // and stays free. Nothing reaches the list before the load is whole.
    tFileLoader loader(m_model->store(), m_builder.icons(), paths, walk);
    // m_loader marks a load in progress: the notice's running test, the Cancel button and the
    // progress calls all check it.
    m_loader = &loader;
    // The notice watches the loader's step count, so it shows when the load has looked at no file
    // for JobNoAnswerWait.
    m_loadNoAnswer->watch([&loader] { return loader.steps(); });
    bool cancelled = false;
    // A second connection records the click here, because the loader may finish its last files
    // before it notices the cancel.
    auto cancelOnClick = connect(btnCancelLoad, &QPushButton::clicked, this, [&cancelled] { cancelled = true; });
    {
        QEventLoop loop;
        // Progress reaches the window through queued calls, guarded by a QPointer and m_loader. A
        // report still queued after the window is gone, or after the load has ended, does nothing.
        QPointer<TfrmKovrin> self(this);
        loader.start(
            [self, rowsBefore, sizeBefore](tLoadProgress &&p) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, p = std::move(p), rowsBefore, sizeBefore] {
                        if (self && self->m_loader)
                            self->ShowLoadProgress(p, rowsBefore, sizeBefore);
                    },
                    Qt::QueuedConnection);
            },
            [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
        // The loop ends when the loader's done callback posts quit.
        loop.exec();
    }
    // Left early only when the program ends.
    if (!loader.isFinished())
        loader.cancel();
    // The worker is waited for before m_loader is cleared and the loader goes out of scope.
    loader.wait();
    m_loader = nullptr;
    m_loadNoAnswer->reset();
    disconnect(cancelOnClick);
    HideOpenEndedWait();

    tLoadResult &result = loader.result();
    // A Cancel pressed while the last files were done still counts: the
    // rows are not taken.
    if (result.Cancelled || cancelled || result.Added == 0) {
        // A cancelled or empty load leaves the list as it was and only restores the window's
        // state.
        SetWorkMode(tWorkMode::List);
        RefreshWindowState();
    } else {
        TakeLoad(result);
    }
    // Paths that were not found are listed whether the load was taken or not.
    if (!result.NotFound.isEmpty()) {
        QStringList names;
        for (const QByteArray &p : result.NotFound)
            names.append(QString::fromUtf8(p));
        ShowListMsg(names, Tr(txtNotAdded), mkError, ListMsgMaxLines);
    }
}

// A folder search: how many files it found so far, the folder it reads, and
// its Cancel.
void TfrmKovrin::ShowSearching(qsizetype filesFound, const QByteArray &folder)
{
    // The open-ended look is set up by the first report only; later reports just update the line.
    if (!btnCancelLoad->isVisible())
        ShowOpenEndedWait(txtSearching);
    lblLoadingInfo->setText(FormatMsg(Tr(txtFilesFound), {QString::number(filesFound)}) + QLatin1Char('\n')
                            + ElidedForLoadingInfo(QString::fromUtf8(folder)));
}

// A wait on the loading screen whose length is not known: its title, an
// information line and Cancel.
void TfrmKovrin::ShowOpenEndedWait(const tLangText &title)
{
    lblLoading->setText(Tr(title));
    btnCancelLoad->setText(Tr(txtCancel));
    btnCancelLoad->show();
    lblLoadingInfo->show();
    // A range of 0 to 0 turns the bar into Qt's busy indicator.
    Gauge->setRange(0, 0); // how much is left is not known
}

void TfrmKovrin::HideOpenEndedWait()
{
    btnCancelLoad->hide();
    lblLoadingInfo->hide();
}

// A folder or share shown whole on the information line: long ones lose
// their middle.
QString TfrmKovrin::ElidedForLoadingInfo(const QString &text) const
{
    // Elided in the middle to the panel's width less 20 pixels, at least 100 pixels.
    return lblLoadingInfo->fontMetrics().elidedText(text, Qt::ElideMiddle, qMax(100, pnlLoading->width() - 20));
}

void TfrmKovrin::ShowLoadProgress(const tLoadProgress &p, qsizetype rowsBefore, quint64 sizeBefore)
{
    if (p.Searching) {
        ShowSearching(p.FilesFound, p.Folder);
    } else {
        // The first counted report after a search switches the screen from the open-ended wait
        // back to the gauge.
        if (btnCancelLoad->isVisible()) {
            HideOpenEndedWait();
            lblLoading->setText(Tr(txtOpening));
        }
        Gauge->setRange(0, int(std::min<qsizetype>(p.Total, INT_MAX)));
        Gauge->setValue(int(std::min<qsizetype>(p.Done, INT_MAX)));
    }
    lblFiles->setText(QString::number(rowsBefore + p.Rows));
    TotalDiskSize = sizeBefore + p.Size;
    ShowTotalSize();
    // The Path column grows to the widest new folder; a folder that cannot
    // be wider than the column is not measured.
    const QFontMetrics fm(Label_8_NoBold);
    // The font's widest character, at least 1 pixel, bounds a folder's width: a folder of Len
    // characters can be no wider than Len times it.
    const int widest = qMax(1, fm.maxWidth());
    for (const tFolderEntry &f : p.NewFolders) {
        // Example: with a widest character of 10, a folder of 20 and a column of 210, 10*20+7 =
        // 207 fits, so the folder is skipped without being measured.
        if (qint64(widest) * f.Len + 7 <= PathColumnWidth)
            continue;
        // 7 pixels are added to the measured text, as in the bound above.
        const int w = fm.horizontalAdvance(m_model->store().text()->view(f.At, f.Len).toString()) + 7;
        if (PathColumnWidth < w)
            PathColumnWidth = w;
    }
}

void TfrmKovrin::TakeLoad(tLoadResult &result)
{
    ListView->setColumnWidth(1, PathColumnWidth);
    // The icon table built by the load replaces the builder's; the rows' icon indexes refer to it
    // from now on.
    m_builder.icons() = std::move(result.Icons);
    // The rows selected before the load stay selected, in their new places,
    // and so does the current row.
    std::vector<int> selected;
    // Old rows are mapped to their new places through NewPosition before takeLoad, while the
    // selection still holds the old rows.
    for (const auto &[a, b] : selectedRanges())
        for (int r = a; r <= b; ++r)
            selected.push_back(int(result.NewPosition[size_t(r)]));
    const QModelIndex current = ListView->selectionModel()->currentIndex();
    // -1 when there was no current row.
    const int currentRow = current.isValid() ? int(result.NewPosition[size_t(current.row())]) : -1;
    // Updates are off while the model is replaced and the selection rebuilt, so the view paints
    // once at the end.
    ListView->setUpdatesEnabled(false);
    m_model->takeLoad(result);
    selectRanges(RowRanges(std::move(selected)));
    if (currentRow >= 0)
        ListView->selectionModel()->setCurrentIndex(m_model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    // Every taken load sets the sort kind to by name; the headers show it only from two rows on.
    SortKind = skByName;
    if (m_model->rowCount() >= 2)
        SetSortColumnCaptions();
    ListView->setUpdatesEnabled(true);
    SetWorkMode(tWorkMode::List);
    RefreshWindowState();
    if (m_model->rowCount() >= 2) {
        const std::vector<std::pair<int, int>> sel = selectedRanges();
        // Only a single selected row is scrolled to; a wider selection leaves the view where it
        // is.
        if (sel.size() == 1 && sel[0].first == sel[0].second)
            ListView->scrollTo(m_model->index(sel[0].first, 0));
        ListView->setFocus();
    }
    // Duplicates was filled by RefreshWindowState through MarkDuplicates. When it found any, the
    // view goes to the first one and the count is reported.
    if (Duplicates.DuplicateCount > 0) {
        ListView->scrollTo(m_model->index(int(qMax<qsizetype>(0, Duplicates.FirstDuplicateIndex)), 0));
        ShowMsg(FormatMsg(Tr(txtFoundDuplicates), {QString::number(Duplicates.DuplicateCount)}), mkInformation);
    }
}

// ---------------------------------------------------------------- files from the desktop

namespace {
const QString UriListMime = QStringLiteral("text/uri-list");
const QString GnomeCopiedFilesMime = QStringLiteral("x-special/gnome-copied-files");

QString ListFilesFilter() { return Tr(txtFileLists) + QStringLiteral(" (*.uris)"); }
} // namespace

void TfrmKovrin::AddFolderClick()
{
    if (Deferred([this] { AddFolderClick(); }) || RefusedWhileBusy())
        return;
    tAddFolderTexts t;
    t.Title = Tr(txtSelectSourceFolder);
    t.LookIn = Tr(txtLookIn);
    t.FolderLabel = Tr(txtFolderLabel);
    t.FileType = Tr(txtFilesOfType);
    t.FilterLabel = Tr(txtNameFilterLabel);
    t.FilterPlaceholder = Tr(txtNameFilterPlaceholder);
    t.IncludeHidden = Tr(txtIncludeHidden);
    t.Accept = Tr(txtOpen);
    t.Reject = Tr(txtClose);
    tAddFolderChoice choice;
    choice.Filter = NameFilter;
    // The dialog starts from the saved name filter and this session's hidden-files choice; only
    // the filter is kept in the settings.
    choice.IncludeHidden = m_includeHidden;
    if (!FileDialogs().chooseFolderToAdd(this, t, choice))
        return;
    m_includeHidden = choice.IncludeHidden;
    // The settings are written only when the filter changed.
    if (choice.Filter != NameFilter) {
        NameFilter = choice.Filter;
        SaveSettings();
    }
    tWalkOptions walk;
    walk.Filter = tNameFilter(choice.Filter);
    walk.IncludeHidden = choice.IncludeHidden;
    // With folderSearch set, LoadFiles shows the searching screen before the first look at the
    // folder.
    LoadFiles({choice.Folder}, walk, true);
}

void TfrmKovrin::OpenListClick()
{
    if (Deferred([this] { OpenListClick(); }) || RefusedWhileBusy())
        return;
    const QString file = FileDialogs().chooseListToOpen(this, Tr(txtSelectListToOpen), ListFilesFilter());
    if (file.isEmpty())
        return;
    QFile in(file);
    // An unreadable file shows the system's reason under the message.
    if (!in.open(QIODevice::ReadOnly)) {
        ShowMsg(FormatMsg(Tr(txtListNotRead), {file}) + QLatin1Char('\r') + in.errorString(), mkError);
        return;
    }
    // A share lookup that was cancelled gives no list, and nothing is loaded.
    if (const std::optional<tUriListEntries> list = ReadUriList(in.readAll()))
        LoadUriEntries(*list);
}

void TfrmKovrin::SaveListClick()
{
    // An empty list has nothing to save.
    if (Deferred([this] { SaveListClick(); }) || RefusedWhileBusy() || m_model->rowCount() == 0)
        return;
    const QString file = FileDialogs().chooseListToSave(this, Tr(txtSaveListAs), ListFilesFilter());
    if (file.isEmpty())
        return;
    QList<QByteArray> paths;
    paths.reserve(m_model->rowCount());
    // Paths are taken from the store as native bytes, row by row.
    for (qsizetype i = 0; i < m_model->store().size(); ++i)
        paths.append(m_model->store().nativePath(i));
    const QByteArray text = EncodeUriList(paths);
    // Whole or not at all: an existing list is replaced only by a complete one.
    QSaveFile out(file);
    // A short write fails like a failed open or commit, and the reason shown comes from the
    // QSaveFile.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        ShowMsg(FormatMsg(Tr(txtListNotSaved), {file}) + QLatin1Char('\r') + out.errorString(), mkError);
}

void TfrmKovrin::LoadUriEntries(const tUriListEntries &list)
{
    // Non-local entries are reported and local ones loaded; either part may be empty.
    if (!list.Others.isEmpty())
        ShowListMsg(list.Others, Tr(txtOnlyLocalFiles), mkError, ListMsgMaxLines);
    if (!list.LocalPaths.isEmpty())
        LoadFiles(list.LocalPaths);
}

std::optional<tUriListEntries> TfrmKovrin::ReadUriList(const QByteArray &text)
{
    // The text is first decoded without lookups. With no non-local entries, or no kio-fuse on the
    // bus, that list stands.
    tUriListEntries list = DecodeUriList(text);
    if (list.Others.isEmpty())
        return list;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!KioFuseOnBus(bus))
        return list;
    tKioFuseLookup lookup(bus);
    // start() returns false when no entry can be asked about; no finished() would come, so the
    // list goes back as it is.
    if (!lookup.start(list.Others))
        return list;
    // kio-fuse may have to reach the server first: the window shows what it
    // waits for, with Cancel, and stays free.
    SetWorkMode(tWorkMode::Opening);
    ShowOpenEndedWait(txtOpeningShare);
    // The folder still waited for is shown again every 250 ms, because the answers come one by
    // one.
    auto showWaiting = [this, &lookup] { lblLoadingInfo->setText(ElidedForLoadingInfo(lookup.waitingFor())); };
    showWaiting();
    bool cancelled = false;
    {
        QEventLoop loop;
        connect(&lookup, &tKioFuseLookup::finished, &loop, &QEventLoop::quit);
        QTimer refresh;
        connect(&refresh, &QTimer::timeout, this, showWaiting);
        refresh.start(250);
        // Cancel leaves the loop without waiting for the answers; the lookup, and the pending
        // calls it owns, are destroyed on return.
        connect(btnCancelLoad, &QPushButton::clicked, &loop, [&loop, &cancelled] {
            cancelled = true;
            loop.quit();
        });
        loop.exec();
    }
    HideOpenEndedWait();
    SetWorkMode(tWorkMode::List);
    RefreshWindowState();
    // Cancel gives no list at all, which every caller takes as nothing to do.
    if (cancelled)
        return std::nullopt;
    // The text is decoded again with the paths found, so the URIs kio-fuse answered are decoded
    // with their paths.
    return DecodeUriList(text, lookup.found());
}

void TfrmKovrin::FilesDropped(const QByteArray &uriList)
{
    if (RefusedWhileBusy())
        return;
    if (const std::optional<tUriListEntries> list = ReadUriList(uriList))
        LoadUriEntries(*list);
}

void TfrmKovrin::mnPasteClick()
{
    if (Deferred([this] { mnPasteClick(); }) || RefusedWhileBusy())
        return;
    // File managers put their files on the clipboard as a URI list, as in a
    // drop, or in GNOME's form; text alone is no files, as in a drop.
    QByteArray uris;
    if (const QMimeData *data = QApplication::clipboard()->mimeData()) {
        if (data->hasFormat(UriListMime))
            uris = data->data(UriListMime);
        else if (data->hasFormat(GnomeCopiedFilesMime))
            uris = UrisOfCopiedFiles(data->data(GnomeCopiedFilesMime));
    }
    const std::optional<tUriListEntries> list = ReadUriList(uris);
    if (!list)
        return;
    // Both parts empty means the clipboard held no files.
    if (list->LocalPaths.isEmpty() && list->Others.isEmpty())
        ShowMsg(Tr(txtNoFilesToPaste), mkInformation);
    else
        LoadUriEntries(*list);
}

// A drag of a URI list over the list, the source button or the target's
// place: refused as it comes unless `takes` accepts the list, and run by
// `dropped` once the drop is over, so that the program the files came from
// is not kept waiting for the whole load. Rows dragged about inside the list
// are no new files.
bool TfrmKovrin::UriDragDrop(QEvent *e, bool (*takes)(const QByteArray &),
                             void (TfrmKovrin::*dropped)(const QByteArray &))
{
    const QEvent::Type type = e->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(e);
    // A drag that started in the list, carries no URI list, or is not accepted by takes is
    // refused. Returning true keeps the widget from handling it itself.
    if (drop->source() == ListView || !drop->mimeData()->hasFormat(UriListMime)
        || !takes(drop->mimeData()->data(UriListMime))) {
        drop->ignore();
        return true;
    }
    // Being busy is checked only at the drop, so the user is told why it was refused rather than
    // just seeing a forbidden cursor.
    if (type == QEvent::Drop && IsBusy) {
        drop->ignore();
        BusyRefusal();
        return true;
    }
    // The drop is taken as a copy, so the program the files came from does not remove them.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // The list is copied out of the event's data before the drop ends, and the handler runs on
        // the next event-loop turn.
        const QByteArray list = drop->mimeData()->data(UriListMime);
        QTimer::singleShot(0, this, [this, list, dropped] { (this->*dropped)(list); });
    }
    return true;
}

void TfrmKovrin::ReceivePaths(const QList<QByteArray> &paths)
{
    // A minimised window is restored and brought forward for the paths.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // Paths that arrive before the first activation are kept in StartPaths and loaded by
    // FormActivate.
    if (!FirstActivationDone) {
        StartPaths += paths;
        return;
    }
    LoadFiles(paths);
}

// ---------------------------------------------------------------- sorting

void TfrmKovrin::SetSortColumnCaptions()
{
    m_model->setColumnCaption(0, SortColumnCaption(0, SortKind, Tr(txtColFileName)));
    m_model->setColumnCaption(1, SortColumnCaption(1, SortKind, Tr(txtColSourcePath)));
}

void TfrmKovrin::ListViewStartSort()
{
    // Fewer than two rows need no sort, and the headers stay as they are.
    if (m_model->rowCount() < 2)
        return;
    SetSortColumnCaptions();
    RunListChange([kind = SortKind](const tRowStore &rows) { return SortChange(rows, kind); });
    const std::vector<std::pair<int, int>> sel = selectedRanges();
    if (sel.size() == 1 && sel[0].first == sel[0].second)
        ListView->scrollTo(m_model->index(sel[0].first, 0));
    ListView->setFocus();
}

void TfrmKovrin::ListViewColumnClick(int column)
{
    if (Deferred([this, column] { ListViewColumnClick(column); }))
        return;
    // Clicking the column the list is already sorted on does nothing.
    if (column != SortKind) {
        SortKind = column;
        ListViewStartSort();
    }
}

void TfrmKovrin::mnSortingClick(int tag)
{
    if (Deferred([this, tag] { mnSortingClick(tag); }) || RefusedWhileBusy())
        return;
    // The menu tag is mapped to a sort kind, given the current one.
    SortKind = SortKindFromMenuTag(tag, SortKind);
    ListViewStartSort();
}

// ---------------------------------------------------------------- find

void TfrmKovrin::mnFindClick(int tag)
{
    if (Deferred([this, tag] { mnFindClick(tag); }) || RefusedWhileBusy())
        return;
    // Only the low byte of the tag is passed to StartFind.
    Finder.StartFind(tag & 0xFF);
    FindDialogShown = true;
    FindDialog->move(frameGeometry().topLeft());
    FindDialog->setDirectionEnabled(true);
    FindDialog->setLanguage(LangIndex);
    FindDialog->execute();
    Finder.FindNextIndex = 0;
}

void TfrmKovrin::mnAgainClick()
{
    if (Deferred([this] { mnAgainClick(); }) || RefusedWhileBusy())
        return;
    Finder.ContinueFind();
    // A find dialog that is shown is closed on the next event-loop turn; the search runs now, with
    // the dialog's last text.
    if (FindDialogShown)
        QTimer::singleShot(0, FindDialog, &QWidget::close);
    FindDialogFind();
}

void TfrmKovrin::FindDialogClose() { FindDialogShown = false; }

void TfrmKovrin::FindDialogFind()
{
    if (Deferred([this] { FindDialogFind(); }) || RefusedWhileBusy())
        return;
    const QString text = FindDialog->findText();
    // Find Again is enabled only after a text that is not blank.
    mnAgain->setEnabled(!IsBlankFindText(text));
    if (IsBlankFindText(text)) {
        ShowMsg(Tr(txtSearchBlank), mkError);
        return;
    }
    const int found = Finder.FindOrAskAgain(m_model->store(), text, FindDialog->down(), FindDialog->matchCase(),
                                            [](const QString &question) { // AskSearchAgain
                                                PlayBeep(bkSimple);
                                                return ShowMsg(question, mkQuestion);
                                            });
    // A negative result ends the search with the selection untouched.
    if (found < 0)
        return;
    // SelectFoundRow
    DeselectAllItems(ListView);
    const QModelIndex idx = m_model->index(found, 0);
    ListView->selectionModel()->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ListView->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    ListView->scrollTo(idx);
    // The keyboard goes to the list, also from the find dialog's Find Next,
    // so that F3 goes on from here at once.
    activateWindow();
    ListView->setFocus();
}

// ---------------------------------------------------------------- list editing

void TfrmKovrin::SelectAllClick()
{
    if (Deferred([this] { SelectAllClick(); }) || RefusedWhileBusy())
        return;
    ListView->selectAll(); // one range, however many rows
    ListView->setFocus();
    RefreshWindowState();
}

void TfrmKovrin::DuplicateClick()
{
    if (Deferred([this] { DuplicateClick(); }) || RefusedWhileBusy())
        return;
    // The duplicate rows come as ranges and replace the selection; an empty result clears it.
    const std::vector<std::pair<int, int>> ranges = DuplicateRanges(m_model->store().records());
    selectRanges(ranges);
    if (!ranges.empty())
        ListView->scrollTo(m_model->index(ranges.front().first, 0));
    ListView->setFocus();
    RefreshWindowState();
}

void TfrmKovrin::DeleteClick()
{
    if (Deferred([this] { DeleteClick(); }) || RefusedWhileBusy())
        return;
    std::vector<std::pair<int, int>> ranges = selectedRanges();
    // The removal gets the ranges, and whether the duplicate marks are current, by value.
    if (!ranges.empty())
        RunListChange([ranges = std::move(ranges), marks = m_model->marksUpToDate()](const tRowStore &rows) {
            return RemoveChange(rows, ranges, marks);
        });
    // An emptied list gets the default column widths back.
    if (m_model->rowCount() == 0)
        resetColumnWidths();
    RefreshWindowState();
}

void TfrmKovrin::mnReverseClick()
{
    if (Deferred([this] { mnReverseClick(); }) || RefusedWhileBusy())
        return;
    // The ranges between the selected ones: as few ranges as there were.
    const int n = m_model->rowCount();
    std::vector<std::pair<int, int>> others;
    int next = 0;
    for (const auto &[a, b] : selectedRanges()) {
        // Example: 10 rows with 2..3 and 6..6 selected give 0..1, 4..5 and 7..9.
        if (a > next)
            others.emplace_back(next, a - 1);
        next = b + 1;
    }
    if (next < n)
        others.emplace_back(next, n - 1);
    ListView->setUpdatesEnabled(false);
    selectRanges(others);
    ListView->setUpdatesEnabled(true);
}

void TfrmKovrin::ClearClick()
{
    if (Deferred([this] { ClearClick(); }) || RefusedWhileBusy())
        return;
    ListView->setUpdatesEnabled(false);
    // Clearing also empties the target field, so HasContent becomes false at the refresh.
    m_model->clear();
    ListView->setUpdatesEnabled(true);
    resetColumnWidths();
    edTarget->clear();
    RefreshWindowState();
}

void TfrmKovrin::ListViewChange()
{
    // Only the items that depend on the selection alone are updated here.
    const bool any = ListView->selectionModel()->hasSelection();
    mnDelete->setEnabled(any);
    pmDelete->setEnabled(any);
    mnReverse->setEnabled(any);
}

// ---------------------------------------------------------------- context menu

void TfrmKovrin::ListViewMouseDown(const QPoint &pos)
{
    // A right-click while the list is changing opens the menu later, at the same point.
    if (Deferred([this, pos] { ListViewMouseDown(pos); }))
        return;
    const std::vector<std::pair<int, int>> sel = selectedRanges();
    // Without a selection no menu opens.
    if (sel.empty())
        return;
    qsizetype count = 0;
    for (const auto &[a, b] : sel)
        count += b - a + 1;
    const bool single = count == 1;
    const QString selectedText = FormatMsg(Tr(txtSelectedItems), {QString::number(count)});
    const QPoint global = ListView->viewport()->mapToGlobal(pos);
    const FileRow first = m_model->row(sel.front().first);
    // The first selected row's paths are kept for the open, open-with, dump and properties items,
    // which are shown only for a single row.
    PopupFileName = first.fullPath();
    m_popupNative = first.nativePath();
    if (single) {
        pmCaption->setText(first.Caption);
        SetPopupIcon(first.ImageIndex);
    } else {
        pmCaption->setText(selectedText);
        pmCaption->setIcon(MenuImage(miMultipleSelection));
    }
    for (QAction *a : {pmLV_Separator_1, pmOpenFile, pmOpenWith, pmDump, pmProperties})
        a->setVisible(single);
    pmListView->popup(global);
}

void TfrmKovrin::SetPopupIcon(int imageIndex)
{
    const QStringList &mimes = m_builder.iconMimeTypes();
    // This is the same lookup as for the list's icons; a bad index gives an empty icon.
    pmCaption->setIcon(imageIndex >= 0 && imageIndex < mimes.size() ? FileIconForMime(mimes[imageIndex]) : QIcon());
}

// ---------------------------------------------------------------- options, help

void TfrmKovrin::mnLineClick()
{
    // The viewport is repainted so the shading changes at once; the delegate reads Line at each
    // paint.
    Line = !Line;
    mnLine->setIcon(MenuImage(Line ? miOnMark : miOffMark));
    ListView->viewport()->update();
    SaveSettings();
}

void TfrmKovrin::mnShowClick()
{
    Show = true;
    mnShow->setEnabled(false);
    SaveSettings();
}

// Every copy of the next jobs is read back from the disk and compared.
void TfrmKovrin::mnVerifyClick()
{
    Verify = !Verify;
    mnVerify->setIcon(MenuImage(Verify ? miOnMark : miOffMark));
    SaveSettings();
}

void TfrmKovrin::mnInfoClick() { ShowMsg(Tr(txtInfoHowTo), mkInformation); }
void TfrmKovrin::mnAboutClick() { ShowAboutWindow(); }

// ---------------------------------------------------------------- language

void TfrmKovrin::LanguageClick(int tag)
{
    // LangIndex takes the choice even when it is the current language.
    LangIndex = tag;
    if (tag == Language)
        return;
    Language = tag;
    SaveSettings();
    ApplyCaptions();
}

void TfrmKovrin::ApplyCaptions()
{
    const bool russian = Language == lgRussian;
    LangCharset = russian ? 204 : 1;
    LangIndex = russian ? 1 : 0;
    const QString suffix = russian ? QString(8, QLatin1Char(' ')) : QString();
    UseQtTranslations(Language); // the file dialogs and the folder chooser speak it too

    if (auto *frame = tWindowFrame::of(this))
        frame->captionBar()->update();
    setWindowTitle(Tr(txtProgramDescription));

    // Actions without a caption entry keep their text.
    auto caption = [](QAction *a) {
        if (const tLangText *entry = CaptionEntry(a))
            a->setText(Tr(*entry));
    };
    for (QMenu *m : {mnFile, mnGo, mnLanguage, mnEdit, mnSearch, mnTools, mnSorting, mnHelp}) {
        caption(m->menuAction());
        for (QAction *a : m->actions())
            caption(a);
    }
    mnTarget->setText(Tr(txtTargetFolder) + suffix);
    mnDuplicate->setText(Tr(txtSelectDuplicates) + suffix);
    mnFind_Nam->setText(Tr(txtFindInNames) + suffix);
    mnEnglish->setEnabled(Language != lgEnglish);
    mnRussian->setEnabled(Language != lgRussian);
    mnShow->setEnabled(!Show);
    for (QAction *a : {pmCopy, pmMove, pmSelectAll, pmDuplicate, pmDelete, pmOpenFile, pmOpenWith, pmDump, pmProperties})
        caption(a);

    btnSource->setText(Tr(txtSelectSourceFiles));
    btnSource->setToolTip(HintTooltip(Tr(txtHintDropFiles)));
    SetSortColumnCaptions();
    lblTarget->setText(Tr(txtTargetFolder) + QLatin1Char(':'));
    btnTarget_Set->setText(Tr(txtSelectTargetFolder));
    btnTarget_Set->setToolTip(HintTooltip(Tr(txtHintDropFolder)));
    btnTargetView->setToolTip(HintTooltip(Tr(txtHintOpenFolder)));
    btnTargetOpen->setToolTip(HintTooltip(Tr(txtHintSelectTarget)));
    btnClear->setToolTip(HintTooltip(Tr(txtHintClearAll)));
    btnGo->setText(Tr(txtLetsGo));
    btnExit->setText(Tr(txtExit));
    btnExit->setToolTip(HintTooltip(Tr(txtHintExit)));
    lblLoading->setText(WorkMode == tWorkMode::Opening ? Tr(txtOpening) : Tr(txtForming));
    lblFilesTitle->setText(Tr(txtTotalFiles));
    lblSizeTitle->setText(Tr(txtSizeOnDisk));
    // Below 1024 bytes, the unit label is set to the word for bytes.
    if (TotalDiskSize < 1024)
        lblSizeEd->setText(Tr(txtBytes));
}

// ---------------------------------------------------------------- target and job

void TfrmKovrin::ShowPathInEdit(QLineEdit *edit, const QString &path, bool caretToEnd)
{
    const QString t = TrimBlanksAndControls(path);
    edit->setText(t);
    // The caret goes to the end or to position 1 (0 for an empty text). The tooltip shows the
    // untrimmed path only when it is wider than the field.
    edit->setCursorPosition(caretToEnd ? int(t.size()) : qMin(1, int(t.size())));
    edit->setToolTip(TextWidthOf(path, edit->font()) > edit->width() ? HintTooltip(QLatin1Char(' ') + path + QStringLiteral(" |"))
                                                                    : QString());
}

void TfrmKovrin::EditMouseMove()
{
    const QString path = edTarget->text();
    // Checked again at each mouse move, with a margin of 7 pixels.
    edTarget->setToolTip(edTarget->width() < TextWidthOf(path, edTarget->font()) + 7
                             ? HintTooltip(QLatin1Char(' ') + path + QStringLiteral(" |"))
                             : QString());
}

void TfrmKovrin::TargetClick()
{
    if (Deferred([this] { TargetClick(); }) || RefusedWhileBusy())
        return;
    QString folder;
    if (BrowseForFolder(this, folder))
        SetTargetFolder(folder);
}

void TfrmKovrin::SetTargetFolder(QString folder)
{
    // Target folders always end in '/'.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ShowPathInEdit(edTarget, folder, true);
    ComponentChange();
    // A target that is not empty is still taken, with a notice.
    if (!IsFolderEmpty(folder))
        ShowMsg(Tr(txtFolderNotEmpty), mkInformation);
}

void TfrmKovrin::TargetDropped(const QByteArray &uriList)
{
    if (Deferred([this, uriList] { TargetDropped(uriList); }) || RefusedWhileBusy())
        return;
    const std::optional<tUriListEntries> list = ReadUriList(uriList);
    if (!list)
        return;
    struct stat st {};
    // Only exactly one local entry that stat() shows to be a folder is taken; anything else is
    // refused with one message.
    if (list->LocalPaths.size() != 1 || !list->Others.isEmpty() || ::stat(list->LocalPaths[0].constData(), &st) != 0
        || !S_ISDIR(st.st_mode)) {
        ShowMsg(Tr(txtDropOneFolder), mkError);
        return;
    }
    SetTargetFolder(QFile::decodeName(list->LocalPaths[0]));
}

void TfrmKovrin::btnTargetViewClick()
{
    if (RefusedWhileBusy())
        return;
    ExploreFolder(edTarget->text());
}

void TfrmKovrin::btnGoClick()
{
    if (RefusedWhileBusy())
        return;
    // The Go menu opens below the button and is moved left to stay on screen, taking it as at
    // least 226 pixels wide.
    PopupBelowButton(btnGo, pmGo, true, 226);
}

void TfrmKovrin::CopyMoveClick(int tag)
{
    if (Deferred([this, tag] { CopyMoveClick(tag); }) || RefusedWhileBusy())
        return;
    const QString target = edTarget->text();
    // The checks before the job (a row's folder is the target; listed files
    // are gone; the target's file system and free space) are made by the
    // job's worker in its first look at the files.
    mnUndo->setEnabled(false);
    // The list counts as in use for the whole job, so commands arriving through the job window's
    // event loop are deferred instead of running on rows the job reads.
    ++m_listInUse;
    tCopyMoveOutcome outcome = RunCopyMoveJob(this, tag == jtMove, m_model->store(), target);
    --m_listInUse;
    if (outcome.refusal != tCopyMoveRefusal::None) {
        // Nothing was done: the last job can still be undone.
        mnUndo->setEnabled(!m_lastJob.empty());
        ShowCopyMoveRefusal(outcome);
        // When a row's folder is the target, the target is cleared and Go turned off until another
        // one is chosen.
        if (outcome.refusal == tCopyMoveRefusal::SameFolder) {
            mnGoAction->setEnabled(false);
            btnGo->setEnabled(false);
            edTarget->clear();
        }
    } else {
        // A new job: the last one can no longer be undone, this one can.
        m_lastJob = std::move(outcome.record);
        mnUndo->setEnabled(!m_lastJob.empty());
        setFocus();
        // The rows of the files that were moved leave the list, also when the
        // user cancelled part way: their sources are gone.
        if (tag == jtMove && !outcome.doneRows.empty()) {
            RunListChange([ranges = RowRanges(outcome.doneRows), marks = m_model->marksUpToDate()](const tRowStore &rows) {
                return RemoveChange(rows, ranges, marks);
            });
            if (m_model->rowCount() == 0)
                resetColumnWidths();
        }
        // An aborted job keeps the target; a finished one clears it.
        if (outcome.aborted) {
            ShowCopyMoveAborted(outcome);
        } else {
            edTarget->clear();
            ReportCopyMoveResult(outcome, tag == jtMove);
            mnShow->setEnabled(!Show);
            setFocus();
        }
        RefreshWindowState();
    }
    // Commands queued during the job run after this handler returns.
    if (!m_deferred.empty())
        QTimer::singleShot(0, this, &TfrmKovrin::RunDeferred);
}

void TfrmKovrin::mnUndoClick()
{
    if (Deferred([this] { mnUndoClick(); }) || RefusedWhileBusy() || m_lastJob.empty())
        return;
    // The record is taken out first, so the same job cannot be undone twice; what a cancel left
    // comes back in outcome.rest.
    const tJobRecord job = std::exchange(m_lastJob, {});
    mnUndo->setEnabled(false);
    tUndoOutcome outcome = RunUndo(this, job);
    // What a cancel left as it was can still be undone.
    m_lastJob = std::move(outcome.rest);
    mnUndo->setEnabled(!m_lastJob.empty());
    setFocus();
    // Moved files are back where they were listed from: back in the list too.
    if (!outcome.restored.isEmpty())
        LoadFiles(outcome.restored);
    if (!outcome.notUndone.empty())
        ShowFailureReport(Tr(txtNotUndoneFiles), outcome.notUndone);
    if (Show)
        ShowCopyMoveResult(FormatMsg(Tr(txtUndoneFiles), {QString::number(outcome.undone)}));
    mnShow->setEnabled(!Show);
    RefreshWindowState();
}

void TfrmKovrin::ExitClick() { close(); }

bool TfrmKovrin::FormCloseQuery()
{
    // A load in progress refuses closing.
    if (IsBusy) {
        ShowAbortIgnored();
        return false;
    }
    // A list with rows, or a target, asks before closing.
    if (HasContent)
        return ShowMsg(Tr(txtDataModified) + QStringLiteral("\r\r") + Tr(txtCloseProgramQuery), mkConfirm);
    return true;
}

void TfrmKovrin::FormClose()
{
    // Fade out, then the window really closes and the program ends.
    auto *anim = new QPropertyAnimation(this, "windowOpacity", this);
    anim->setDuration(500);
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    connect(anim, &QPropertyAnimation::finished, this, [this] {
        // When the fade ends, the flag lets the next closeEvent through.
        m_closeConfirmed = true;
        close();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void TfrmKovrin::closeEvent(QCloseEvent *e)
{
    if (m_closeConfirmed) {
        e->accept();
        return;
    }
    // Every close is ignored first; only the close at the end of the fade is accepted.
    e->ignore();
    // Asked again once the list's change is taken.
    if (Deferred([this] { close(); }))
        return;
    // A close during the fade is ignored.
    if (m_closing)
        return;
    if (!FormCloseQuery())
        return;
    m_closing = true;
    FormClose();
}

// ---------------------------------------------------------------- shell actions

void TfrmKovrin::pmOpenFileClick()
{
    if (RefusedWhileBusy())
        return;
    ShowFailureText(ShellOpenFile(m_popupNative));
}

void TfrmKovrin::pmOpenWithClick()
{
    if (RefusedWhileBusy())
        return;
    ShowFailureText(ShellOpenWith(m_popupNative));
}

void TfrmKovrin::pmDumpClick()
{
    if (RefusedWhileBusy())
        return;
    struct stat st;
    // Missing files and folders are refused before the dump viewer opens.
    if (::stat(m_popupNative.constData(), &st) != 0 || S_ISDIR(st.st_mode)) {
        ShowMsg(Tr(txtFileNotFound), mkError);
        return;
    }
    ShowFileDump(m_popupNative, false);
}

void TfrmKovrin::pmPropertiesClick()
{
    if (RefusedWhileBusy())
        return;
    ShowFailureText(ShowFileProperties(m_popupNative));
}

// ---------------------------------------------------------------- events

void TfrmKovrin::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The first show puts the window into list mode before its first activation.
    if (!FirstActivationDone)
        SetWorkMode(tWorkMode::List);
}

bool TfrmKovrin::event(QEvent *e)
{
    // FormActivate checks the flag again, so several activations before it runs still do the setup
    // only once.
    if (e->type() == QEvent::WindowActivate && !FirstActivationDone)
        QTimer::singleShot(0, this, &TfrmKovrin::FormActivate);
    return QWidget::event(e);
}

void TfrmKovrin::FormActivate()
{
    if (FirstActivationDone)
        return;
    FirstActivationDone = true;
    FormResize();
    emit firstActivated();
    // With CodePageState 1 the title takes the chosen language's text, otherwise the first one.
    const int lang = CodePageState == 1 ? Language : 0;
    setWindowTitle(txtProgramDescription[lang]);
    // Pending events are handled before the viewport's width is read for the columns.
    QCoreApplication::processEvents();
    const int w = ListView->viewport()->width();
    ListView->setColumnWidth(0, w / 2);
    ListView->setColumnWidth(1, qMax(22, w - w / 2 - 4));
    // Paths received before activation are loaded now. Otherwise, when a settings file existed at
    // start, the open dialog comes up at once.
    if (!StartPaths.isEmpty())
        LoadFiles(std::exchange(StartPaths, {}));
    else if (IniExisted)
        OpenClick();
}

void TfrmKovrin::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape closes only when ConfirmExit agrees, and closing then still goes through
        // closeEvent's own checks.
        if (ConfirmExit())
            close();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        ShowAboutWindow();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmKovrin::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    FormResize();
}

bool TfrmKovrin::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == edTarget && e->type() == QEvent::MouseMove)
        EditMouseMove();
    // Any files and folders onto the list; one item onto the target's place
    // (whether it is a folder is seen once it lands).
    if ((obj == ListView->viewport() || obj == btnSource)
        && UriDragDrop(e, [](const QByteArray &) { return true; }, &TfrmKovrin::FilesDropped))
        return true;
    // The target takes one non-blank line after trimming; a list of two URIs has an inner newline
    // and is refused while it is still being dragged.
    if ((obj == btnTarget_Set || obj == edTarget)
        && UriDragDrop(e, [](const QByteArray &list) { return !list.trimmed().isEmpty() && !list.trimmed().contains('\n'); },
                       &TfrmKovrin::TargetDropped))
        return true;
    // The target field is read-only: Ctrl+A there is the window's Select ALL,
    // not a selection of the field's text.
    if (obj == edTarget && e->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(e)->matches(QKeySequence::SelectAll)) {
        e->ignore();
        return true;
    }
    return QWidget::eventFilter(obj, e);
}

QPoint PopupBelowButtonPos(const QPoint &p, int screenRight, bool keepOnScreen, int assumedWidth)
{
    // Example: a point at x 1800 on a screen ending at 1920, with a width of 226: 120 is less than
    // 226, so x becomes 1694.
    if (keepOnScreen && screenRight - p.x() < assumedWidth)
        return QPoint(screenRight - assumedWidth, p.y());
    return p;
}

void PopupBelowButton(QWidget *button, QMenu *menu, bool keepOnScreen, int assumedWidth)
{
    const QPoint p = button->mapToGlobal(QPoint(0, button->height()));
    QScreen *s = button->screen();
    const int right = s ? s->geometry().x() + s->geometry().width() : p.x() + assumedWidth;
    // The menu's own width is used when it is wider than assumedWidth. Without a screen, the right
    // edge is put assumedWidth past the point.
    menu->popup(PopupBelowButtonPos(p, right, keepOnScreen, qMax(assumedWidth, menu->sizeHint().width())));
}
