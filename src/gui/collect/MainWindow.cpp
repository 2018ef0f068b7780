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
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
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
        try {
            SaveSettings();
        } catch (const tSettingsWriteError &) {
            // The window still opens; the refusal goes to the exception log
            // and its error box from the event loop, as any other would.
            QTimer::singleShot(0, this, [] { throw tSettingsWriteError(SettingsFileName); });
        }
    }
    SortKind = -1;
    Finder = tListFinder();
    HasContent = false;

    mnLanguageAction->setVisible(CodePageState != 2);
    mnAgain->setEnabled(false);
    mnUndo->setEnabled(false);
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
    ListDelegate->iconForIndex = [this](int i) {
        const QStringList &mimes = m_builder.iconMimeTypes();
        return (i >= 0 && i < mimes.size()) ? FileIconForMime(mimes[i]) : QIcon();
    };
    ListDelegate->shadeOddRows = [] { return Line; };
    connect(ListView->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmKovrin::ListViewColumnClick);
    connect(ListView, &QWidget::customContextMenuRequested, this, &TfrmKovrin::ListViewMouseDown);
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmKovrin::ListViewChange);
    edTarget->installEventFilter(this);
    ListView->viewport()->installEventFilter(this);
    btnSource->installEventFilter(this);
    connect(btnCancelLoad, &QPushButton::clicked, this, [this] { m_cancelWalk = true; });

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
    for (const auto &[item, handler] : tagged)
        connect(item, &QAction::triggered, this, [this, item = item, handler = handler] { (this->*handler)(item->data().toInt()); });
}

// ---------------------------------------------------------------- state

void TfrmKovrin::BusyRefusal()
{
    ShowMsg(Tr(txtProgramBusy) + QLatin1Char('\r') + Tr(txtRequestIgnored), mkInformation);
}

bool TfrmKovrin::RefusedWhileBusy()
{
    if (IsBusy)
        BusyRefusal();
    return IsBusy;
}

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
    if (FirstActivationDone)
        QCoreApplication::processEvents();
}

void TfrmKovrin::ShowTotalSize()
{
    const tSizeText t = FormatTotalSize(TotalDiskSize, QLocale::system(), Tr(txtBytes));
    lblSize->setText(t.value);
    lblSizeEd->setText(t.unit);
}

void TfrmKovrin::MarkDuplicates()
{
    Duplicates = m_model->markDuplicates();
    mnDuplicate->setEnabled(Duplicates.HasDuplicates);
    pmDuplicate->setEnabled(Duplicates.HasDuplicates);
}

std::vector<int> TfrmKovrin::selectedRows() const
{
    std::vector<int> rows;
    const QModelIndexList sel = ListView->selectionModel()->selectedRows();
    rows.reserve(size_t(sel.size()));
    for (const QModelIndex &i : sel)
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmKovrin::ComponentChange()
{
    const int rows = m_model->rowCount();
    const bool target = !edTarget->text().isEmpty();
    const tCommandState state = CommandStateFor(rows, target, ListView->selectionModel()->hasSelection());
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
    HasContent = rows > 0 || target;
    FormResize();
}

void TfrmKovrin::RefreshWindowState()
{
    ComponentChange();
    lblFiles->setText(QString::number(m_model->rowCount()));
    TotalDiskSize = m_model->totalDiskSize();
    ShowTotalSize();
}

void TfrmKovrin::resetColumnWidths()
{
    const int w = ListView->viewport()->width();
    ListView->setColumnWidth(0, w / 2);
    ListView->setColumnWidth(1, qMax(22, w - w / 2 - 4));
}

void TfrmKovrin::FormResize()
{
    // The buttons and the edit follow their panels through the layouts.
}

// ---------------------------------------------------------------- loading

void TfrmKovrin::OpenClick()
{
    if (RefusedWhileBusy())
        return;
    tOpenDialogTexts t;
    t.Title = Tr(txtSelectSourceFiles);
    const QString filter = Tr(txtFilterAllFiles);
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    t.Filter = filter.left(bar) + QStringLiteral(" (*)");
    t.LookIn = Tr(txtLookIn);
    t.FileName = Tr(txtFileNameLabel);
    t.FileType = Tr(txtFilesOfType);
    t.Accept = Tr(txtOpen);
    t.Reject = Tr(txtClose);
    const QList<QByteArray> files = FileDialogs().chooseSourceFiles(this, t);
    if (files.isEmpty())
        return;
    LoadFiles(files);
}

void TfrmKovrin::LoadFiles(const QList<QByteArray> &paths, const tWalkOptions &walk)
{
    if (RefusedWhileBusy())
        return;
    PathColumnWidth = ListView->columnWidth(1);
    SetWorkMode(tWorkMode::Opening);
    const tGathered found = GatherWithProgress(paths, walk);
    if (found.Cancelled || found.Files.isEmpty()) {
        SetWorkMode(tWorkMode::List);
        RefreshWindowState();
    } else {
        LoadRows(found.Files);
    }
    if (!found.NotFound.isEmpty()) {
        QStringList names;
        for (const QByteArray &p : found.NotFound)
            names.append(QString::fromUtf8(p));
        ShowListMsg(names, Tr(txtNotAdded), mkError, ListMsgMaxLines);
    }
}

tGathered TfrmKovrin::GatherWithProgress(const QList<QByteArray> &paths, const tWalkOptions &walk)
{
    // Only folders take a search; plain files go straight to their rows.
    m_cancelWalk = false;
    bool searching = false;
    QElapsedTimer sinceEvents;
    const tGathered found = GatherFiles(paths, walk, [&](const tWalkProgress &p) {
        if (!searching) {
            searching = true;
            lblLoading->setText(Tr(txtSearching));
            btnCancelLoad->setText(Tr(txtCancel));
            btnCancelLoad->show();
            lblLoadingInfo->show();
            Gauge->setRange(0, 0); // how much is left is not known
        } else if (sinceEvents.isValid() && sinceEvents.elapsed() < 40) {
            return !m_cancelWalk;
        }
        const QString folder = QString::fromUtf8(p.Folder);
        lblLoadingInfo->setText(FormatMsg(Tr(txtFilesFound), {QString::number(p.Files)}) + QLatin1Char('\n')
                                + lblLoadingInfo->fontMetrics().elidedText(folder, Qt::ElideMiddle, qMax(100, pnlLoading->width() - 20)));
        QCoreApplication::processEvents();
        sinceEvents.start();
        return !m_cancelWalk;
    });
    if (searching) {
        btnCancelLoad->hide();
        lblLoadingInfo->hide();
        lblLoading->setText(Tr(txtOpening));
    }
    return found;
}

void TfrmKovrin::LoadRows(const QList<QByteArray> &files)
{
    Gauge->setRange(0, int(files.size()));
    Gauge->setValue(0);

    // Rows go to the model in batches; the window is given time to repaint
    // and move the gauge every few tens of milliseconds, not after every file.
    std::vector<FileRow> batch;
    QHash<QString, bool> measuredFolders;
    const QFontMetrics fm(Label_8_NoBold);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    qsizetype rowsBefore = m_model->rowCount();
    auto flush = [&](qsizetype done) {
        for (const FileRow &r : batch)
            TotalDiskSize += r.Data;
        m_model->appendRows(std::move(batch));
        batch.clear();
        lblFiles->setText(QString::number(m_model->rowCount()));
        ShowTotalSize();
        Gauge->setValue(int(done));
        QCoreApplication::processEvents();
        sinceEvents.restart();
    };
    qsizetype done = 0;
    for (const QByteArray &path : files) {
        FileRow row = m_builder.make(path, rowsBefore++);
        const QString &folder = row.SubItems[siFolder];
        if (!measuredFolders.contains(folder)) {
            measuredFolders.insert(folder, true);
            const int w = fm.horizontalAdvance(folder) + 7;
            if (PathColumnWidth < w)
                PathColumnWidth = w;
        }
        batch.push_back(std::move(row));
        ++done;
        if (sinceEvents.elapsed() >= 40)
            flush(done);
    }
    flush(done);

    ListView->setColumnWidth(1, PathColumnWidth);
    SetWorkMode(tWorkMode::List);
    RefreshWindowState();
    ListView->setUpdatesEnabled(false);
    SortKind = 0;
    ListViewStartSort();
    MarkDuplicates();
    ListView->setUpdatesEnabled(true);
    if (Duplicates.DuplicateCount > 0) {
        ListView->scrollTo(m_model->index(int(qMax<qsizetype>(0, Duplicates.FirstDuplicateIndex)), 0));
        ShowMsg(FormatMsg(Tr(txtFoundDuplicates), {QString::number(Duplicates.DuplicateCount)}), mkInformation);
    }
}

// ---------------------------------------------------------------- files from the desktop

namespace {
const QString UriListMime = QStringLiteral("text/uri-list");

QString ListFilesFilter() { return Tr(txtFileLists) + QStringLiteral(" (*.uris)"); }
} // namespace

void TfrmKovrin::AddFolderClick()
{
    if (RefusedWhileBusy())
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
    choice.IncludeHidden = m_includeHidden;
    if (!FileDialogs().chooseFolderToAdd(this, t, choice))
        return;
    m_includeHidden = choice.IncludeHidden;
    if (choice.Filter != NameFilter) {
        NameFilter = choice.Filter;
        SaveSettings();
    }
    tWalkOptions walk;
    walk.Filter = tNameFilter(choice.Filter);
    walk.IncludeHidden = choice.IncludeHidden;
    LoadFiles({choice.Folder}, walk);
}

void TfrmKovrin::OpenListClick()
{
    if (RefusedWhileBusy())
        return;
    const QString file = FileDialogs().chooseListToOpen(this, Tr(txtSelectListToOpen), ListFilesFilter());
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowMsg(FormatMsg(Tr(txtListNotRead), {file}) + QLatin1Char('\r') + in.errorString(), mkError);
        return;
    }
    const tUriListEntries list = DecodeUriList(in.readAll());
    if (!list.Others.isEmpty())
        ShowListMsg(list.Others, Tr(txtOnlyLocalFiles), mkError, ListMsgMaxLines);
    if (!list.LocalPaths.isEmpty())
        LoadFiles(list.LocalPaths);
}

void TfrmKovrin::SaveListClick()
{
    if (RefusedWhileBusy() || m_model->rowCount() == 0)
        return;
    const QString file = FileDialogs().chooseListToSave(this, Tr(txtSaveListAs), ListFilesFilter());
    if (file.isEmpty())
        return;
    QList<QByteArray> paths;
    paths.reserve(m_model->rowCount());
    for (const FileRow &r : m_model->rows())
        paths.append(r.nativePath());
    const QByteArray text = EncodeUriList(paths);
    // Whole or not at all: an existing list is replaced only by a complete one.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        ShowMsg(FormatMsg(Tr(txtListNotSaved), {file}) + QLatin1Char('\r') + out.errorString(), mkError);
}

void TfrmKovrin::FilesDropped(const QByteArray &uriList)
{
    if (RefusedWhileBusy())
        return;
    const tUriListEntries list = DecodeUriList(uriList);
    if (!list.Others.isEmpty())
        ShowListMsg(list.Others, Tr(txtOnlyLocalFiles), mkError, ListMsgMaxLines);
    if (!list.LocalPaths.isEmpty())
        LoadFiles(list.LocalPaths);
}

bool TfrmKovrin::ListDragDrop(QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(e);
    // Rows dragged about inside the list are no new files.
    if (drop->source() == ListView || !drop->mimeData()->hasFormat(UriListMime)) {
        drop->ignore();
        return true;
    }
    if (type == QEvent::Drop && IsBusy) {
        drop->ignore();
        BusyRefusal();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // Loaded once the drop is over, so the program the files came from
        // is not kept waiting for the whole load.
        const QByteArray list = drop->mimeData()->data(UriListMime);
        QTimer::singleShot(0, this, [this, list] { FilesDropped(list); });
    }
    return true;
}

void TfrmKovrin::ReceivePaths(const QList<QByteArray> &paths)
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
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
    if (m_model->rowCount() < 2)
        return;
    SetSortColumnCaptions();
    const bool wasEnabled = ListView->updatesEnabled();
    ListView->setUpdatesEnabled(false);
    m_model->sortBy(SortKind);
    const QModelIndexList sel = ListView->selectionModel()->selectedRows();
    if (sel.size() == 1)
        ListView->scrollTo(sel.first());
    ListView->setUpdatesEnabled(wasEnabled);
    ListView->setFocus();
}

void TfrmKovrin::ListViewColumnClick(int column)
{
    if (column != SortKind) {
        SortKind = column;
        ListViewStartSort();
    }
}

void TfrmKovrin::mnSortingClick(int tag)
{
    if (RefusedWhileBusy())
        return;
    SortKind = SortKindFromMenuTag(tag, SortKind);
    ListViewStartSort();
}

// ---------------------------------------------------------------- find

void TfrmKovrin::mnFindClick(int tag)
{
    if (RefusedWhileBusy())
        return;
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
    if (RefusedWhileBusy())
        return;
    Finder.ContinueFind();
    if (FindDialogShown)
        QTimer::singleShot(0, FindDialog, &QWidget::close);
    FindDialogFind();
}

void TfrmKovrin::FindDialogClose() { FindDialogShown = false; }

void TfrmKovrin::FindDialogFind()
{
    if (RefusedWhileBusy())
        return;
    const QString text = FindDialog->findText();
    mnAgain->setEnabled(!IsBlankFindText(text));
    if (IsBlankFindText(text)) {
        ShowMsg(Tr(txtSearchBlank), mkError);
        return;
    }
    const int found = Finder.FindOrAskAgain(m_model->findText(), text, FindDialog->down(), FindDialog->matchCase(),
                                            [](const QString &question) { // AskSearchAgain
                                                PlayBeep(bkSimple);
                                                return ShowMsg(question, mkQuestion);
                                            });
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
    if (RefusedWhileBusy())
        return;
    ListView->selectAll();
    ListView->setFocus();
    RefreshWindowState();
}

void TfrmKovrin::DuplicateClick()
{
    if (RefusedWhileBusy())
        return;
    QItemSelection sel;
    const std::vector<std::pair<int, int>> ranges = DuplicateRanges(m_model->rows());
    for (const auto &[first, last] : ranges)
        sel.select(m_model->index(first, 0), m_model->index(last, 1));
    ListView->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!ranges.empty())
        ListView->scrollTo(m_model->index(ranges.front().first, 0));
    ListView->setFocus();
    RefreshWindowState();
}

void TfrmKovrin::DeleteClick()
{
    if (RefusedWhileBusy())
        return;
    m_model->removeRowsAt(selectedRows());
    if (m_model->rowCount() == 0)
        resetColumnWidths();
    RefreshWindowState();
}

void TfrmKovrin::mnReverseClick()
{
    if (RefusedWhileBusy())
        return;
    ListView->setUpdatesEnabled(false);
    const int n = m_model->rowCount();
    if (n > 0) {
        QItemSelection all(m_model->index(0, 0), m_model->index(n - 1, 1));
        ListView->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    }
    ListView->setUpdatesEnabled(true);
}

void TfrmKovrin::ClearClick()
{
    if (RefusedWhileBusy())
        return;
    ListView->setUpdatesEnabled(false);
    m_model->clear();
    ListView->setUpdatesEnabled(true);
    resetColumnWidths();
    edTarget->clear();
    RefreshWindowState();
}

void TfrmKovrin::ListViewChange()
{
    const bool any = ListView->selectionModel()->hasSelection();
    mnDelete->setEnabled(any);
    pmDelete->setEnabled(any);
    mnReverse->setEnabled(any);
}

// ---------------------------------------------------------------- context menu

void TfrmKovrin::ListViewMouseDown(const QPoint &pos)
{
    const std::vector<int> sel = selectedRows();
    if (sel.empty())
        return;
    const bool single = sel.size() == 1;
    const QString selectedText = FormatMsg(Tr(txtSelectedItems), {QString::number(sel.size())});
    const QPoint global = ListView->viewport()->mapToGlobal(pos);
    const FileRow &first = m_model->row(sel.front());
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
    pmCaption->setIcon(imageIndex >= 0 && imageIndex < mimes.size() ? FileIconForMime(mimes[imageIndex]) : QIcon());
}

// ---------------------------------------------------------------- options, help

void TfrmKovrin::mnLineClick()
{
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
    btnTargetView->setToolTip(HintTooltip(Tr(txtHintOpenFolder)));
    btnTargetOpen->setToolTip(HintTooltip(Tr(txtHintSelectTarget)));
    btnClear->setToolTip(HintTooltip(Tr(txtHintClearAll)));
    btnGo->setText(Tr(txtLetsGo));
    btnExit->setText(Tr(txtExit));
    btnExit->setToolTip(HintTooltip(Tr(txtHintExit)));
    lblLoading->setText(WorkMode == tWorkMode::Opening ? Tr(txtOpening) : Tr(txtForming));
    lblFilesTitle->setText(Tr(txtTotalFiles));
    lblSizeTitle->setText(Tr(txtSizeOnDisk));
    if (TotalDiskSize < 1024)
        lblSizeEd->setText(Tr(txtBytes));
}

// ---------------------------------------------------------------- target and job

void TfrmKovrin::ShowPathInEdit(QLineEdit *edit, const QString &path, bool caretToEnd)
{
    const QString t = TrimBlanksAndControls(path);
    edit->setText(t);
    edit->setCursorPosition(caretToEnd ? int(t.size()) : qMin(1, int(t.size())));
    edit->setToolTip(TextWidthOf(path, edit->font()) > edit->width() ? HintTooltip(QLatin1Char(' ') + path + QStringLiteral(" |"))
                                                                    : QString());
}

void TfrmKovrin::EditMouseMove()
{
    const QString path = edTarget->text();
    edTarget->setToolTip(edTarget->width() < TextWidthOf(path, edTarget->font()) + 7
                             ? HintTooltip(QLatin1Char(' ') + path + QStringLiteral(" |"))
                             : QString());
}

void TfrmKovrin::TargetClick()
{
    if (RefusedWhileBusy())
        return;
    QString folder;
    if (!BrowseForFolder(this, folder))
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ShowPathInEdit(edTarget, folder, true);
    ComponentChange();
    if (!IsFolderEmpty(folder))
        ShowMsg(Tr(txtFolderNotEmpty), mkInformation);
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
    PopupBelowButton(btnGo, pmGo, true, 226);
}

void TfrmKovrin::CopyMoveClick(int tag)
{
    if (RefusedWhileBusy())
        return;
    const QString target = edTarget->text();
    const auto &rows = m_model->rows();
    // Same-folder check: by the exact text and by the real directory on
    // disk (device and inode), so an alias of a source folder is refused too.
    for (const FileRow &r : rows) {
        if (SameTargetFolder(r, target)) {
            ShowMsg(Tr(txtSameFolder), mkError);
            mnGoAction->setEnabled(false);
            btnGo->setEnabled(false);
            edTarget->clear();
            return;
        }
    }
    const QStringList missing = MissingSourceNames(rows);
    if (!missing.isEmpty()) {
        ShowListMsg(missing, Tr(txtSourceNotFound), mkError, ListMsgMaxLines);
        return;
    }
    if (!TargetCanTakeJob(tag == jtMove, rows, target))
        return;
    // A new job: the last one can no longer be undone.
    m_lastJob = {};
    mnUndo->setEnabled(false);
    tCopyMoveOutcome outcome = RunCopyMoveJob(this, tag == jtMove, rows, target);
    m_lastJob = std::move(outcome.record);
    mnUndo->setEnabled(!m_lastJob.empty());
    setFocus();
    // The rows of the files that were moved leave the list, also when the
    // user cancelled part way: their sources are gone.
    if (tag == jtMove && !outcome.doneRows.empty()) {
        ListView->setUpdatesEnabled(false);
        m_model->removeRowsAt(outcome.doneRows);
        ListView->setUpdatesEnabled(true);
        if (m_model->rowCount() == 0)
            resetColumnWidths();
    }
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

void TfrmKovrin::mnUndoClick()
{
    if (RefusedWhileBusy() || m_lastJob.empty())
        return;
    const tJobRecord job = std::exchange(m_lastJob, {});
    mnUndo->setEnabled(false);
    const tUndoOutcome outcome = RunUndo(this, job);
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
    if (IsBusy) {
        ShowAbortIgnored();
        return false;
    }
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
    e->ignore();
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
    if (!FirstActivationDone)
        SetWorkMode(tWorkMode::List);
}

bool TfrmKovrin::event(QEvent *e)
{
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
    const int lang = CodePageState == 1 ? Language : 0;
    setWindowTitle(txtProgramDescription[lang]);
    QCoreApplication::processEvents();
    const int w = ListView->viewport()->width();
    ListView->setColumnWidth(0, w / 2);
    ListView->setColumnWidth(1, qMax(22, w - w / 2 - 4));
    if (!StartPaths.isEmpty())
        LoadFiles(std::exchange(StartPaths, {}));
    else if (IniExisted)
        OpenClick();
}

void TfrmKovrin::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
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
    if ((obj == ListView->viewport() || obj == btnSource) && ListDragDrop(e))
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
    if (keepOnScreen && screenRight - p.x() < assumedWidth)
        return QPoint(screenRight - assumedWidth, p.y());
    return p;
}

void PopupBelowButton(QWidget *button, QMenu *menu, bool keepOnScreen, int assumedWidth)
{
    const QPoint p = button->mapToGlobal(QPoint(0, button->height()));
    QScreen *s = button->screen();
    const int right = s ? s->geometry().x() + s->geometry().width() : p.x() + assumedWidth;
    menu->popup(PopupBelowButtonPos(p, right, keepOnScreen, qMax(assumedWidth, menu->sizeHint().width())));
}
