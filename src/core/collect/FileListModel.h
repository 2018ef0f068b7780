#pragma once
// The file list as a table model: column 0 the name, column 1 the folder.
// The rows live in one plain vector; the view only watches it.
#include "core/collect/Duplicates.h"
#include "core/collect/FileRow.h"
#include "core/collect/ListFind.h"

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ImageIndexRole = Qt::UserRole + 1, // int: the row's icon in the icon list
        StateIndexRole,                    // int: duplicate mark or -1
    };

    explicit FileListModel(QObject *parent = nullptr);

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

    const std::vector<FileRow> &rows() const { return m_rows; }
    const FileRow &row(int i) const { return m_rows[size_t(i)]; }

    void appendRows(std::vector<FileRow> &&batch);
    // Removes the rows at the given indexes (any order, duplicates allowed).
    void removeRowsAt(std::vector<int> indexes);
    void clear();
    // Puts the rows in the order of the sort kind; persistent indexes follow.
    void sortBy(int sortKind);
    tDuplicateInfo markDuplicates();
    quint64 totalDiskSize() const;
    // The rows' names and folders packed for the find, kept in step with the rows.
    const tFindText &findText() const { return m_findText; }

    void setColumnCaption(int column, const QString &text);

private:
    std::vector<FileRow> m_rows;
    QString m_captions[2];
    QHash<QString, QString> m_folders; // the shared text of each folder
    tFindText m_findText;
};
