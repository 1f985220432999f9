#pragma once

#include <QHeaderView>

// A header for a view whose rows are all one height, none hidden or moved. Removing rows from
// such a header leaves the same sections whichever rows went, so as a vertical header it takes
// the rows its model removes off its end: a step independent of the row count, where Qt 6.4 walks
// every section on each removal (looking for hidden ones, then placing every section again).
//
// Once that does not hold — a section hidden, moved or sized on its own, a sort indicator, a
// stretched last section, rows of a child index — the removal is Qt's own; so it is as a
// horizontal header. Resize modes are set for the whole header, not per section.
class UniformRowHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit UniformRowHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

private:
    void RowsRemoved(const QModelIndex& parent, int first, int last);
    bool TakesOffTheEnd(const QModelIndex& parent, int first, int last) const;
    void NoteResized(int section, int oldSize, int newSize);

    // Whether the model's row removals come here instead of to Qt's own handler.
    bool removalsTaken = false;
    // A section was given a size of its own; cleared when the header has no sections.
    bool sizesDiffer = false;
};
