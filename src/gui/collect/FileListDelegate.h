#pragma once
// Paints a row of the file list: the duplicate mark, the file's icon, the
// name in bold navy and the folder in maroon, every second row shaded while
// the "Line" option is on.
#include <QStyledItemDelegate>
#include <functional>

class tFileListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit tFileListDelegate(QObject *parent = nullptr);

    // Turns an icon index of the rows into a picture.
    std::function<QIcon(int)> iconForIndex;
    // Whether every second row is shaded (the "Line" option).
    std::function<bool()> shadeOddRows;

    QFont nameFont() const { return m_nameFont; }
    QFont folderFont() const { return m_folderFont; }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont m_nameFont;
    QFont m_folderFont;
};
