#include "platform/StringGrid.h"

#include "platform/CellDelegate.h"
#include "platform/CellText.h"
#include "platform/CellTextLayouts.h"
#include "platform/TableClipboard.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr Qt::Alignment TextAlignment = Qt::AlignLeft | Qt::AlignTop;

// The style that draws the fixed cells: Fusion's header sections have the button face and a line
// on each edge under every style, where the Windows styles draw white sections with no lines
// down the side. Made once, it goes with the application.
QStyle& FixedCellStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        style->setParent(QCoreApplication::instance());
    }
    return *style;
}

// A fixed cell as the header sections are drawn, with its text placed as in the other cells.
void PaintFixedCell(QPainter& painter, const QWidget& header, QStyleOptionHeader option,
                    const QString& text, CellTextLayouts* texts) {
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.state |= QStyle::State_Raised | QStyle::State_Enabled;
    FixedCellStyle().drawControl(QStyle::CE_HeaderSection, &option, &painter, &header);
    painter.save();
    painter.setClipRect(option.rect);
    painter.setPen(option.palette.color(QPalette::ButtonText));
    if (texts)
        texts->Draw(painter, option.rect, text);
    else
        DrawCellTextOnce(painter, option.rect, text);
    painter.restore();
}

// What the row header is told of the grid's model: how many rows it has. The header keeps an
// item for each row. Told that the first of ten million rows went, as the grid's model tells it,
// it moves the items of all the others and then places each again; told that its last row went,
// it takes that item off and places nothing (it still looks at each row for a hidden one: no
// public call shrinks a header without that; docs/performance.md has the figures). The rows
// are all alike (one height, the texts read from the grid's model by FixedCellsHeader), so rows
// removed or added anywhere are told to the header as rows at its end. Once a row is hidden, moved
// or given a height of its own, the rows differ, and changes are told where they happen.
class RowCountModel : public QAbstractListModel {
public:
    explicit RowCountModel(QHeaderView& rowHeader)
        : QAbstractListModel(&rowHeader)
        , header(rowHeader) {
        connect(&rowHeader, &QHeaderView::sectionResized, this, [this](int, int, int newSize) {
            heightsDiffer = heightsDiffer || newSize != header.defaultSectionSize();
        });
        connect(&rowHeader, &QHeaderView::sectionCountChanged, this,
                [this](int, int newCount) { heightsDiffer = heightsDiffer && newCount > 0; });
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows;
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }

    void Follow(QAbstractItemModel* model) {
        delete watch;
        watch = new QObject(this);
        if (model) {
            connect(model, &QAbstractItemModel::rowsInserted, watch,
                    [this](const QModelIndex& parent, int first, int last) {
                        if (!parent.isValid())
                            Insert(first, last);
                    });
            connect(model, &QAbstractItemModel::rowsRemoved, watch,
                    [this](const QModelIndex& parent, int first, int last) {
                        if (!parent.isValid())
                            Remove(first, last);
                    });
            // The header shows the texts of column 0.
            connect(model, &QAbstractItemModel::dataChanged, watch,
                    [this](const QModelIndex& topLeft) {
                        if (topLeft.column() == 0)
                            header.viewport()->update();
                    });
            // Rows moved, sorted or all replaced: only the count is kept (the grid's own models
            // never move or sort rows, which would take a row of its own along).
            const auto recount = [this, model] { Recount(model->rowCount()); };
            connect(model, &QAbstractItemModel::modelReset, watch, recount);
            connect(model, &QAbstractItemModel::layoutChanged, watch, recount);
            connect(model, &QAbstractItemModel::rowsMoved, watch, recount);
        }
        Recount(model ? model->rowCount() : 0);
    }

private:
    bool RowsAlike() const {
        return !heightsDiffer && header.hiddenSectionCount() == 0 && !header.sectionsMoved();
    }

    void Insert(int first, int last) {
        const int at = RowsAlike() ? rows : first;
        beginInsertRows({}, at, at + last - first);
        rows += last - first + 1;
        endInsertRows();
    }

    void Remove(int first, int last) {
        const int at = RowsAlike() ? rows - (last - first + 1) : first;
        beginRemoveRows({}, at, at + last - first);
        rows -= last - first + 1;
        endRemoveRows();
    }

    void Recount(int count) {
        beginResetModel();
        rows = count;
        endResetModel();
    }

    QHeaderView& header;
    QObject* watch = nullptr; // holds the connections to the grid's model
    int rows = 0;
    bool heightsDiffer = false;
};

// The header row or column 0: the model's header texts across, its column 0 down the side. The
// area beyond the last section has the data cells' background, not more fixed cells. The rows
// are all one height.
class FixedCellsHeader : public QHeaderView {
public:
    FixedCellsHeader(Qt::Orientation orientation, StringGrid& owner)
        : QHeaderView(orientation, &owner)
        , grid(owner) {
        if (orientation == Qt::Vertical)
            rowCount = new RowCountModel(*this);
    }

    // Down the side the header counts the grid's rows through a model of its own.
    void setModel(QAbstractItemModel* gridModel) override {
        if (!rowCount) {
            QHeaderView::setModel(gridModel);
            columnTexts = ColumnTexts();
            return;
        }
        rowCount->Follow(gridModel);
        QHeaderView::setModel(rowCount);
    }

    // Across the top the sections stay through a reset that keeps the columns and their texts, as
    // a new Find's results do: the header would give each its default size for the grid to give
    // its width back, and paint them all again unchanged.
    void reset() override {
        if (rowCount || !SameColumns()) {
            QHeaderView::reset();
            columnTexts = ColumnTexts();
        }
    }

    // The sections never show the current cell or the highlight, so their changes repaint none.
    void currentChanged(const QModelIndex&, const QModelIndex&) override {}
    void selectionChanged(const QItemSelection&, const QItemSelection&) override {}

    // The grid hands its selection, over the grid's model, to its headers too; down the side the
    // header keeps the one over its row count (a view refuses another model's, with a warning).
    void setSelectionModel(QItemSelectionModel* selection) override {
        if (selection->model() == model())
            QHeaderView::setSelectionModel(selection);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        if (!rect.isValid() || !grid.model())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = section;
        PaintFixedCell(*painter, *this, option, SectionText(section), &texts);
    }

    bool viewportEvent(QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !grid.model())
            return QHeaderView::viewportEvent(event);
        const auto& help = static_cast<const QHelpEvent&>(*event);
        const int section = logicalIndexAt(help.pos());
        if (section < 0) {
            QToolTip::hideText();
            return true;
        }
        const QString text = SectionText(section);
        const QRect cell = orientation() == Qt::Horizontal
                               ? QRect(sectionViewportPosition(section), 0, sectionSize(section),
                                       viewport()->height())
                               : QRect(0, sectionViewportPosition(section), viewport()->width(),
                                       sectionSize(section));
        CellText::ShowWholeIfCut(help, viewport(), cell, text);
        return true;
    }

    // The grid sizes its fixed cells itself; measured, the header would lay out the texts of up
    // to a hundred sections in bold (loading a bold face for it) whenever it is asked.
    QSize sectionSizeFromContents(int logicalIndex) const override {
        return {grid.ColWidth(orientation() == Qt::Horizontal ? logicalIndex : 0),
                StringGrid::RowHeight};
    }

    void paintEvent(QPaintEvent* event) override {
        QHeaderView::paintEvent(event);
        texts.Clear();
        const int last = count() > 0 ? logicalIndex(count() - 1) : -1;
        const int end = last >= 0 ? sectionViewportPosition(last) + sectionSize(last) : 0;
        QRect beyond = viewport()->rect();
        if (orientation() == Qt::Horizontal)
            beyond.setLeft(std::max(end, 0));
        else
            beyond.setTop(std::max(end, 0));
        if (beyond.isEmpty())
            return;
        QPainter painter(viewport());
        painter.fillRect(beyond,
                         grid.viewport()->palette().brush(grid.viewport()->backgroundRole()));
    }

private:
    QStringList ColumnTexts() const {
        QStringList all;
        if (const QAbstractItemModel* cells = model())
            for (int section = 0; section < cells->columnCount(); ++section)
                all << cells->headerData(section, Qt::Horizontal).toString();
        return all;
    }

    bool SameColumns() const {
        return model() && count() == model()->columnCount() && ColumnTexts() == columnTexts;
    }

    // The texts of the sections being painted.
    mutable CellTextLayouts texts;
    // Across the top, the texts of the columns since the last reset.
    QStringList columnTexts;

    QString SectionText(int section) const {
        const QAbstractItemModel& cells = *grid.model();
        return orientation() == Qt::Horizontal
                   ? cells.headerData(section, Qt::Horizontal).toString()
                   : cells.index(section, 0).data().toString();
    }

    StringGrid& grid;
    RowCountModel* rowCount = nullptr; // down the side only
};

} // namespace

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent)
    , cellTexts(std::make_unique<CellTextLayouts>()) {
    setHorizontalHeader(new FixedCellsHeader(Qt::Horizontal, *this));
    setVerticalHeader(new FixedCellsHeader(Qt::Vertical, *this));
    setItemDelegate(new CellDelegate(cellTexts.get(), this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);
    DrawGridLinesItself();
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoScroll(false);
    ConfigureHeaders();
    // Cell (0, 0) is a widget of the grid's own over the view's corner button, placed wherever
    // the headers are placed; it takes the clicks, so that they select nothing.
    cornerCell = new QWidget(this);
    cornerCell->setAttribute(Qt::WA_NoMousePropagation);
    cornerCell->installEventFilter(this);
    horizontalHeader()->installEventFilter(this);
    verticalHeader()->installEventFilter(this);
    SetSelection(SelectionKind::Rows);
}

void StringGrid::ConfigureHeaders() {
    QHeaderView* top = horizontalHeader();
    top->setSectionsClickable(false);
    top->setSectionsMovable(false);
    top->setHighlightSections(false);
    top->setStretchLastSection(false);
    top->setMinimumSectionSize(1);
    top->setSectionResizeMode(QHeaderView::Interactive);
    top->setDefaultAlignment(TextAlignment);
    top->setFixedHeight(RowHeight);
    connect(top, &QHeaderView::sectionResized, this, &StringGrid::RememberDraggedWidth);

    QHeaderView* left = verticalHeader();
    left->setSectionsClickable(false);
    left->setSectionsMovable(false);
    left->setHighlightSections(false);
    left->setMinimumSectionSize(1);
    left->setDefaultSectionSize(RowHeight);
    left->setSectionResizeMode(QHeaderView::Fixed);
    left->setDefaultAlignment(TextAlignment);
}

void StringGrid::setModel(QAbstractItemModel* newModel) {
    // The watch ends the connections to the model before.
    delete modelWatch;
    modelWatch = nullptr;
    QTableView::setModel(newModel);
    if (!newModel)
        return;
    modelWatch = new QObject(this);
    // A reset gives every header section its default size; the kept widths come back after it.
    connect(newModel, &QAbstractItemModel::modelAboutToBeReset, modelWatch,
            [this] { applyingWidths = true; });
    connect(newModel, &QAbstractItemModel::modelReset, modelWatch, [this] { AfterReset(); });
    connect(newModel, &QAbstractItemModel::rowsInserted, modelWatch, [this] { KeepACurrentRow(); });
    connect(newModel, &QAbstractItemModel::rowsRemoved, modelWatch, [this] { KeepACurrentRow(); });
    AfterReset();
}

StringGrid::~StringGrid() = default;

void StringGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (gridStyle() == Qt::NoPen)
        PaintGridLines(event->region());
    cellTexts->Clear();
}

void StringGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        DrawGridLinesItself();
    QTableView::changeEvent(event);
}

// The view draws its grid a pixel at a time, a fifth of what a screen of cells costs to paint;
// the grid paints the same lines as rectangles, left to right. Right to left the view draws them.
void StringGrid::DrawGridLinesItself() {
    setGridStyle(isRightToLeft() ? Qt::SolidLine : Qt::NoPen);
}

// The lines the view draws: along the bottom of each row and down the right of each column, over
// the part of each dirty rectangle the cells cover, in the style's colour for grid lines.
void StringGrid::PaintGridLines(const QRegion& region) {
    const QHeaderView* top = horizontalHeader();
    const QHeaderView* left = verticalHeader();
    if (!model() || top->count() == 0 || left->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const int cellsRight = top->length() - top->offset() - 1;
    const int cellsBottom = left->length() - left->offset() - 1;
    QPainter painter(viewport());
    for (QRect dirty : region) {
        dirty.setRight(std::min(dirty.right(), cellsRight));
        dirty.setBottom(std::min(dirty.bottom(), cellsBottom));
        if (!dirty.isValid())
            continue;
        // A rectangle beside no row has no lines.
        const int firstRow = left->visualIndexAt(dirty.top());
        if (firstRow < 0)
            continue;
        int lastRow = left->visualIndexAt(dirty.bottom());
        if (lastRow < 0)
            lastRow = left->count() - 1;
        for (int visual = firstRow; visual <= lastRow; ++visual) {
            const int row = left->logicalIndex(visual);
            if (left->isSectionHidden(row))
                continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(dirty.left(), y, dirty.width(), 1), color);
        }
        const int firstCol = std::max(top->visualIndexAt(dirty.left()), 0);
        int lastCol = top->visualIndexAt(dirty.right());
        if (lastCol < 0)
            lastCol = top->count() - 1;
        for (int visual = firstCol; visual <= lastCol; ++visual) {
            const int col = top->logicalIndex(visual);
            if (top->isSectionHidden(col))
                continue;
            const int x = columnViewportPosition(col) + columnWidth(col) - 1;
            painter.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
        }
    }
}

// --- texts -----------------------------------------------------------------------------------

QString StringGrid::Cells(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    if (row < FixedRows)
        return model()->headerData(col, Qt::Horizontal).toString();
    return IndexOf(col, row).data().toString();
}

int StringGrid::RowCount() const {
    return FixedRows + (model() ? model()->rowCount() : 0);
}

int StringGrid::ColCount() const {
    return model() ? model()->columnCount() : 0;
}

// --- widths ----------------------------------------------------------------------------------

int StringGrid::ColWidth(int col) const {
    if (col < 0)
        return 0;
    return static_cast<std::size_t>(col) < colWidths.size()
               ? colWidths[static_cast<std::size_t>(col)]
               : DefaultColWidth;
}

void StringGrid::SetColWidth(int col, int width) {
    if (col < 0)
        return;
    if (static_cast<std::size_t>(col) >= colWidths.size())
        colWidths.resize(static_cast<std::size_t>(col) + 1, DefaultColWidth);
    colWidths[static_cast<std::size_t>(col)] = std::max(width, 0);
    ApplyColWidths();
}

void StringGrid::ApplyColWidths() {
    applyingWidths = true;
    for (int col = FixedCols; col < ColCount(); ++col)
        horizontalHeader()->resizeSection(col, ColWidth(col));
    verticalHeader()->setFixedWidth(ColWidth(0));
    applyingWidths = false;
}

void StringGrid::RememberDraggedWidth(int section, int, int newSize) {
    if (applyingWidths || section < FixedCols)
        return;
    if (static_cast<std::size_t>(section) >= colWidths.size())
        colWidths.resize(static_cast<std::size_t>(section) + 1, DefaultColWidth);
    colWidths[static_cast<std::size_t>(section)] = newSize;
}

void StringGrid::AfterReset() {
    // Column 0 is drawn by the vertical header, so the scrolling cells leave it out.
    setColumnHidden(0, true);
    ApplyColWidths();
    if (cornerCell && Cells(0, 0) != cornerText)
        cornerCell->update();
    KeepACurrentRow();
}

void StringGrid::KeepACurrentRow() {
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        MakeCurrent(FixedRows);
}

// --- current row and highlight ---------------------------------------------------------------

QModelIndex StringGrid::IndexOf(int col, int row) const {
    return model() ? model()->index(row - FixedRows, col) : QModelIndex();
}

int StringGrid::Row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + FixedRows : FixedRows;
}

int StringGrid::Col() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? std::max(current.column(), FixedCols) : FixedCols;
}

int StringGrid::HighlightFirst() const {
    int first = Row();
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        first = std::min(first, range.top() + FixedRows);
    return selection.isEmpty() ? Row() : first;
}

int StringGrid::HighlightLast() const {
    int last = FixedRows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        last = std::max(last, range.bottom() + FixedRows);
    return selection.isEmpty() ? Row() : last;
}

void StringGrid::SetSelection(SelectionKind kind) {
    selectionKind = kind;
    if (kind == SelectionKind::Rows) {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::ContiguousSelection);
    }
    if (model() && model()->rowCount() > 0)
        MakeCurrent(Row());
}

void StringGrid::SetRow(int row) {
    MakeCurrent(row);
    ScrollToRow(Row());
}

void StringGrid::SetCurrent(int row, int col) {
    selectionModel()->setCurrentIndex(IndexOf(col, row), QItemSelectionModel::NoUpdate);
}

void StringGrid::MakeCurrent(int row) {
    if (!model() || model()->rowCount() == 0)
        return;
    row = std::clamp(row, FixedRows, RowCount() - 1);
    anchorRow = row;
    if (selectionKind == SelectionKind::Rows) {
        SetCurrent(row, Col());
        Highlight(row, row);
    } else {
        selectionModel()->setCurrentIndex(IndexOf(Col(), row), QItemSelectionModel::ClearAndSelect);
    }
}

void StringGrid::Highlight(int from, int to) {
    // Whole rows, column 0 too, as the view's own row selection takes them.
    const QItemSelection range(IndexOf(0, std::min(from, to)),
                               IndexOf(ColCount() - 1, std::max(from, to)));
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

void StringGrid::ScrollToRow(int row) {
    // Only up and down: the columns stay where the user scrolled them.
    QScrollBar* sideways = horizontalScrollBar();
    const int keep = sideways->value();
    scrollTo(IndexOf(Col(), row), QAbstractItemView::EnsureVisible);
    sideways->setValue(keep);
}

bool StringGrid::UserMoves(int col, int row) {
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    return canSelect;
}

int StringGrid::DataRowAt(int y, bool clampToView) const {
    if (clampToView)
        y = std::clamp(y, 0, std::max(0, viewport()->height() - 1));
    int modelRow = rowAt(y);
    if (modelRow < 0)
        modelRow = y < 0 ? 0 : RowCount() - FixedRows - 1;
    return modelRow + FixedRows;
}

int StringGrid::FirstFullyVisibleRow() const {
    int modelRow = rowAt(0);
    if (modelRow < 0)
        return Row();
    if (rowViewportPosition(modelRow) < 0 && modelRow + FixedRows < RowCount() - 1)
        ++modelRow;
    return modelRow + FixedRows;
}

int StringGrid::LastFullyVisibleRow() const {
    const int height = viewport()->height();
    int modelRow = rowAt(height - 1);
    if (modelRow < 0)
        return RowCount() - 1;
    if (rowViewportPosition(modelRow) + rowHeight(modelRow) > height)
        --modelRow;
    return std::max(modelRow + FixedRows, FirstFullyVisibleRow());
}

int StringGrid::KeyTarget(int key, Qt::KeyboardModifiers modifiers) const {
    const Qt::KeyboardModifiers other =
        modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
    if (other != Qt::NoModifier || RowCount() <= FixedRows)
        return -1;
    const bool control = modifiers & Qt::ControlModifier;
    const int first = FixedRows;
    const int last = RowCount() - 1;
    const int current = Row();
    const int page = std::max(1, LastFullyVisibleRow() - FirstFullyVisibleRow() + 1);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return std::max(first, current - 1);
    case Qt::Key_Down:
    case Qt::Key_Right:
        return std::min(last, current + 1);
    case Qt::Key_PageUp:
        return control ? FirstFullyVisibleRow() : std::max(first, current - page);
    case Qt::Key_PageDown:
        return control ? LastFullyVisibleRow() : std::min(last, current + page);
    case Qt::Key_Home:
        return first;
    case Qt::Key_End:
        return last;
    default:
        return -1;
    }
}

// --- user input ------------------------------------------------------------------------------

void StringGrid::mousePressEvent(QMouseEvent* event) {
    if (selectionKind == SelectionKind::Block) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const int row = index.row() + FixedRows;
    if (event->modifiers() & Qt::ShiftModifier) {
        Highlight(anchorRow, row);
        dragging = true;
        return;
    }
    if (!UserMoves(index.column(), row))
        return;
    SetCurrent(row, index.column());
    MakeCurrent(row);
    dragging = true;
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (selectionKind == SelectionKind::Block) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    if (!dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const int y = event->position().toPoint().y();
    // Dragging past an edge scrolls one row per move.
    QScrollBar* upDown = verticalScrollBar();
    if (y < 0)
        upDown->setValue(upDown->value() - 1);
    else if (y >= viewport()->height())
        upDown->setValue(upDown->value() + 1);
    Highlight(anchorRow, DataRowAt(y, true));
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (selectionKind == SelectionKind::Block) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton)
        dragging = false;
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (selectionKind == SelectionKind::Block) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    mousePressEvent(event);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        CopyHighlightedRows();
        return;
    }
    if (selectionKind == SelectionKind::Block) {
        QTableView::keyPressEvent(event);
        return;
    }
    const int target = KeyTarget(event->key(), event->modifiers());
    if (target < 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (target == Row() || !UserMoves(Col(), target))
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        SetCurrent(target, Col());
        Highlight(anchorRow, target);
    } else {
        MakeCurrent(target);
    }
    ScrollToRow(Row());
}

std::vector<RowRange> StringGrid::HighlightedRanges() const {
    std::vector<RowRange> ranges;
    if (selectionModel())
        for (const QItemSelectionRange& range : selectionModel()->selection())
            ranges.push_back({range.top(), range.bottom()});
    std::sort(ranges.begin(), ranges.end(),
              [](const RowRange& a, const RowRange& b) { return a.First < b.First; });
    // Block mode selects cells of some columns: their rows overlap.
    std::vector<RowRange> apart;
    for (const RowRange& range : ranges) {
        if (!apart.empty() && range.First <= apart.back().Last + 1)
            apart.back().Last = std::max(apart.back().Last, range.Last);
        else
            apart.push_back(range);
    }
    return apart;
}

QList<QStringList> StringGrid::HighlightedRows() const {
    QList<QStringList> rows;
    for (const RowRange& range : HighlightedRanges()) {
        for (int modelRow = range.First; modelRow <= range.Last; ++modelRow) {
            QStringList cells;
            bool empty = true;
            for (int col = 0; col < ColCount(); ++col) {
                cells << Cells(col, modelRow + FixedRows);
                empty = empty && cells.back().isEmpty();
            }
            if (!empty)
                rows << cells;
        }
    }
    return rows;
}

void StringGrid::CopyHighlightedRows() {
    std::unique_ptr<QMimeData> mime;
    // A model that copies its rows itself copies them faster than their texts are made.
    if (const auto* copier = dynamic_cast<const RowCopier*>(model())) {
        std::shared_ptr<const CopiedRows> rows = copier->CopyRows(HighlightedRanges());
        if (rows->Count() == 0)
            return;
        mime = RowsAsMimeData(std::move(rows));
    } else {
        const QList<QStringList> rows = HighlightedRows();
        if (rows.isEmpty())
            return;
        mime = RowsAsMimeData(rows);
    }
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

void StringGrid::PointedAt(QPoint where) {
    // In block mode the view's own press has chosen the cell.
    if (selectionKind != SelectionKind::Rows)
        return;
    const QModelIndex index = indexAt(where);
    if (!index.isValid())
        return;
    const int row = index.row() + FixedRows;
    // Copy takes a highlight of several rows whole when it is opened on one of them, as
    // spreadsheets do; the commands still act on the row pointed at.
    const bool inHighlight =
        HighlightFirst() < HighlightLast() && row >= HighlightFirst() && row <= HighlightLast();
    if (!UserMoves(index.column(), row))
        return;
    SetCurrent(row, index.column());
    if (!inHighlight)
        MakeCurrent(row);
}

void StringGrid::contextMenuEvent(QContextMenuEvent* event) {
    // The menu's commands act on the row pointed at: it becomes current as by a left click. The
    // menu key leaves the current row.
    if (event->reason() == QContextMenuEvent::Mouse)
        PointedAt(event->pos());
    QMenu menu(this);
    // A menu is a window of its own: it would take the application's font, not the grid's.
    menu.setFont(font());
    QAction* copy = menu.addAction(QStringLiteral("Копировать"));
    copy->setObjectName(QStringLiteral("CopyRows"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel() && selectionModel()->hasSelection());
    connect(copy, &QAction::triggered, this, &StringGrid::CopyHighlightedRows);
    if (!ContextActions.isEmpty()) {
        menu.addSeparator();
        menu.addActions(ContextActions);
    }
    event->accept();
    menu.exec(event->globalPos());
}

void StringGrid::keyboardSearch(const QString&) {
    // Typing letters moves nothing.
}

// --- the corner cell -------------------------------------------------------------------------

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cornerCell && event->type() == QEvent::Paint) {
        PaintCorner(cornerCell);
        return true;
    }
    const bool headerPlaced = event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                              event->type() == QEvent::Show || event->type() == QEvent::Hide;
    if (headerPlaced && (watched == horizontalHeader() || watched == verticalHeader()))
        PlaceCorner();
    return QTableView::eventFilter(watched, event);
}

void StringGrid::PlaceCorner() {
    const QWidget* top = horizontalHeader();
    const QWidget* left = verticalHeader();
    const bool both = !top->isHidden() && !left->isHidden();
    cornerCell->setVisible(both);
    if (both) {
        cornerCell->setGeometry(left->x(), top->y(), left->width(), top->height());
        cornerCell->raise();
    }
}

void StringGrid::PaintCorner(QWidget* corner) {
    // Drawn as the header sections are: the button itself is disabled, so that it selects nothing.
    QStyleOptionHeader option;
    option.initFrom(horizontalHeader());
    option.rect = corner->rect();
    option.orientation = Qt::Horizontal;
    QPainter painter(corner);
    cornerText = Cells(0, 0);
    PaintFixedCell(painter, *horizontalHeader(), option, cornerText, nullptr);
}
