/*
 * Builds the widgets and menus of the main window's form part, on a form and a list model the
 * caller passes in. The layout stacks two screens in PanelPageControl, the file list and the
 * loading screen, with the menu bar above them and the status bar below. Menu items are made with
 * no text: each one carries a pointer to its text-table entry as a property, and CaptionEntry
 * reads that pointer back so the caption can be filled in from the entry. Items that stand for one
 * of several choices (copy or move, language, kind of find, kind of sort) also carry that choice
 * as their data.
 */
#include "gui/collect/MainWindowUi.h"

#include "core/collect/ListFind.h"
#include "core/collect/Sorting.h"
#include "core/texts/LangTexts.h"
#include "gui/collect/FileListDelegate.h"
#include "gui/ui/Cursors.h"
#include "gui/ui/FindDialog.h"
#include "gui/ui/Look.h"
#include "gui/ui/MenuImages.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/ui/ShadowLabel.h"
#include "gui/util/WindowHelpers.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A raised horizontal line that separates the menu bar, the target area and the buttons.
QFrame *Bevel(QWidget *parent)
{
    auto *b = new QFrame(parent);
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Raised);
    return b;
}

// A flat 23 by 22 button with a menu image and the hand cursor. It takes no focus, so clicking it
// leaves the keyboard focus where it was.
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

// A text button in the given font and colour whose "Move" look is teal and bold. The style and
// colour are set before the optional icon.
TQuorBitBtn *HoverButton(QWidget *parent, const QFont &font, const QColor &color, int image)
{
    auto *b = new TQuorBitBtn(parent);
    b->setFont(font);
    b->setFontColor(color);
    b->setFontColorMove(clTeal);
    b->setFontStyleMove(fsBold);
    // A negative image leaves the button without an icon.
    if (image >= 0)
        b->setIcon(MenuImage(image));
    SetCursorSlot(b, crHand3D);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Menu items keep their text-table entry so ApplyCaptions can re-caption them.
const char *const EntryProp = "kovrinEntry";
} // namespace

// The layout must be built first: buildMenus adds its menus to MainMenu, which buildLayout
// creates.
void TfrmKovrinUi::setupUi(QWidget *form, QAbstractItemModel *model)
{
    buildLayout(form, model);
    buildMenus(form);
}

// The pointer comes back from the integer that buildMenus stored. An action that was never given
// the property (pmCaption, for one) holds an invalid QVariant, which converts to 0, so the result
// is a null pointer.
const tLangText *TfrmKovrinUi::CaptionEntry(const QAction *item)
{
    return reinterpret_cast<const tLangText *>(item->property(EntryProp).value<quintptr>());
}

void TfrmKovrinUi::buildLayout(QWidget *form, QAbstractItemModel *model)
{
    // The menu bar is set through setMenuBar so it sits above everything else. The page stack gets
    // stretch 1 and takes all the spare height, and the status bar is added last, at the bottom.
    auto *top = new QVBoxLayout(form);
    top->setSpacing(0);
    MainMenu = new QMenuBar(form);
    // The bar is drawn inside the window on every platform, never in a desktop's global menu bar.
    MainMenu->setNativeMenuBar(false);
    top->setMenuBar(MainMenu);
    top->addWidget(Bevel(form)); // BevelMenu

    // The list screen is added first and the loading screen second, so they are pages 0 and 1 of
    // this stack.
    PanelPageControl = new QStackedWidget(form);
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
    btnSource = HoverButton(pnlSource, PixelFont("Times New Roman", 19, true), clNavy, miOpenSources);
    // The button only accepts drops here; what a drop does is decided by whoever filters its
    // events.
    btnSource->setAcceptDrops(true);
    sl->addWidget(btnSource);
    v->addWidget(pnlSource);

    ListView = new QTableView(pnlViewer);
    ListView->setModel(model);
    ListDelegate = new tFileListDelegate(ListView);
    ListView->setItemDelegate(ListDelegate);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(false);
    ListView->setWordWrap(false);
    ListView->setFocusPolicy(Qt::ClickFocus);
    ListView->verticalHeader()->hide();
    ListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the height the delegate asks for with an empty option and index. This holds
    // only while that height does not depend on the row.
    ListView->verticalHeader()->setDefaultSectionSize(ListDelegate->sizeHint({}, {}).height());
    ListView->horizontalHeader()->setMinimumSectionSize(22);
    ListView->horizontalHeader()->setStretchLastSection(false);
    ListView->horizontalHeader()->setSectionsClickable(true);
    ListView->horizontalHeader()->setHighlightSections(false);
    ListView->setFont(PixelFont("MS Sans Serif", 13));
    // With this policy the view only emits customContextMenuRequested and shows no menu of its
    // own.
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows drag out as files; files and folders drop in (the window takes
    // the drops, the view only starts drags).
    ListView->setDragDropMode(QAbstractItemView::DragOnly);
    ListView->setDefaultDropAction(Qt::CopyAction);
    // This must come after setDragDropMode: DragOnly turns accepting drops off, and this call
    // turns it back on so drop events reach the view.
    ListView->setAcceptDrops(true);
    {
        QPalette p = ListView->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 225)); // tooltip background
        p.setColor(QPalette::Midlight, QColor(227, 227, 227));
        ListView->setPalette(p);
    }
    v->addWidget(ListView, 1);

    lblTarget = new QLabel(pnlViewer);
    lblTarget->setFixedHeight(20);
    lblTarget->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    SetTextColor(lblTarget, clMaroon);
    v->addWidget(lblTarget);

    pnlTargetInfo = new QWidget(pnlViewer);
    pnlTargetInfo->setFixedHeight(29);
    auto *tl = new QHBoxLayout(pnlTargetInfo);
    tl->setContentsMargins(0, 0, 0, 0);
    // The order of addWidget further down makes pagePresent, with its single large button, page 0.
    // pageExist, with the view button, the path field and the open button, becomes page 1.
    Notebook = new QStackedWidget(pnlTargetInfo);
    tl->addWidget(Notebook);
    auto *pagePresent = new QWidget(Notebook);
    auto *pl = new QHBoxLayout(pagePresent);
    pl->setContentsMargins(0, 0, 0, 0);
    btnTarget_Set = HoverButton(pagePresent, PixelFont("Times New Roman", 19, true), clBlue, miTargetFolder);
    btnTarget_Set->setAcceptDrops(true); // a folder dropped here becomes the target
    pl->addWidget(btnTarget_Set);
    auto *pageExist = new QWidget(Notebook);
    auto *el = new QHBoxLayout(pageExist);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(2);
    btnTargetView = SpeedButton(pageExist, miOpenFolder);
    edTarget = new QLineEdit(pageExist);
    // The field is read-only, so the user cannot type a target into it. Mouse tracking lets it
    // receive mouse-move events even while no button is pressed.
    edTarget->setReadOnly(true);
    edTarget->setFont(PixelFont("Times New Roman", 16));
    edTarget->setMouseTracking(true);
    edTarget->setAcceptDrops(true); // so does one dropped on the field
    {
        QPalette p = edTarget->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 225));
        p.setColor(QPalette::Text, clBlue);
        edTarget->setPalette(p);
    }
    btnTargetOpen = SpeedButton(pageExist, miTargetFolder);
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
    btnClear = SpeedButton(pnlButtons, miClearAll);
    bl->addWidget(btnClear);
    // The stretch pushes the fixed-width Go and Exit pair to the right edge and keeps Clear on the
    // left.
    bl->addStretch(1);
    pnlButton = new QWidget(pnlButtons);
    // A fixed width of 165 gives Go and Exit their share of it side by side, whatever the window's
    // width.
    pnlButton->setFixedWidth(165);
    auto *gl = new QHBoxLayout(pnlButton);
    gl->setContentsMargins(0, 0, 0, 0);
    btnGo = HoverButton(pnlButton, PixelFont("MS Sans Serif", 11, true), clGreen, miLetsGo);
    btnExit = HoverButton(pnlButton, PixelFont("MS Sans Serif", 11, true), clRed, miExit);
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
    lblLoadingInfo = new QLabel(pnlLoading);
    lblLoadingInfo->setAlignment(Qt::AlignCenter);
    // With plain text, a file or folder name containing characters such as "<" is shown as it is
    // and never read as markup.
    lblLoadingInfo->setTextFormat(Qt::PlainText);
    lblLoadingInfo->setFont(PixelFont("Tahoma", 13, true));
    SetTextColor(lblLoadingInfo, clNavy);
    lblLoadingInfo->hide();
    ll->addWidget(lblLoadingInfo);
    btnCancelLoad = new QPushButton(pnlLoading);
    SetCursorSlot(btnCancelLoad, crHand3D);
    btnCancelLoad->hide();
    ll->addWidget(btnCancelLoad, 0, Qt::AlignHCenter);
    ll->addSpacing(8);
    Gauge = new QProgressBar(pnlLoading);
    Gauge->setFixedHeight(32);
    Gauge->setTextVisible(true);
    Gauge->setAlignment(Qt::AlignCenter);
    Gauge->setFont(PixelFont("MS Sans Serif", 32, true));
    // The part not yet filled is red and the filled part is lime, with no border. The percentage
    // is drawn in black over both.
    Gauge->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: red; color: black; }"
                                        "QProgressBar::chunk { background: lime; }"));
    ll->addWidget(Gauge);
    PanelPageControl->addWidget(pnlLoading);

    // --- status bar ---
    pnlStatus = new QFrame(form);
    // The cast is sound because the object was created as a QFrame on the line above. The member's
    // own type does not offer the frame setters.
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
    // The three small title labels share a maroon 11-pixel font. They are aligned to the bottom,
    // so they line up at the foot with the larger 16-pixel values beside them.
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
    // After the stretch, the 16 by 16 image sits at the right end of the bar, at its bottom.
    stl->addWidget(imgResize, 0, Qt::AlignBottom);
    top->addWidget(pnlStatus);

    // This font is only stored here; no widget in this file uses it.
    Label_8_NoBold = QFont(QStringLiteral("MS Sans Serif"));
    Label_8_NoBold.setPointSize(8);

    // The dialog is made once, as a child of the form, so it is kept for the life of the form.
    FindDialog = new tFindDialog(form);
}

void TfrmKovrinUi::buildMenus(QWidget *form)
{
    // An item's caption is not stored on the item: only the address of its entry is, so the entry
    // must outlive the action. A window-wide shortcut fires wherever the focus is inside the
    // window. A tag of -1 leaves the data unset; other tags (jtCopy, lgRussian, ftNames, stBySize
    // and the like) let one handler taking an int serve a whole group of items.
    auto item = [](QMenu *menu, const tLangText &entry, int image, const QKeySequence &key = {}, int tag = -1) {
        auto *a = menu->addAction(QString());
        a->setProperty(EntryProp, QVariant::fromValue<quintptr>(quintptr(&entry)));
        if (image >= 0)
            a->setIcon(MenuImage(image));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        if (tag >= 0)
            a->setData(tag);
        return a;
    };
    auto submenu = [](QMenu *parent, QMenu *sub, const tLangText &entry, int image) {
        // With a parent, the submenu is inserted into it; with nullptr, only its own menu action
        // is returned, and the top-level menus are added to MainMenu further down. The entry is
        // stored on the submenu's menu action, so its title is captioned the same way an item is.
        QAction *a = parent ? parent->addMenu(sub) : sub->menuAction();
        sub->menuAction()->setProperty(EntryProp, QVariant::fromValue<quintptr>(quintptr(&entry)));
        if (image >= 0)
            sub->menuAction()->setIcon(MenuImage(image));
        return a;
    };

    mnFile = new QMenu(form);
    // The returned action is dropped for File, Edit, Search, Tools and Help; it is kept only for
    // the Go, Language and Sorting submenus.
    submenu(nullptr, mnFile, txtFile, -1);
    mnOpen = item(mnFile, txtOpen, miOpenSources, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnAddFolder = item(mnFile, txtAddFolder, miOpenFolder, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    mnOpenList = item(mnFile, txtOpenList, miOpenSources);
    mnSaveList = item(mnFile, txtSaveList, -1);
    mnFile->addSeparator();
    mnTarget = item(mnFile, txtTargetFolder, miTargetFolder, QKeySequence(Qt::CTRL | Qt::Key_T));
    mnFile->addSeparator();
    mnGo = new QMenu(mnFile);
    mnGoAction = submenu(mnFile, mnGo, txtLetsGo, miLetsGo);
    mnCopy = item(mnGo, txtCopyDescription, miCopy, {}, jtCopy);
    mnMove = item(mnGo, txtMoveDescription, miMove, {}, jtMove);
    mnFile->addSeparator();
    mnExit = item(mnFile, txtExit, miExit, QKeySequence(Qt::ALT | Qt::Key_F4));

    mnLanguage = new QMenu(form);
    mnLanguageAction = submenu(nullptr, mnLanguage, txtLanguage, -1);
    mnEnglish = item(mnLanguage, txtEnglish, miEnglish, {}, lgEnglish);
    mnRussian = item(mnLanguage, txtRussian, miRussian, {}, lgRussian);

    mnEdit = new QMenu(form);
    submenu(nullptr, mnEdit, txtEdit, -1);
    mnUndo = item(mnEdit, txtUndo, -1, QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnEdit->addSeparator();
    mnPaste = item(mnEdit, txtPasteFiles, -1, QKeySequence(Qt::CTRL | Qt::Key_V));
    mnEdit->addSeparator();
    mnSelectAll = item(mnEdit, txtSelectAll, miSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A));
    mnDuplicate = item(mnEdit, txtSelectDuplicates, miSelectDuplicates, QKeySequence(Qt::CTRL | Qt::Key_D));
    mnDelete = item(mnEdit, txtDeleteSelection, miDelete, QKeySequence(Qt::Key_Delete));
    mnEdit->addSeparator();
    mnReverse = item(mnEdit, txtReverseSelected, miReverseSelection, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    mnClear = item(mnEdit, txtClearAll, miClearAll, QKeySequence(Qt::SHIFT | Qt::Key_Delete));

    mnSearch = new QMenu(form);
    submenu(nullptr, mnSearch, txtSearch, -1);
    // Both find items have the same image; only their tags differ, ftNamesAndFolders against
    // ftNames, and that tag is what tells the two searches apart.
    mnFind_All = item(mnSearch, txtFind, miFind, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), ftNamesAndFolders);
    mnFind_Nam = item(mnSearch, txtFindInNames, miFind, QKeySequence(Qt::CTRL | Qt::Key_F), ftNames);
    mnAgain = item(mnSearch, txtSearchAgain, miFindAgain, QKeySequence(Qt::Key_F3));

    mnTools = new QMenu(form);
    submenu(nullptr, mnTools, txtTools, -1);
    mnSorting = new QMenu(mnTools);
    mnSortingAction = submenu(mnTools, mnSorting, txtSorting, miSorting);
    mnByName = item(mnSorting, txtSortByName, miByName, {}, stByName);
    mnByPath = item(mnSorting, txtSortByPath, miByPath, {}, stByPath);
    mnByExt = item(mnSorting, txtSortByExtension, miByExtension, {}, stByExtension);
    mnByTime = item(mnSorting, txtSortByTime, miByTime, {}, stByTime);
    mnBySize = item(mnSorting, txtSortBySize, miBySize, {}, stBySize);
    mnUnsorted = item(mnSorting, txtUnsorted, miUnsorted, {}, stUnsorted);
    // These three items start with different images: miOnMark for the highlighted line, miOffMark
    // for the other two.
    mnLine = item(mnTools, txtHighlightLine, miOnMark);
    mnShow = item(mnTools, txtShowMessage, miOffMark);
    mnVerify = item(mnTools, txtVerifyCopies, miOffMark);

    mnHelp = new QMenu(form);
    submenu(nullptr, mnHelp, txtHelp, -1);
    mnInfo = item(mnHelp, txtInfo, miInfo);
    mnAbout = item(mnHelp, txtAbout, miAbout);

    for (QMenu *m : {mnFile, mnLanguage, mnEdit, mnSearch, mnTools})
        MainMenu->addMenu(m);
    // Help is added on its own, after the other five menus, and is then handed to
    // RightJustifyMenuItem.
    MainMenu->addMenu(mnHelp);
    RightJustifyMenuItem(MainMenu, mnHelp);
    // Window-wide shortcuts work while the list or any button has the focus.
    for (QMenu *m : {mnFile, mnGo, mnLanguage, mnEdit, mnSearch, mnTools, mnSorting, mnHelp})
        form->addActions(m->actions());

    // The context menu of the list opens with a bold heading item. The heading has no text-table
    // entry, so CaptionEntry yields null for it and it keeps its empty text here.
    pmListView = new QMenu(form);
    pmCaption = pmListView->addAction(QString());
    {
        QFont f = pmCaption->font();
        f.setBold(true);
        pmCaption->setFont(f);
    }
    pmListView->addSeparator();
    pmSelectAll = item(pmListView, txtSelectAll, miSelectAll);
    pmDuplicate = item(pmListView, txtSelectDuplicate, miSelectDuplicates);
    pmDelete = item(pmListView, txtDeleteSelection, miDelete);
    pmLV_Separator_1 = pmListView->addSeparator();
    pmOpenFile = item(pmListView, txtOpen, miOpenFolder);
    pmOpenWith = item(pmListView, txtOpenWith, miOpenFolder);
    pmDump = item(pmListView, txtViewHexBin, miViewHexBin);
    pmProperties = item(pmListView, txtProperties, miProperties);

    // pmGo goes neither into the menu bar nor among the form's actions. Its items carry the same
    // jtCopy and jtMove tags as those of mnGo, so a handler that reads the tag treats both menus
    // alike.
    pmGo = new QMenu(form);
    pmCopy = item(pmGo, txtCopyDescription, miCopy, {}, jtCopy);
    pmMove = item(pmGo, txtMoveDescription, miMove, {}, jtMove);
    // Every menu, the two pop-ups included, shows the hand cursor.
    for (QMenu *m : {mnFile, mnGo, mnLanguage, mnEdit, mnSearch, mnTools, mnSorting, mnHelp, pmListView, pmGo})
        SetCursorSlot(m, crHand3D);
}

