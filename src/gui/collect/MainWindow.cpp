#include "gui/collect/MainWindow.h"
#include "core/app/AppName.h"
#include "gui/ui/Cursors.h"

#include "core/app/Settings.h"
#include "gui/collect/CopyMoveJob.h"
#include "gui/collect/FileListDelegate.h"
#include "core/collect/Sorting.h"
#include "gui/util/FileDialogs.h"
#include "gui/collect/FileIcons.h"
#include "gui/util/Shell.h"
#include "gui/util/Sound.h"
#include "core/texts/LangTexts.h"
#include "gui/texts/Messages.h"
#include "gui/ui/About.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/FindDialog.h"
#include "gui/ui/KovrinWindow.h"
#include "gui/ui/Look.h"
#include "gui/ui/MenuImages.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/ShadowLabel.h"
#include "core/util/Format.h"
#include "core/util/SizeFormat.h"
#include "core/util/TextMeasure.h"
#include "gui/util/MeasureCanvas.h"
#include "gui/util/WindowHelpers.h"
#include "gui/viewer/DumpViewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <sys/stat.h>

static QPointer<TfrmKovrin> g_mainWindow;
TfrmKovrin *MainWindow() { return g_mainWindow; }

namespace {
QFrame *Bevel(QWidget *parent)
{
    auto *b = new QFrame(parent);
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Raised);
    return b;
}

QToolButton *SpeedButton(QWidget *parent, int image)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFixedSize(23, 22);
    b->setIcon(MenuImage(image));
    SetCursorSlot(b, crHand3D);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

TQuorBitBtn *HoverButton(QWidget *parent, const QFont &font, const QColor &color, int image)
{
    auto *b = new TQuorBitBtn(parent);
    b->setFont(font);
    b->setFontColor(color);
    b->setFontColorMove(clTeal);
    b->setFontStyleMove(fsBold);
    if (image >= 0)
        b->setIcon(MenuImage(image));
    SetCursorSlot(b, crHand3D);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Menu items keep their text-table entry so ApplyCaptions can re-caption them.
const char *const EntryProp = "kovrinEntry";
} // namespace

TfrmKovrin::TfrmKovrin(QWidget *parent) : QWidget(parent)
{
    g_mainWindow = this;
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
    buildLayout();
    buildMenus();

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
    mnLine->setIcon(MenuImage(Line ? 1 : 0));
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

void TfrmKovrin::buildLayout()
{
    auto *top = new QVBoxLayout(this);
    top->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setNativeMenuBar(false);
    top->setMenuBar(MainMenu);
    top->addWidget(Bevel(this)); // BevelMenu

    PanelPageControl = new QStackedWidget(this);
    PanelPageControl->setContentsMargins(5, 5, 5, 5);
    top->addWidget(PanelPageControl, 1);

    // --- list screen ---
    pnlViewer = new QWidget(PanelPageControl);
    auto *v = new QVBoxLayout(pnlViewer);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnlSource = new QWidget(pnlViewer);
    pnlSource->setFixedHeight(30);
    auto *sl = new QHBoxLayout(pnlSource);
    sl->setContentsMargins(0, 0, 0, 0);
    btnSource = HoverButton(pnlSource, PixelFont("Times New Roman", 19, true), clNavy, 19);
    sl->addWidget(btnSource);
    v->addWidget(pnlSource);

    ListView = new QTableView(pnlViewer);
    ListView->setModel(m_model);
    m_delegate = new tFileListDelegate(ListView);
    m_delegate->iconForIndex = [this](int i) {
        const QStringList &mimes = m_builder.iconMimeTypes();
        return (i >= 0 && i < mimes.size()) ? FileIconForMime(mimes[i]) : QIcon();
    };
    m_delegate->shadeOddRows = [] { return Line; };
    ListView->setItemDelegate(m_delegate);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(false);
    ListView->setWordWrap(false);
    ListView->setFocusPolicy(Qt::ClickFocus);
    ListView->verticalHeader()->hide();
    ListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView->verticalHeader()->setDefaultSectionSize(m_delegate->sizeHint({}, {}).height());
    ListView->horizontalHeader()->setMinimumSectionSize(22);
    ListView->horizontalHeader()->setStretchLastSection(false);
    ListView->horizontalHeader()->setSectionsClickable(true);
    ListView->horizontalHeader()->setHighlightSections(false);
    ListView->setFont(PixelFont("MS Sans Serif", 13));
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    {
        QPalette p = ListView->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 225)); // tooltip background
        p.setColor(QPalette::Midlight, QColor(227, 227, 227));
        ListView->setPalette(p);
    }
    v->addWidget(ListView, 1);
    connect(ListView->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmKovrin::ListViewColumnClick);
    connect(ListView, &QWidget::customContextMenuRequested, this, &TfrmKovrin::ListViewMouseDown);
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmKovrin::ListViewChange);

    lblTarget = new QLabel(pnlViewer);
    lblTarget->setFixedHeight(20);
    lblTarget->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    SetTextColor(lblTarget, clMaroon);
    v->addWidget(lblTarget);

    pnlTargetInfo = new QWidget(pnlViewer);
    pnlTargetInfo->setFixedHeight(29);
    auto *tl = new QHBoxLayout(pnlTargetInfo);
    tl->setContentsMargins(0, 0, 0, 0);
    Notebook = new QStackedWidget(pnlTargetInfo);
    tl->addWidget(Notebook);
    auto *pagePresent = new QWidget(Notebook);
    auto *pl = new QHBoxLayout(pagePresent);
    pl->setContentsMargins(0, 0, 0, 0);
    btnTarget_Set = HoverButton(pagePresent, PixelFont("Times New Roman", 19, true), clBlue, 20);
    pl->addWidget(btnTarget_Set);
    auto *pageExist = new QWidget(Notebook);
    auto *el = new QHBoxLayout(pageExist);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(2);
    btnTargetView = SpeedButton(pageExist, 21);
    edTarget = new QLineEdit(pageExist);
    edTarget->setReadOnly(true);
    edTarget->setFont(PixelFont("Times New Roman", 16));
    edTarget->setMouseTracking(true);
    edTarget->installEventFilter(this);
    {
        QPalette p = edTarget->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 225));
        p.setColor(QPalette::Text, clBlue);
        edTarget->setPalette(p);
    }
    btnTargetOpen = SpeedButton(pageExist, 20);
    el->addWidget(btnTargetView);
    el->addWidget(edTarget, 1);
    el->addWidget(btnTargetOpen);
    Notebook->addWidget(pagePresent);
    Notebook->addWidget(pageExist);
    v->addWidget(pnlTargetInfo);
    v->addWidget(Bevel(pnlViewer)); // BevelTarget

    pnlButtons = new QWidget(pnlViewer);
    pnlButtons->setFixedHeight(32);
    auto *bl = new QHBoxLayout(pnlButtons);
    bl->setContentsMargins(0, 2, 0, 2);
    btnClear = SpeedButton(pnlButtons, 18);
    bl->addWidget(btnClear);
    bl->addStretch(1);
    pnlButton = new QWidget(pnlButtons);
    pnlButton->setFixedWidth(165);
    auto *gl = new QHBoxLayout(pnlButton);
    gl->setContentsMargins(0, 0, 0, 0);
    btnGo = HoverButton(pnlButton, PixelFont("MS Sans Serif", 11, true), clGreen, 7);
    btnExit = HoverButton(pnlButton, PixelFont("MS Sans Serif", 11, true), clRed, 2);
    gl->addWidget(btnGo);
    gl->addWidget(btnExit);
    bl->addWidget(pnlButton);
    v->addWidget(pnlButtons);
    PanelPageControl->addWidget(pnlViewer);

    // --- loading screen ---
    pnlLoading = new QWidget(PanelPageControl);
    auto *ll = new QVBoxLayout(pnlLoading);
    ll->setContentsMargins(0, 0, 0, 0);
    lblLoading = new tShadowLabel(pnlLoading);
    lblLoading->setAlignment(Qt::AlignCenter);
    lblLoading->setFont(PixelFont("Tahoma", 48, true));
    lblLoading->setTextColor(clAqua);
    lblLoading->setShadowColor(clNavy);
    lblLoading->setShadowSize(2);
    ll->addWidget(lblLoading, 1);
    Gauge = new QProgressBar(pnlLoading);
    Gauge->setFixedHeight(32);
    Gauge->setTextVisible(true);
    Gauge->setAlignment(Qt::AlignCenter);
    Gauge->setFont(PixelFont("MS Sans Serif", 32, true));
    Gauge->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: red; color: black; }"
                                        "QProgressBar::chunk { background: lime; }"));
    ll->addWidget(Gauge);
    PanelPageControl->addWidget(pnlLoading);

    // --- status bar ---
    pnlStatus = new QFrame(this);
    static_cast<QFrame *>(pnlStatus)->setFrameShape(QFrame::Panel);
    static_cast<QFrame *>(pnlStatus)->setFrameShadow(QFrame::Sunken);
    pnlStatus->setFixedHeight(18);
    auto *stl = new QHBoxLayout(pnlStatus);
    stl->setContentsMargins(3, 0, 0, 0);
    stl->setSpacing(0);
    lblFilesTitle = new QLabel(pnlStatus);
    lblFiles = new QLabel(pnlStatus);
    lblSizeTitle = new QLabel(pnlStatus);
    lblSize = new QLabel(pnlStatus);
    lblSizeEd = new QLabel(pnlStatus);
    imgResize = new QLabel(pnlStatus);
    imgResize->setFixedSize(16, 16);
    for (QLabel *l : {lblFilesTitle, lblSizeTitle, lblSizeEd}) {
        SetTextColor(l, clMaroon);
        l->setFont(PixelFont("MS Sans Serif", 11));
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    }
    lblFiles->setFont(PixelFont("Tahoma", 16, true));
    SetTextColor(lblFiles, clNavy);
    lblSize->setFont(PixelFont("Tahoma", 16, true));
    SetTextColor(lblSize, Qt::black);
    stl->addWidget(lblFilesTitle);
    stl->addWidget(lblFiles);
    stl->addWidget(lblSizeTitle);
    stl->addWidget(lblSize);
    stl->addWidget(lblSizeEd);
    stl->addStretch(1);
    stl->addWidget(imgResize, 0, Qt::AlignBottom);
    top->addWidget(pnlStatus);

    Label_8_NoBold = QFont(QStringLiteral("MS Sans Serif"));
    Label_8_NoBold.setPointSize(8);

    connect(btnSource, &QPushButton::clicked, this, &TfrmKovrin::OpenClick);
    connect(btnTarget_Set, &QPushButton::clicked, this, &TfrmKovrin::TargetClick);
    connect(btnTargetOpen, &QToolButton::clicked, this, &TfrmKovrin::TargetClick);
    connect(btnTargetView, &QToolButton::clicked, this, &TfrmKovrin::btnTargetViewClick);
    connect(btnGo, &QPushButton::clicked, this, &TfrmKovrin::btnGoClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmKovrin::ExitClick);
    connect(btnClear, &QToolButton::clicked, this, &TfrmKovrin::ClearClick);

    FindDialog = new tFindDialog(this);
    connect(FindDialog, &tFindDialog::find, this, &TfrmKovrin::FindDialogFind);
    connect(FindDialog, &tFindDialog::closed, this, &TfrmKovrin::FindDialogClose);
}

void TfrmKovrin::buildMenus()
{
    auto item = [this](QMenu *menu, const tLangText &entry, int image, const QKeySequence &key,
                       auto handler) {
        auto *a = menu->addAction(QString());
        a->setProperty(EntryProp, QVariant::fromValue<quintptr>(quintptr(&entry)));
        if (image >= 0)
            a->setIcon(MenuImage(image));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto submenu = [](QMenu *parent, QMenu *sub, const tLangText &entry, int image) {
        QAction *a = parent ? parent->addMenu(sub) : sub->menuAction();
        sub->menuAction()->setProperty(EntryProp, QVariant::fromValue<quintptr>(quintptr(&entry)));
        if (image >= 0)
            sub->menuAction()->setIcon(MenuImage(image));
        return a;
    };

    mnFile = new QMenu(this);
    submenu(nullptr, mnFile, txtFile, -1);
    mnOpen = item(mnFile, txtOpen, 19, QKeySequence(Qt::CTRL | Qt::Key_O), &TfrmKovrin::OpenClick);
    mnTarget = item(mnFile, txtTargetFolder, 20, QKeySequence(Qt::CTRL | Qt::Key_T), &TfrmKovrin::TargetClick);
    mnFile->addSeparator();
    mnGo = new QMenu(mnFile);
    mnGoAction = submenu(mnFile, mnGo, txtLetsGo, 7);
    mnCopy = item(mnGo, txtCopyDescription, 16, {}, [this] { CopyMoveClick(0); });
    mnMove = item(mnGo, txtMoveDescription, 17, {}, [this] { CopyMoveClick(1); });
    mnFile->addSeparator();
    mnExit = item(mnFile, txtExit, 2, QKeySequence(Qt::ALT | Qt::Key_F4), &TfrmKovrin::ExitClick);

    mnLanguage = new QMenu(this);
    mnLanguageAction = submenu(nullptr, mnLanguage, txtLanguage, -1);
    mnEnglish = item(mnLanguage, txtEnglish, 5, {}, [this] { LanguageClick(0); });
    mnRussian = item(mnLanguage, txtRussian, 6, {}, [this] { LanguageClick(1); });

    mnEdit = new QMenu(this);
    submenu(nullptr, mnEdit, txtEdit, -1);
    mnSelectAll = item(mnEdit, txtSelectAll, 14, QKeySequence(Qt::CTRL | Qt::Key_A), &TfrmKovrin::SelectAllClick);
    mnDuplicate = item(mnEdit, txtSelectDuplicates, 15, QKeySequence(Qt::CTRL | Qt::Key_D), &TfrmKovrin::DuplicateClick);
    mnDelete = item(mnEdit, txtDeleteSelection, 13, QKeySequence(Qt::Key_Delete), &TfrmKovrin::DeleteClick);
    mnEdit->addSeparator();
    mnReverse = item(mnEdit, txtReverseSelected, 30, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &TfrmKovrin::mnReverseClick);
    mnClear = item(mnEdit, txtClearAll, 18, QKeySequence(Qt::SHIFT | Qt::Key_Delete), &TfrmKovrin::ClearClick);

    mnSearch = new QMenu(this);
    submenu(nullptr, mnSearch, txtSearch, -1);
    mnFind_All = item(mnSearch, txtFind, 8, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), [this] { mnFindClick(1); });
    mnFind_Nam = item(mnSearch, txtFindInNames, 8, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { mnFindClick(0); });
    mnAgain = item(mnSearch, txtSearchAgain, 9, QKeySequence(Qt::Key_F3), &TfrmKovrin::mnAgainClick);

    mnTools = new QMenu(this);
    submenu(nullptr, mnTools, txtTools, -1);
    mnSorting = new QMenu(mnTools);
    mnSortingAction = submenu(mnTools, mnSorting, txtSorting, 23);
    mnByName = item(mnSorting, txtSortByName, 24, {}, [this] { mnSortingClick(1); });
    mnByPath = item(mnSorting, txtSortByPath, 25, {}, [this] { mnSortingClick(2); });
    mnByExt = item(mnSorting, txtSortByExtension, 26, {}, [this] { mnSortingClick(3); });
    mnByTime = item(mnSorting, txtSortByTime, 27, {}, [this] { mnSortingClick(4); });
    mnBySize = item(mnSorting, txtSortBySize, 28, {}, [this] { mnSortingClick(5); });
    mnUnsorted = item(mnSorting, txtUnsorted, 29, {}, [this] { mnSortingClick(6); });
    int tag = 1;
    for (QAction *a : {mnByName, mnByPath, mnByExt, mnByTime, mnBySize, mnUnsorted})
        a->setData(tag++);
    mnLine = item(mnTools, txtHighlightLine, 1, {}, &TfrmKovrin::mnLineClick);
    mnShow = item(mnTools, txtShowMessage, 0, {}, &TfrmKovrin::mnShowClick);

    mnHelp = new QMenu(this);
    submenu(nullptr, mnHelp, txtHelp, -1);
    mnInfo = item(mnHelp, txtInfo, 3, {}, &TfrmKovrin::mnInfoClick);
    mnAbout = item(mnHelp, txtAbout, 4, {}, &TfrmKovrin::mnAboutClick);

    for (QMenu *m : {mnFile, mnLanguage, mnEdit, mnSearch, mnTools})
        MainMenu->addMenu(m);
    MainMenu->addMenu(mnHelp);
    RightJustifyMenuItem(MainMenu, mnHelp);
    // Window-wide shortcuts work while the list or any button has the focus.
    for (QMenu *m : {mnFile, mnGo, mnLanguage, mnEdit, mnSearch, mnTools, mnSorting, mnHelp})
        addActions(m->actions());

    pmListView = new QMenu(this);
    pmCaption = pmListView->addAction(QString());
    {
        QFont f = pmCaption->font();
        f.setBold(true);
        pmCaption->setFont(f);
    }
    pmListView->addSeparator();
    pmSelectAll = item(pmListView, txtSelectAll, 14, {}, &TfrmKovrin::SelectAllClick);
    pmDuplicate = item(pmListView, txtSelectDuplicate, 15, {}, &TfrmKovrin::DuplicateClick);
    pmDelete = item(pmListView, txtDeleteSelection, 13, {}, &TfrmKovrin::DeleteClick);
    pmLV_Separator_1 = pmListView->addSeparator();
    pmOpenFile = item(pmListView, txtOpen, 21, {}, &TfrmKovrin::pmOpenFileClick);
    pmOpenWith = item(pmListView, txtOpenWith, 21, {}, &TfrmKovrin::pmOpenWithClick);
    pmDump = item(pmListView, txtViewHexBin, 12, {}, &TfrmKovrin::pmDumpClick);
    pmProperties = item(pmListView, txtProperties, 22, {}, &TfrmKovrin::pmPropertiesClick);

    pmGo = new QMenu(this);
    pmCopy = item(pmGo, txtCopyDescription, 16, {}, [this] { CopyMoveClick(0); });
    pmMove = item(pmGo, txtMoveDescription, 17, {}, [this] { CopyMoveClick(1); });
    for (QMenu *m : {mnFile, mnGo, mnLanguage, mnEdit, mnSearch, mnTools, mnSorting, mnHelp, pmListView, pmGo})
        SetCursorSlot(m, crHand3D);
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
    const bool anySelected = ListView->selectionModel()->hasSelection();
    Notebook->setCurrentIndex(target ? 1 : 0);
    SetCursorSlot(ListView->viewport(), rows > 0 ? crHand3D : crArrow3D);
    mnClear->setEnabled(target || rows > 0);
    mnGoAction->setEnabled(target && rows > 0);
    mnSelectAll->setEnabled(rows > 0);
    mnDelete->setEnabled(anySelected);
    mnFind_All->setEnabled(rows > 2);
    mnFind_Nam->setEnabled(rows > 2);
    btnGo->setEnabled(mnGoAction->isEnabled());
    btnClear->setEnabled(mnClear->isEnabled());
    mnReverse->setEnabled(mnDelete->isEnabled());
    pmSelectAll->setEnabled(mnSelectAll->isEnabled());
    pmDelete->setEnabled(mnDelete->isEnabled());
    btnTargetView->setEnabled(target);
    mnSortingAction->setEnabled(rows > 0);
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

void TfrmKovrin::LoadFiles(const QList<QByteArray> &files)
{
    PathColumnWidth = ListView->columnWidth(1);
    SetWorkMode(tWorkMode::Opening);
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
    for (;;) {
        mnAgain->setEnabled(!IsBlankFindText(text));
        if (IsBlankFindText(text)) {
            ShowMsg(Tr(txtSearchBlank), mkError);
            return;
        }
        const int found = Finder.FindNext(m_model->findText(), text, FindDialog->down(), FindDialog->matchCase());
        if (found >= 0) {
            // SelectFoundRow
            DeselectAllItems(ListView);
            const QModelIndex idx = m_model->index(found, 0);
            ListView->selectionModel()->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            ListView->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
            ListView->scrollTo(idx);
            ListView->setFocus();
            return;
        }
        // AskSearchAgain
        PlayBeep(0);
        const QString q = FormatMsg(Tr(txtNotFoundSearchAgain), {text, Finder.FindRestartWord()});
        if (!ShowMsg(q, mkQuestion))
            return;
        Finder.RestartFind();
    }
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
    int first = -1;
    const auto &rows = m_model->rows();
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[size_t(i)].StateIndex == -1)
            continue;
        if (first < 0)
            first = i;
        int j = i;
        while (j + 1 < int(rows.size()) && rows[size_t(j + 1)].StateIndex != -1)
            ++j;
        sel.select(m_model->index(i, 0), m_model->index(j, 1));
        i = j;
    }
    ListView->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (first >= 0)
        ListView->scrollTo(m_model->index(first, 0));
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
        pmCaption->setIcon(MenuImage(11));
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
    mnLine->setIcon(MenuImage(Line ? 1 : 0));
    ListView->viewport()->update();
    SaveSettings();
}

void TfrmKovrin::mnShowClick()
{
    Show = true;
    mnShow->setEnabled(false);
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
    const bool russian = Language == 1;
    LangCharset = russian ? 204 : 1;
    LangIndex = russian ? 1 : 0;
    const QString suffix = russian ? QString(8, QLatin1Char(' ')) : QString();

    if (auto *frame = tWindowFrame::of(this))
        frame->captionBar()->update();
    setWindowTitle(Tr(txtProgramDescription));

    auto caption = [](QAction *a) {
        const quintptr p = a->property(EntryProp).value<quintptr>();
        if (p)
            a->setText(Tr(*reinterpret_cast<const tLangText *>(p)));
    };
    for (QMenu *m : {mnFile, mnGo, mnLanguage, mnEdit, mnSearch, mnTools, mnSorting, mnHelp}) {
        caption(m->menuAction());
        for (QAction *a : m->actions())
            caption(a);
    }
    mnTarget->setText(Tr(txtTargetFolder) + suffix);
    mnDuplicate->setText(Tr(txtSelectDuplicates) + suffix);
    mnFind_Nam->setText(Tr(txtFindInNames) + suffix);
    mnEnglish->setEnabled(Language != 0);
    mnRussian->setEnabled(Language != 1);
    mnShow->setEnabled(!Show);
    for (QAction *a : {pmCopy, pmMove, pmSelectAll, pmDuplicate, pmDelete, pmOpenFile, pmOpenWith, pmDump, pmProperties})
        caption(a);

    btnSource->setText(Tr(txtSelectSourceFiles));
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
    // Same-folder check: by text (Latin letters folded) and by the real
    // directory on disk, so an alias of a source folder is refused too.
    for (const FileRow &r : rows) {
        if (SameTargetFolder(r, target)) {
            ShowMsg(Tr(txtSameFolder), mkError);
            mnGoAction->setEnabled(false);
            btnGo->setEnabled(false);
            edTarget->clear();
            return;
        }
    }
    QStringList missing;
    for (const FileRow &r : rows) {
        struct stat st;
        if (::stat(r.nativePath().constData(), &st) != 0 || S_ISDIR(st.st_mode))
            missing.append(r.Caption);
    }
    if (!missing.isEmpty()) {
        ShowListMsg(missing, Tr(txtSourceNotFound), mkError, ListMsgMaxLines);
        return;
    }
    tCopyMoveOutcome outcome = RunCopyMoveJob(this, tag == 1, rows, target);
    setFocus();
    if (outcome.aborted) {
        ShowCopyMoveAborted(outcome);
    } else {
        if (tag == 1) {
            ListView->setUpdatesEnabled(false);
            m_model->removeRowsAt(outcome.doneRows);
            ListView->setUpdatesEnabled(true);
            if (m_model->rowCount() == 0)
                resetColumnWidths();
        }
        edTarget->clear();
        ReportCopyMoveResult(outcome, tag == 1);
        mnShow->setEnabled(!Show);
        setFocus();
    }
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
    if (IniExisted)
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
