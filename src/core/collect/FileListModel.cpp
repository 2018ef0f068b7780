#include "core/collect/FileListModel.h"

#include "core/collect/Sorting.h"
#include "core/collect/UriList.h"

#include <QMimeData>
#include <algorithm>

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const FileRow &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return index.column() == 0 ? r.Caption : r.SubItems[siFolder];
    case ImageIndexRole:
        return r.ImageIndex;
    case StateIndexRole:
        return r.StateIndex;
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
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return nullptr;
    QList<QByteArray> paths;
    paths.reserve(qsizetype(rows.size()));
    for (int r : rows)
        paths.append(m_rows[size_t(r)].nativePath());
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), EncodeUriList(paths));
    return data;
}

Qt::DropActions FileListModel::supportedDragActions() const { return Qt::CopyAction; }

void FileListModel::setColumnCaption(int column, const QString &text)
{
    if (column < 0 || column > 1 || m_captions[column] == text)
        return;
    m_captions[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void FileListModel::appendRows(std::vector<FileRow> &&batch)
{
    if (batch.empty())
        return;
    // One copy of each folder's text for all its rows: less memory, and the
    // find recognises a folder it has already examined.
    for (FileRow &r : batch) {
        QString &folder = r.SubItems[siFolder];
        auto it = m_folders.constFind(folder);
        if (it == m_folders.constEnd())
            m_folders.insert(folder, folder);
        else
            folder = it.value();
    }
    for (const FileRow &r : batch)
        m_findText.append(r);
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    endInsertRows();
    batch.clear();
}

void FileListModel::removeRowsAt(std::vector<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // Remove contiguous runs from the end so earlier indexes stay valid.
    int i = int(indexes.size()) - 1;
    while (i >= 0) {
        const int last = indexes[size_t(i)];
        int first = last;
        while (i > 0 && indexes[size_t(i - 1)] == first - 1) {
            --i;
            --first;
        }
        --i;
        if (first < 0 || last >= int(m_rows.size()))
            continue;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    }
    m_findText.assign(m_rows);
}

void FileListModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_folders.clear();
    m_findText.clear();
    endResetModel();
}

void FileListModel::sortBy(int sortKind)
{
    if (m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Remember where each row was so that selections and the current row follow it.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> order(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].SortSlot = int(i);
    SortFileRows(m_rows, sortKind);
    m_findText.assign(m_rows);
    for (size_t i = 0; i < m_rows.size(); ++i)
        order[size_t(m_rows[i].SortSlot)] = int(i);
    QModelIndexList to;
    to.reserve(persistent.size());
    for (const QModelIndex &idx : persistent)
        to.append(index(order[size_t(idx.row())], idx.column()));
    changePersistentIndexList(persistent, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

tDuplicateInfo FileListModel::markDuplicates()
{
    std::vector<qsizetype> changed;
    const tDuplicateInfo info = MarkDuplicates(m_rows, &changed);
    if (!changed.empty()) {
        const auto [lo, hi] = std::minmax_element(changed.begin(), changed.end());
        emit dataChanged(index(int(*lo), 0), index(int(*hi), 0), {StateIndexRole});
    }
    return info;
}

quint64 FileListModel::totalDiskSize() const
{
    quint64 total = 0;
    for (const FileRow &r : m_rows)
        total += r.Data;
    return total;
}
