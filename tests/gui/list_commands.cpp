// The main window's list commands driven through its real menus and
// handlers: language switching, sort orders and their column marks, the find
// walk with Search Again, the context menu and the Line option.
#include "core/app/Settings.h"
#include "core/collect/Sorting.h"
#include "core/texts/LangTexts.h"
#include "core/texts/ResultTexts.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/ui/FindDialog.h"
#include "gui/ui/QuorBitBtn.h"
#include "gui/util/FileDialogs.h"
#include "gui/util/QtTranslations.h"

#include "support/TempDir.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
// Each message shown through the hook, with its kind, in the order shown; SetUp empties it, and
// load() empties it again after loading, so a test sees only what its own commands show.
std::vector<std::pair<QString, tMsgKind>> g_messages;
// Returning false is what the find test takes as the answer No to the search-again question, which
// leaves the selection where it was.
bool RecordMsg(const QString &t, tMsgKind k)
{
    g_messages.emplace_back(t, k);
    return false;
}

// Stands in for the file dialogs: chooseSourceFiles hands back whatever files holds, so OpenClick
// loads those paths with no dialog shown, and chooseFolder always returns false and leaves the
// folder untouched.
class tListDialogs : public tFileDialogs {
public:
    QList<QByteArray> files;
    QList<QByteArray> chooseSourceFiles(QWidget *, const tOpenDialogTexts &) override { return files; }
    bool chooseFolder(QWidget *, const QString &, QString &) override { return false; }
};

class ListCommandsTest : public ::testing::Test {
protected:
    // The hook and the dialogs are set before the settings load. The settings come from beside a
    // program path inside the temporary folder, so each test starts from settings of its own.
    // Language is 0 before the window is built, so the window is captioned in English.
    void SetUp() override
    {
        g_messages.clear();
        SetMsgHook(&RecordMsg);
        SetFileDialogs(&dialogs);
        SetProgramFilePathForTest(dir.path() + QStringLiteral("/kovrin-files"));
        LoadSettings();
        Language = 0;
        window = std::make_unique<TfrmKovrin>();
        window->show();
    }
    // The window goes first, while the hook and the dialogs are still set. The language globals
    // and Qt's translations are put back to 0 so that the next test starts in English.
    void TearDown() override
    {
        window.reset();
        Language = 0;
        LangIndex = 0;
        UseQtTranslations(0);
        SetFileDialogs(nullptr);
        SetMsgHook(nullptr);
    }
    void load(const QList<QByteArray> &names)
    {
        QList<QByteArray> files;
        for (const QByteArray &n : names)
            files << dir.write("src/" + n, "x");
        dialogs.files = files;
        window->OpenClick();
        g_messages.clear();
    }
    // The caption as shown, with its sort mark in front: an up arrow and a blank when the list is
    // sorted by that column, three blanks when it is not.
    QString header(int col) const { return window->model()->headerData(col, Qt::Horizontal).toString(); }
    // selectedRows() lists rows in the order they were selected, so the list is sorted to compare
    // with fixed row numbers.
    QList<int> selected() const
    {
        QList<int> rows;
        for (const QModelIndex &i : window->ListView->selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    tTempDir dir;
    tListDialogs dialogs;
    std::unique_ptr<TfrmKovrin> window;
};

TEST_F(ListCommandsTest, LanguageSwitchRecaptionsEverythingAndBack)
{
    TfrmKovrin &w = *window;
    // In Russian the menu captions end in eight blanks; in English, as the first check shows, they
    // do not.
    const QString eight(8, QLatin1Char(' '));
    EXPECT_EQ(w.mnTarget->text(), QStringLiteral("Target folder"));
    EXPECT_EQ(header(0), QStringLiteral("   File name"));
    EXPECT_FALSE(w.mnEnglish->isEnabled());

    w.LanguageClick(1);
    EXPECT_EQ(Language, 1);
    EXPECT_EQ(LangIndex, 1);
    EXPECT_EQ(w.mnFile->title(), QString::fromUtf8("Файл"));
    EXPECT_EQ(w.mnTarget->text(), QString::fromUtf8("Целевая папка") + eight);
    EXPECT_EQ(w.mnDuplicate->text(), QString::fromUtf8("Выбрать повторяющиеся") + eight);
    EXPECT_EQ(w.mnFind_Nam->text(), QString::fromUtf8("Найти (только в именах файлов)") + eight);
    EXPECT_EQ(w.pmDuplicate->text(), QString::fromUtf8("Выбрать дублированные"));
    EXPECT_EQ(header(1), QString::fromUtf8("   Исходный путь"));
    EXPECT_EQ(w.lblFilesTitle->text(), QString::fromUtf8("Всего файлов: "));
    EXPECT_EQ(w.lblSizeTitle->text(), QString::fromUtf8(";   Размер на диске: "));
    EXPECT_EQ(w.lblSizeEd->text(), QString::fromUtf8(" байт"));
    EXPECT_EQ(w.btnGo->text(), QString::fromUtf8("Поехали"));
    EXPECT_FALSE(w.mnRussian->isEnabled());
    EXPECT_TRUE(w.mnEnglish->isEnabled());

    w.LanguageClick(0);
    EXPECT_EQ(w.mnFile->title(), QStringLiteral("File"));
    EXPECT_EQ(w.mnTarget->text(), QStringLiteral("Target folder"));
    EXPECT_EQ(w.mnDuplicate->text(), QStringLiteral("Select duplicates"));
    EXPECT_EQ(header(0), QStringLiteral("   File name"));
    EXPECT_EQ(w.lblFilesTitle->text(), QStringLiteral("Total files: "));
    EXPECT_EQ(w.lblSizeTitle->text(), QStringLiteral(";   Size on disk: "));
    EXPECT_EQ(w.lblSizeEd->text(), QStringLiteral(" bytes"));
    EXPECT_EQ(w.btnExit->text(), QStringLiteral("Exit"));
}

// What the user reads in a file dialog: its buttons, column headers and the
// tooltips of its tool buttons.
struct tDialogTexts {
    // Each list is kept in the order the dialog gives it.
    QStringList buttons, columns, tooltips;
};

// Opens the real dialog through the command, reads it and cancels it.
tDialogTexts ReadRealDialog(const std::function<void()> &command)
{
    tDialogTexts seen;
    // The timer goes on firing until the dialog closes; this flag keeps the dialog from being read
    // twice.
    bool read = false;
    QTimer poll;
    // The dialog is modal and runs its own event loop inside command(), so only a timer can reach
    // it: every 20 ms it looks for an active modal QFileDialog.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg || read)
            return;
        read = true;
        // These lookups need Qt's own widget dialog, with its button box, tree view and tool
        // buttons under these object names.
        for (QAbstractButton *b : dlg->findChild<QDialogButtonBox *>()->buttons())
            seen.buttons << b->text();
        const QAbstractItemModel *m = dlg->findChild<QTreeView *>()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            seen.columns << m->headerData(c, Qt::Horizontal).toString();
        for (const char *name : {"backButton", "forwardButton", "toParentButton", "newFolderButton"})
            seen.tooltips << dlg->findChild<QToolButton *>(QLatin1String(name))->toolTip();
        dlg->reject();
    });
    poll.start(20);
    SetFileDialogs(nullptr); // the real ones
    command();
    // Stays false if no file dialog became the active modal widget while the command ran.
    EXPECT_TRUE(read);
    return seen;
}

TEST_F(ListCommandsTest, FileDialogsAndFolderChooserSpeakTheChosenLanguage)
{
    TfrmKovrin &w = *window;
    const auto switchTo = [&](int lang) {
        w.LanguageClick(lang);
        // Lets what the language switch posted run before a dialog is opened.
        QCoreApplication::processEvents(); // as after a click in the menu
    };
    switchTo(1);
    // The program's own labels, and Qt's texts in Russian.
    const tDialogTexts open = ReadRealDialog([&] { w.OpenClick(); });
    // The button captions are the program's own; the column headers and tooltips below come from
    // Qt's Russian translation.
    EXPECT_EQ(open.buttons, (QStringList{QString::fromUtf8("Открыть"), QString::fromUtf8("Закрыть")}));
    const QStringList columns{QString::fromUtf8("Имя"), QString::fromUtf8("Размер"), QString::fromUtf8("Тип"),
                              QString::fromUtf8("Дата изменения")};
    const QStringList tooltips{QString::fromUtf8("Назад"), QString::fromUtf8("Вперёд"),
                               QString::fromUtf8("Родительский каталог"), QString::fromUtf8("Создать папку")};
    EXPECT_EQ(open.columns, columns);
    EXPECT_EQ(open.tooltips, tooltips);
    const tDialogTexts folder = ReadRealDialog([&] { w.TargetClick(); });
    // The folder chooser is checked by its second button only, Cancel.
    ASSERT_EQ(folder.buttons.size(), 2);
    EXPECT_EQ(folder.buttons[1], QString::fromUtf8("Отмена"));
    EXPECT_EQ(folder.columns, columns);
    EXPECT_EQ(folder.tooltips, tooltips);

    // After the switch back, Qt's texts must be English again, not left in Russian.
    switchTo(0);
    const tDialogTexts english = ReadRealDialog([&] { w.TargetClick(); });
    ASSERT_EQ(english.buttons.size(), 2);
    EXPECT_EQ(english.buttons[1], QStringLiteral("Cancel"));
    EXPECT_EQ(english.columns, (QStringList{"Name", "Size", "Type", "Date Modified"}));
    EXPECT_EQ(english.tooltips, (QStringList{"Back", "Forward", "Parent Directory", "Create New Folder"}));
}

TEST_F(ListCommandsTest, SortOrdersFromMenuAndHeaderWithTheirMarks)
{
    load({"b.txt", "a.doc", "c.bin"});
    TfrmKovrin &w = *window;
    auto names = [&] {
        QStringList n;
        for (const FileRow &r : w.model()->rows())
            n << r.Caption;
        return n;
    };
    // A load sorts by name and marks column 0 with the arrow.
    EXPECT_EQ(names(), (QStringList{"a.doc", "b.txt", "c.bin"}));
    EXPECT_EQ(header(0), QStringLiteral("\u2191 File name"));
    // Kind 6 gives the loading order b, a, c and takes the mark off both columns.
    w.mnSortingClick(6); // Unsorted: the order of loading
    EXPECT_EQ(names(), (QStringList{"b.txt", "a.doc", "c.bin"}));
    EXPECT_EQ(header(0), QStringLiteral("   File name"));
    EXPECT_EQ(header(1), QStringLiteral("   Source path"));
    // Kind 3 sorts by extension: bin, doc, txt.
    w.mnSortingClick(3); // by extension
    EXPECT_EQ(names(), (QStringList{"c.bin", "a.doc", "b.txt"}));
    // A header click on column 0 sorts by name, kind 0. A click on column 1 moves the mark there
    // and clears it from column 0.
    w.ListViewColumnClick(0);
    EXPECT_EQ(w.SortKind, 0);
    EXPECT_EQ(names(), (QStringList{"a.doc", "b.txt", "c.bin"}));
    w.ListViewColumnClick(1);
    EXPECT_EQ(header(1), QStringLiteral("\u2191 Source path"));
    EXPECT_EQ(header(0), QStringLiteral("   File name"));
}

TEST_F(ListCommandsTest, FindNextFromTheDialogAndSearchAgainWalk)
{
    load({"a.txt", "b.txt", "a.doc"});
    TfrmKovrin &w = *window;
    // In loading order, row 0 is a.txt, row 1 b.txt and row 2 a.doc, so rows 0 and 2 hold an "a".
    w.mnSortingClick(6); // rows in loading order: a.txt, b.txt, a.doc
    w.mnFindClick(0);
    ASSERT_TRUE(w.FindDialog->isVisible());
    w.FindDialog->setFindText(QStringLiteral("a"));
    w.FindDialog->setDown(true);
    w.FindDialog->setMatchCase(false);
    w.FindDialogFind();
    EXPECT_EQ(selected(), (QList<int>{0}));
    // Search Again goes on below the found row; after row 2 nothing more matches, and the hook is
    // asked whether to start from the top.
    w.FindDialogFind(); // Find Next in the dialog starts from the top again
    EXPECT_EQ(selected(), (QList<int>{0}));
    EXPECT_TRUE(w.mnAgain->isEnabled());
    w.mnAgainClick();
    EXPECT_EQ(selected(), (QList<int>{2}));
    w.mnAgainClick();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].first,
              QString::fromUtf8("Cannot find text «a».\r\rSearch again from “TOP” information?"));
    EXPECT_EQ(g_messages[0].second, mkQuestion);
    EXPECT_EQ(selected(), (QList<int>{2})); // No: the selection stays

    g_messages.clear();
    // A text of blanks only is refused and disables Search Again.
    w.FindDialog->setFindText(QStringLiteral("  "));
    w.FindDialogFind();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].first, QStringLiteral("The search string cannot be blank."));
    EXPECT_FALSE(w.mnAgain->isEnabled());
}

TEST_F(ListCommandsTest, FindNextHandsTheKeyboardToTheListSoF3GoesOn)
{
    load({"a.txt", "b.txt", "a.doc"});
    TfrmKovrin &w = *window;
    w.mnSortingClick(6);
    w.activateWindow();
    w.mnFindClick(0);
    // The find dialog is made the active window, as when the user types in it.
    QApplication::setActiveWindow(w.FindDialog); // the user works in the dialog
    ASSERT_EQ(QApplication::activeWindow(), w.FindDialog);
    QTest::keyClicks(w.FindDialog->findChild<QLineEdit *>(), QStringLiteral("a"));
    QPushButton *findNext = nullptr;
    for (QPushButton *b : w.FindDialog->findChildren<QPushButton *>())
        if (b->text() == txtFindNext[0])
            findNext = b;
    ASSERT_NE(findNext, nullptr);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(selected(), (QList<int>{0}));
    // Activation passes back to the main window asynchronously, so the wait allows up to 100 × 20
    // ms = 2 s.
    for (int i = 0; i < 100 && QApplication::activeWindow() != &w; ++i)
        QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), &w);
    EXPECT_EQ(QApplication::focusWidget(), w.ListView);
    // F3 goes on from row 0 to row 2, with no message.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(selected(), (QList<int>{2}));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ListCommandsTest, ContextMenuShowsFileActionsOnlyForOneRow)
{
    load({"one.txt", "two.txt", "three.txt"});
    TfrmKovrin &w = *window;
    // With nothing selected, the mouse-down shows no menu.
    w.ListViewMouseDown(QPoint(5, 5)); // nothing selected: no menu
    EXPECT_FALSE(w.pmListView->isVisible());
    w.SelectAllClick();
    w.ListViewMouseDown(QPoint(5, 5));
    // With three rows selected, the caption counts them and the actions for a single file stay
    // hidden.
    EXPECT_EQ(w.pmCaption->text(), QStringLiteral("Selected 3 item(s)"));
    EXPECT_FALSE(w.pmOpenFile->isVisible());
    EXPECT_FALSE(w.pmProperties->isVisible());
    // Closed so that the next mouse-down starts from a hidden menu.
    w.pmListView->hide();
    w.ListView->selectionModel()->select(w.model()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.ListViewMouseDown(QPoint(5, 5));
    EXPECT_EQ(w.pmCaption->text(), w.model()->row(1).Caption);
    EXPECT_TRUE(w.pmOpenFile->isVisible());
    // With one row selected, the menu remembers that row's full path as the file it acts on.
    EXPECT_EQ(w.PopupFileName, w.model()->row(1).fullPath());
    w.pmListView->hide();
}

TEST_F(ListCommandsTest, ViewOpensTheDumpViewerOnlyForAFileThatStillExists)
{
    load({"kept.bin", "gone.bin"});
    TfrmKovrin &w = *window;
    auto *sm = w.ListView->selectionModel();
    int viewers = 0;
    QTimer poll;
    // Counts each modal dump viewer that opens and closes it with Escape, so the loop below goes
    // on.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget(); m && m->inherits("TfrmFlDumpER")) {
            ++viewers;
            QTest::keyClick(m, Qt::Key_Escape);
        }
    });
    poll.start(20);
    for (int row = 0; row < 2; ++row) {
        sm->select(w.model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w.ListViewMouseDown(QPoint(5, 5));
        w.pmListView->hide();
        // The file is deleted after its menu was built but before View, so the check that the file
        // exists happens at the click.
        if (w.model()->row(row).Caption == QStringLiteral("gone.bin"))
            ::unlink(w.model()->row(row).nativePath().constData());
        w.pmDumpClick();
    }
    // One viewer, for kept.bin, and one error, for gone.bin.
    EXPECT_EQ(viewers, 1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].first, QStringLiteral("The system cannot find the file specified"));
    EXPECT_EQ(g_messages[0].second, mkError);
}

TEST_F(ListCommandsTest, LineOptionTogglesAndIsStoredEachTime)
{
    TfrmKovrin &w = *window;
    const bool before = Line;
    w.mnLineClick();
    EXPECT_EQ(Line, !before);
    // Reading the settings back shows that each click stored the new value.
    LoadSettings();
    EXPECT_EQ(Line, !before);
    w.mnLineClick();
    LoadSettings();
    EXPECT_EQ(Line, before);
}

TEST_F(ListCommandsTest, ShortcutsReachTheCommandsAndDisabledOnesDoNothing)
{
    load({"x1", "x2", "x3"});
    TfrmKovrin &w = *window;
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    // Ctrl+A on the window selects every row.
    QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));
    // Also with the focus in the read-only target field: the rows, not its text.
    w.ListView->clearSelection();
    // Shows a target path and runs ComponentChange; the focus is then put in the read-only target
    // field, where Ctrl+A must still select the rows and not the field's text.
    w.ShowPathInEdit(w.edTarget, dir.path() + QStringLiteral("/target/"), true);
    w.ComponentChange();
    w.edTarget->setFocus();
    ASSERT_TRUE(w.edTarget->hasFocus());
    QTest::keyClick(w.edTarget, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(w.edTarget->selectedText().isEmpty());
    // Delete removes all three selected rows.
    QTest::keyClick(&w, Qt::Key_Delete);
    EXPECT_EQ(w.model()->rowCount(), 0);
    // Ctrl+F on an empty list does not open the find dialog.
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier); // fewer than three rows: disabled
    EXPECT_FALSE(w.FindDialog->isVisible());
}
} // namespace
