#pragma once

#include <QStyledItemDelegate>

class CellTextLayouts;

// A grid cell: its text as CellText shows it, in the highlight's colours when highlighted, with
// the style's focus frame on the current cell; the whole of a cut text as a tool tip. The texts
// are drawn through `texts`, which the grid clears after each paint; without it each text is
// laid out for its own drawing.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(CellTextLayouts* texts, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    CellTextLayouts* texts;
};
