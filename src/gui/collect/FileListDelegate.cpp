/*
 * Draws each cell of the two-column file list itself. It fills the background: the base colour,
 * the shaded colour on odd rows while shadeOddRows says so, or the highlight when selected. Column
 * 0 then gets the state mark and the icon found through iconForIndex, and every cell gets its text
 * elided to fit. Both callbacks are set by the owner after construction, and either may be left
 * empty. sizeHint makes each row as tall as the bold name font or a 16-pixel icon, whichever is
 * taller.
 */
#include "gui/collect/FileListDelegate.h"

#include "core/collect/FileListModel.h"
#include "gui/ui/MenuImages.h"

#include <QApplication>
#include <QPainter>

tFileListDelegate::tFileListDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    m_nameFont = QFont(QStringLiteral("Tahoma"));
    m_nameFont.setPointSize(11);
    m_nameFont.setBold(true);
    m_folderFont = QFont(QStringLiteral("Times New Roman"));
    m_folderFont.setPointSize(8);
}

QSize tFileListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Row height is the name font's height or 16 pixels, whichever is larger, plus 4: a 14-pixel
    // font gives 20 and a 12-pixel one 20 as well. Only the width is left to the base class.
    const int h = qMax(QFontMetrics(m_nameFont).height(), 16) + 4;
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(h);
    return s;
}

void tFileListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    QColor back = option.palette.color(QPalette::Base);
    // The callback is tested before it is called because an empty std::function throws. Rows 1, 3,
    // 5 and so on get the shaded colour; the selection colour then overrides either.
    if (shadeOddRows && shadeOddRows() && (index.row() % 2) == 1)
        back = option.palette.color(QPalette::Midlight);
    if (selected)
        back = option.palette.color(option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive,
                                    QPalette::Highlight);
    p->fillRect(r, back);

    int x = r.left() + 2;
    if (index.column() == 0) {
        // State image (the duplicate mark) at the row's left edge, then the icon.
        const int state = index.data(FileListModel::StateIndexRole).toInt();
        // A negative state index means no mark. The 18 pixels for the mark are kept whether it is
        // drawn or not, so icons and names line up down the list.
        if (state >= 0) {
            const QPixmap mark = MenuPixmap(state);
            p->drawPixmap(QRect(x, r.top() + (r.height() - 16) / 2, 16, 16), mark);
        }
        x += 18;
        if (iconForIndex) {
            const QIcon icon = iconForIndex(index.data(FileListModel::ImageIndexRole).toInt());
            icon.paint(p, QRect(x, r.top() + (r.height() - 16) / 2, 16, 16));
        }
        x += 20;
        p->setFont(m_nameFont);
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(0, 0, 128));
    } else {
        p->setFont(m_folderFont);
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(128, 0, 0));
    }
    const QRect tr(x, r.top(), r.right() - x - 2, r.height());
    // Names lose their end and folders their start, so the part of a folder path nearest the file
    // stays visible in a narrow column.
    const QString text = QFontMetrics(p->font()).elidedText(index.data().toString(),
                                                           index.column() == 0 ? Qt::ElideRight : Qt::ElideLeft,
                                                           tr.width());
    p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    if (option.state & QStyle::State_HasFocus && index.column() == 0) {
        // focus shown by the selection colour; nothing more to draw
    }
    p->restore();
}
