/*
 * Builds whole-list changes (sort, duplicate marking, removal) as tListChange values from a
 * tRowStore, and lets FileListModel show the rows as a two-column table. A change reads the store
 * only and writes its own copy of the records, so it can be worked out on a worker thread started
 * by startChange. takeChange joins that thread and hands the result over, and applyChange swaps
 * the new store in while emitting the signals the views need. m_marksRight records whether the
 * duplicate marks still fit the present row order, and RemoveChange relies on it.
 */
#include "core/collect/FileListModel.h"

#include "core/collect/FileLoader.h"
#include "core/collect/Sorting.h"
#include "core/collect/UriList.h"

#include <QMimeData>
#include <algorithm>

// ---------------------------------------------------------------- changes

tListChange SortChange(const tRowStore &rows, int sortKind)
{
    // order[i] is the old index of the row that lands at position i, and NewPosition is its
    // inverse: order {2,0,1} gives NewPosition[2]=0, [0]=1, [1]=2.
    tListChange c;
    c.Kind = tListChange::Sort;
    const std::vector<std::uint32_t> order = SortedOrder(rows, sortKind);
    std::vector<tRowRecord> sorted;
    sorted.reserve(order.size());
    c.NewPosition.resize(order.size());
    const std::size_t count = order.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The records are read in the new order, scattered: fetched ahead.
        if (i + 16 < count)
            __builtin_prefetch(&rows.rec(order[i + 16]));
        sorted.push_back(rows.rec(order[i]));
        c.NewPosition[order[i]] = std::uint32_t(i);
    }
    // The text goes along in the new order, so that a search walks it
    // front to back.
    c.Rows = rows.derive(std::move(sorted), tRowStore::tPack::Always);
    return c;
}

tListChange MarkChange(const tRowStore &rows)
{
    tListChange c;
    c.Kind = tListChange::Mark;
    // The marks are made on a copy, so the store being read stays as it is while the work runs.
    std::vector<tRowRecord> marked(rows.records());
    c.Duplicates = MarkDuplicates(marked, *rows.text());
    c.Rows = rows.derive(std::move(marked));
    return c;
}

tListChange RemoveChange(const tRowStore &rows, std::vector<std::pair<int, int>> ranges, bool marksRight)
{
    tListChange c;
    c.Kind = tListChange::Remove;
    const int n = int(rows.size());
    // Reversed or out-of-range pairs are dropped without notice: with n=5, (3,7) and (4,2) are
    // left out.
    std::vector<std::pair<int, int>> valid;
    for (const auto &[a, b] : ranges)
        if (a <= b && a >= 0 && b < n)
            valid.emplace_back(a, b);
    c.Rows = rows.derive(RowsWithout(rows.records(), valid, *rows.text(), marksRight, c.Duplicates));
    c.Removed = std::move(valid);
    return c;
}

// Sorting first lets one pass join repeats and neighbours. For example, {5,3,4,4,9} sorts to
// {3,4,4,5,9}, which gives (3,5),(9,9).
std::vector<std::pair<int, int>> RowRanges(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, int>> out;
    for (int r : rows) {
        if (!out.empty() && r <= out.back().second + 1)
            out.back().second = std::max(out.back().second, r);
        else
            out.emplace_back(r, r);
    }
    return out;
}

// ---------------------------------------------------------------- model

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

// Joining here keeps the worker, which captures this and writes m_change, from outliving the
// model.
FileListModel::~FileListModel() { joinWorker(); }

void FileListModel::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const tRowRecord &r = m_rows.rec(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return index.column() == 0 ? m_rows.nameOf(r).toString() : m_rows.folderOf(r).toString();
    case ImageIndexRole:
        // Icon 0xFFFF is taken as no icon and reported as -1.
        return r.Icon == 0xFFFF ? -1 : int(r.Icon);
    case StateIndexRole:
        return tRowStore::StateIndexOf(r);
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList FileListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData *FileListModel::mimeData(const QModelIndexList &indexes) const
{
    // One URI per row (a row's two cells come as two indexes), in list order.
    std::vector<int> rows;
    for (const QModelIndex &i : indexes)
        if (i.isValid() && i.row() < int(m_rows.size()))
            rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    // Sorting then std::unique drops the second index that a row's other column brings.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // With no valid row there is nothing to drag.
    if (rows.empty())
        return nullptr;
    QList<QByteArray> paths;
    paths.reserve(qsizetype(rows.size()));
    for (int r : rows)
        paths.append(m_rows.nativePath(r));
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), EncodeUriList(paths));
    return data;
}

Qt::DropActions FileListModel::supportedDragActions() const { return Qt::CopyAction; }

void FileListModel::setColumnCaption(int column, const QString &text)
{
    // Only the two columns exist, and an unchanged caption emits nothing.
    if (column < 0 || column > 1 || m_captions[column] == text)
        return;
    m_captions[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void FileListModel::appendRows(std::vector<FileRow> &&batch)
{
    if (batch.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    m_rows.reserve(m_rows.size() + qsizetype(batch.size()));
    for (const FileRow &r : batch)
        m_rows.append(r);
    // The new rows' marks were not made against the rows already listed, so the marks no longer
    // count as fitting the order.
    m_marksRight = false;
    endInsertRows();
    batch.clear();
}

void FileListModel::clear()
{
    // An empty list with no folders is left as it is, with no reset.
    if (m_rows.empty() && m_rows.folderCount() == 0)
        return;
    beginResetModel();
    m_rows.clear();
    // An empty list has no marks that could be out of place.
    m_marksRight = true;
    m_duplicates = {};
    endResetModel();
}

void FileListModel::removeRowsAt(std::vector<int> indexes)
{
    applyChange(RemoveChange(m_rows, RowRanges(std::move(indexes)), m_marksRight));
}

void FileListModel::sortBy(int sortKind)
{
    // Fewer than two rows cannot change order, so no layout change is announced.
    if (m_rows.size() < 2)
        return;
    applyChange(SortChange(m_rows, sortKind));
}

tDuplicateInfo FileListModel::markDuplicates()
{
    applyChange(MarkChange(m_rows));
    return m_duplicates;
}

void FileListModel::startChange(std::function<tListChange(const tRowStore &)> work)
{
    // Only one worker runs at a time: a previous one is waited for before m_running is set.
    joinWorker();
    m_running = true;
    m_worker = std::thread([this, work = std::move(work)] {
        m_change = work(m_rows);
        // The queued call delivers changeReady on the model's own thread after m_change is
        // written.
        QMetaObject::invokeMethod(this, &FileListModel::changeReady, Qt::QueuedConnection);
    });
}

tListChange FileListModel::takeChange()
{
    // Joining first ensures m_change is complete before it is moved out.
    joinWorker();
    m_running = false;
    return std::move(m_change);
}

void FileListModel::applyChange(tListChange &&c)
{
    switch (c.Kind) {
    case tListChange::Sort: {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Selections and the current row follow their rows.
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex &i : from)
            to.append(index(int(c.NewPosition[size_t(i.row())]), i.column()));
        // The old store stays in c and goes away with it.
        std::swap(m_rows, c.Rows);
        changePersistentIndexList(from, to);
        // The marks moved with their rows; they are made anew in the new
        // order when next asked for.
        m_marksRight = false;
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        break;
    }
    case tListChange::Mark:
        std::swap(m_rows, c.Rows);
        m_marksRight = true;
        m_duplicates = c.Duplicates;
        // Only column 0 is announced, and only for the state role, since marks are what changed.
        if (!m_rows.empty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {StateIndexRole});
        break;
    case tListChange::Remove:
        // When no range left, the swap happens without removal signals, and the state refresh
        // below still follows.
        if (c.Removed.empty()) {
            std::swap(m_rows, c.Rows);
        } else if (c.Removed.size() == 1) {
            beginRemoveRows({}, c.Removed[0].first, c.Removed[0].second);
            std::swap(m_rows, c.Rows);
            endRemoveRows();
        } else {
            // Many ranges: one reset instead of one removal each.
            beginResetModel();
            std::swap(m_rows, c.Rows);
            endResetModel();
        }
        // RowsWithout has fitted the marks to the new order, either by adjusting the affected
        // groups or by making them anew.
        m_marksRight = true;
        m_duplicates = c.Duplicates;
        if (!m_rows.empty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {StateIndexRole});
        break;
    }
}

void FileListModel::takeLoad(tLoadResult &result)
{
    beginResetModel();
    // The swap leaves the list's former rows in result.
    std::swap(m_rows, result.Rows);
    m_marksRight = true;
    m_duplicates = result.Duplicates;
    endResetModel();
}
