#pragma once
// The file list as a table model: column 0 the name, column 1 the folder.
// The rows live compactly in a tRowStore; the view only watches it.
//
// Sorting, duplicate marking and removing many rows are worked out on a
// worker thread from the list as it stands (tListChange) and taken by the
// list in one step on its own thread; while such a change is being worked
// out, nothing else may change the list (the window holds its commands back
// until the change is taken).
#include "core/collect/Duplicates.h"
#include "core/collect/FileRow.h"
#include "core/collect/RowStore.h"

#include <QAbstractTableModel>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

struct tLoadResult;

// A change of the whole list, worked out apart from it.
struct tListChange {
    enum tKind { Sort, Mark, Remove };
    tKind Kind = Sort;
    tRowStore Rows;                          // the list after the change
    std::vector<std::uint32_t> NewPosition;  // Sort: the new position of each row
    std::vector<std::pair<int, int>> Removed; // Remove: the ranges that left, ascending
    tDuplicateInfo Duplicates;               // Mark, Remove: the marks' counters
};

// The changes themselves (any thread; the list must not change meanwhile).
tListChange SortChange(const tRowStore &rows, int sortKind);
tListChange MarkChange(const tRowStore &rows);
tListChange RemoveChange(const tRowStore &rows, std::vector<std::pair<int, int>> ranges, bool marksRight);

// Row indexes (any order, repeats allowed) as ascending, disjoint ranges.
std::vector<std::pair<int, int>> RowRanges(std::vector<int> rows);

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ImageIndexRole = Qt::UserRole + 1, // int: the row's icon in the icon list
        StateIndexRole,                    // int: duplicate mark or -1
    };

    explicit FileListModel(QObject *parent = nullptr);
    ~FileListModel() override; // waits for a change still being worked out

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Rows dragged out give other programs their files as text/uri-list;
    // they are only ever copied, so a drag never takes rows away.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    const tRowStore &store() const { return m_rows; }
    // One row with its texts, made when asked for.
    FileRow row(int i) const { return m_rows.row(i); }

    // The rows in list order, each made when reached.
    class tRows {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = FileRow;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = FileRow;
            iterator(const tRowStore *s, qsizetype i) : m_s(s), m_i(i) {}
            FileRow operator*() const { return m_s->row(m_i); }
            iterator &operator++() { ++m_i; return *this; }
            bool operator!=(const iterator &o) const { return m_i != o.m_i; }
            bool operator==(const iterator &o) const { return m_i == o.m_i; }
        private:
            const tRowStore *m_s;
            qsizetype m_i;
        };
        explicit tRows(const tRowStore *s) : m_s(s) {}
        iterator begin() const { return {m_s, 0}; }
        iterator end() const { return {m_s, m_s->size()}; }
        qsizetype size() const { return m_s->size(); }
    private:
        const tRowStore *m_s;
    };
    tRows rows() const { return tRows(&m_rows); }

    // Rows added at the end; their marks are taken as given.
    void appendRows(std::vector<FileRow> &&batch);
    void clear();
    quint64 totalDiskSize() const { return m_rows.totalSize(); }
    // The marks were made in the present order (no sort or addition since).
    bool marksUpToDate() const { return m_marksRight; }
    const tDuplicateInfo &duplicates() const { return m_duplicates; }

    // The same changes worked out on this thread and taken at once.
    void removeRowsAt(std::vector<int> indexes);
    void sortBy(int sortKind);
    tDuplicateInfo markDuplicates();

    // A change worked out on a worker thread from the list as it stands;
    // changeReady() follows on this thread. One at a time; takeChange()
    // hands it over, waiting for it when it is not ready yet.
    void startChange(std::function<tListChange(const tRowStore &)> work);
    tListChange takeChange();
    bool changeRunning() const { return m_running; }
    // Takes a change: the views follow (a sort keeps persistent indexes on
    // their rows; a single removed range is removed as such, several reset
    // the list).
    void applyChange(tListChange &&change);
    // Takes a finished load: every row in its new place (the views are reset).
    void takeLoad(tLoadResult &result);

    void setColumnCaption(int column, const QString &text);

signals:
    void changeReady();

private:
    void joinWorker();

    tRowStore m_rows;
    QString m_captions[2];
    bool m_marksRight = true;
    tDuplicateInfo m_duplicates;
    std::thread m_worker;
    bool m_running = false;
    tListChange m_change;
};
