#include "platform/UniformRowHeader.h"

#include <QAbstractItemModel>

UniformRowHeader::UniformRowHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    connect(this, &QHeaderView::sectionResized, this, &UniformRowHeader::NoteResized);
    connect(this, &QHeaderView::sectionCountChanged, this, [this](int, int newCount) {
        if (newCount == 0)
            sizesDiffer = false;
    });
}

void UniformRowHeader::setModel(QAbstractItemModel* newModel) {
    if (newModel == model())
        return;
    if (removalsTaken)
        disconnect(model(), &QAbstractItemModel::rowsRemoved, this, &UniformRowHeader::RowsRemoved);
    QHeaderView::setModel(newModel);
    // Qt's handler is a private slot, connected by name. Where it is not connected so (no model,
    // another Qt), the removals stay its own.
    removalsTaken = orientation() == Qt::Vertical && newModel &&
                    disconnect(newModel, SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
                               SLOT(_q_sectionsRemoved(QModelIndex, int, int)));
    if (removalsTaken)
        connect(newModel, &QAbstractItemModel::rowsRemoved, this, &UniformRowHeader::RowsRemoved);
}

bool UniformRowHeader::TakesOffTheEnd(const QModelIndex& parent, int first, int last) const {
    const int removed = last - first + 1;
    return parent == rootIndex() && first >= 0 && first <= last && last < count() &&
           removed < count() && !sizesDiffer && hiddenSectionCount() == 0 && !sectionsMoved() &&
           !stretchLastSection() && !isSortIndicatorShown();
}

void UniformRowHeader::RowsRemoved(const QModelIndex& parent, int first, int last) {
    if (!TakesOffTheEnd(parent, first, last)) {
        QMetaObject::invokeMethod(this, "_q_sectionsRemoved", Qt::DirectConnection,
                                  Q_ARG(QModelIndex, parent), Q_ARG(int, first), Q_ARG(int, last));
        return;
    }
    // Shrinking takes the last sections away, and with no section hidden it looks for none;
    // nothing before them moves, so no section's place is worked out again. It announces the
    // new count as Qt's handler does.
    const int newLast = count() - (last - first + 1) - 1;
    initializeSections(newLast, newLast);
}

void UniformRowHeader::NoteResized(int, int, int newSize) {
    if (newSize != defaultSectionSize())
        sizesDiffer = true;
}
