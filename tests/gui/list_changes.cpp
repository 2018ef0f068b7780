// The list's changes worked out off the window's thread, on the real window
// offscreen: commands that come while a sort or the marking is being worked
// out wait and then run in order (a load, a delete, a close); selections and
// the current row follow their rows through a sort and a load; marks stay
// right when the first rows of groups leave.
#include "core/app/Settings.h"
#include "core/collect/Duplicates.h"
#include "core/collect/Sorting.h"
#include "core/texts/LangTexts.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/util/FileDialogs.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::vector<QString> g_messages;
std::function<void()> g_onMessage;
bool RecordMsg(const QString &t, tMsgKind)
{
    g_messages.push_back(t);
    if (g_onMessage)
        g_onMessage();
    return true;
}

class tNoDialogs : public tFileDialogs {
public:
    QList<QByteArray> chooseSourceFiles(QWidget *, const tOpenDialogTexts &) override { return {}; }
    bool chooseFolder(QWidget *, const QString &, QString &) override { return false; }
};

class ListChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        g_onMessage = nullptr;
        SetMsgHook(&RecordMsg);
        SetFileDialogs(&dialogs);
        SetProgramFilePathForTest(dir.path() + QStringLiteral("/kovrin-files"));
        LoadSettings();
        Language = 0;
        w = std::make_unique<TfrmKovrin>();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        g_onMessage = nullptr;
        SetFileDialogs(nullptr);
        SetMsgHook(nullptr);
    }
    // Files of the given sizes under src/ (name -> bytes), loaded. Sizes apart
// by more than an allocation unit sort apart by size.
    void load(const std::vector<std::pair<QByteArray, int>> &files)
    {
        QList<QByteArray> paths;
        for (const auto &[name, size] : files)
            paths << dir.write("src/" + name, QByteArray(size, 'x'));
        w->LoadFiles(paths);
        g_messages.clear();
    }
    QStringList names() const
    {
        QStringList n;
        for (const FileRow &r : w->model()->rows())
            n << r.Caption;
        return n;
    }
    QStringList selectedNames() const
    {
        QStringList n;
        for (const QModelIndex &i : w->ListView->selectionModel()->selectedRows())
            n << w->model()->row(i.row()).Caption;
        n.sort();
        return n;
    }
    void select(const QStringList &wanted)
    {
        auto *sm = w->ListView->selectionModel();
        sm->clearSelection();
        for (int i = 0; i < w->model()->rowCount(); ++i)
            if (wanted.contains(w->model()->row(i).Caption))
                sm->select(w->model()->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The marks are those a marking made anew in the present order gives.
    void expectFreshMarks() const
    {
        std::vector<FileRow> rows(w->model()->rows().begin(), w->model()->rows().end());
        std::vector<FileRow> fresh = rows;
        const tDuplicateInfo info = MarkDuplicates(fresh);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].StateIndex, fresh[i].StateIndex) << rows[i].Caption.toStdString();
        EXPECT_EQ(w->Duplicates.DuplicateCount, info.DuplicateCount);
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    tTempDir dir;
    tNoDialogs dialogs;
    std::unique_ptr<TfrmKovrin> w;
};

TEST_F(ListChanges, FilesArrivingWhileASortIsWorkedOutAreLoadedAfterIt)
{
    load({{"b.txt", 1}, {"c.txt", 9000}, {"a.txt", 5000}});
    const QByteArray later = dir.write("later/0.txt", "");
    int rowsWhileSorting = -1;
    bool busyWhileSorting = true;
    // Posted before the sort starts: it runs while the sort is worked out.
    QTimer::singleShot(0, w.get(), [&] {
        w->LoadFiles({later});
        rowsWhileSorting = w->model()->rowCount();
        busyWhileSorting = w->IsBusy;
    });
    w->mnSortingClick(stBySize);
    EXPECT_EQ(rowsWhileSorting, 3) << "the load did not wait for the sort";
    EXPECT_FALSE(busyWhileSorting);
    EXPECT_EQ(names(), (QStringList{"b.txt", "a.txt", "c.txt"}));
    QTRY_COMPARE_WITH_TIMEOUT(w->model()->rowCount(), 4, 5000);
    // The load sorts the whole list by name, as any load does.
    EXPECT_EQ(names(), (QStringList{"0.txt", "a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(w->SortKind, skByName);
    EXPECT_EQ(w->lblFiles->text(), QStringLiteral("4"));
}

TEST_F(ListChanges, ADeleteWhileTheMarksAreWorkedOutWaitsForThem)
{
    load({{"a.txt", 9000}, {"A.TXT", 5000}, {"b", 1}, {"a.Txt", 13000}});
    w->mnSortingClick(stBySize); // b, A.TXT, a.txt, a.Txt: the marks are stale now
    ASSERT_EQ(names(), (QStringList{"b", "A.TXT", "a.txt", "a.Txt"}));
    select({"A.TXT"});
    int rowsWhileMarking = -1;
    QTimer::singleShot(0, w.get(), [&] {
        w->DeleteClick();
        rowsWhileMarking = w->model()->rowCount();
    });
    w->RefreshWindowState(); // marks anew in the present order
    EXPECT_EQ(rowsWhileMarking, 4) << "the delete did not wait for the marks";
    QTRY_COMPARE_WITH_TIMEOUT(w->model()->rowCount(), 3, 5000);
    EXPECT_EQ(names(), (QStringList{"b", "a.txt", "a.Txt"}));
    expectFreshMarks();
    EXPECT_EQ(w->model()->row(1).StateIndex, -1) << "the first of its group now";
    EXPECT_EQ(w->lblFiles->text(), QStringLiteral("3"));
}

TEST_F(ListChanges, ACloseWhileASortIsWorkedOutAsksOnlyAfterIt)
{
    load({{"b", 1}, {"a", 5000}});
    QStringList namesWhenAsked;
    g_onMessage = [&] { namesWhenAsked = names(); };
    QTimer::singleShot(0, w.get(), [&] { w->close(); });
    w->mnSortingClick(stBySize);
    EXPECT_TRUE(g_messages.empty()) << "asked while the sort was being worked out";
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 5000);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(namesWhenAsked, (QStringList{"b", "a"}));
}

TEST_F(ListChanges, SelectionAndCurrentRowFollowTheirRowsThroughASortAndALoad)
{
    load({{"a", 25000}, {"b", 20000}, {"c", 15000}, {"d", 10000}, {"e", 5000}});
    select({"b", "d", "e"});
    auto *sm = w->ListView->selectionModel();
    sm->setCurrentIndex(w->model()->index(3, 0), QItemSelectionModel::NoUpdate); // d
    w->mnSortingClick(stBySize);
    ASSERT_EQ(names(), (QStringList{"e", "d", "c", "b", "a"}));
    EXPECT_EQ(selectedNames(), (QStringList{"b", "d", "e"}));
    EXPECT_EQ(w->model()->row(sm->currentIndex().row()).Caption, QStringLiteral("d"));
    EXPECT_TRUE(w->mnDelete->isEnabled());

    w->LoadFiles({dir.write("more/ca", ""), dir.write("more/0", "")});
    ASSERT_EQ(names(), (QStringList{"0", "a", "b", "c", "ca", "d", "e"}));
    EXPECT_EQ(selectedNames(), (QStringList{"b", "d", "e"}));
    EXPECT_EQ(w->model()->row(sm->currentIndex().row()).Caption, QStringLiteral("d"));

    // A whole list selected stays whole.
    w->SelectAllClick();
    w->mnSortingClick(stByExtension);
    EXPECT_EQ(sm->selectedRows().size(), 7);
}

TEST_F(ListChanges, MarksStayRightWhenTheFirstRowsOfGroupsLeave)
{
    load({{"x", 1}, {"X", 1}, {"y", 1}, {"Y", 1}, {"z", 1}});
    // Names repeat in other folders as well.
    w->LoadFiles({dir.write("other/x", ""), dir.write("other/y", ""), dir.write("other/z", "")});
    g_messages.clear();
    expectFreshMarks();
    // Every first row of a group leaves: Select duplicates, Invert, Delete.
    w->DuplicateClick();
    w->mnReverseClick();
    const std::vector<std::pair<int, int>> firsts = [&] {
        std::vector<std::pair<int, int>> r;
        for (const QItemSelectionRange &range : w->ListView->selectionModel()->selection())
            r.emplace_back(range.top(), range.bottom());
        return r;
    }();
    ASSERT_GT(firsts.size(), 1u) << "several ranges";
    w->DeleteClick();
    expectFreshMarks();
    EXPECT_TRUE(w->ListView->selectionModel()->selectedRows().isEmpty());
    // Every group lost its first row, so each has one unmarked row again.
    int unmarked = 0;
    for (const FileRow &r : w->model()->rows())
        unmarked += r.StateIndex == -1;
    EXPECT_EQ(unmarked, 3);
}

} // namespace
