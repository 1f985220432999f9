#include "platform/StringGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr Qt::Alignment TextAlignment = Qt::AlignLeft | Qt::AlignTop;
// Every cell's text stands this far from the cell's left and top edges.
constexpr int TextMargin = 2;

void DrawCellText(QPainter& painter, const QRect& cell, const QString& text) {
    painter.drawText(cell.adjusted(TextMargin, TextMargin, -1, -1),
                     TextAlignment | Qt::TextSingleLine, text);
}

// A fixed cell as the header sections are drawn, with its text placed as in the other cells.
void PaintFixedCell(QPainter& painter, const QWidget& header, QStyleOptionHeader option,
                    const QString& text) {
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.state |= QStyle::State_Raised | QStyle::State_Enabled;
    header.style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, &header);
    painter.save();
    painter.setClipRect(option.rect);
    painter.setPen(option.palette.color(QPalette::ButtonText));
    DrawCellText(painter, option.rect, text);
    painter.restore();
}

} // namespace

// The header row or column 0. Only what fits is drawn, and the area beyond the last section has
// the data cells' background, not more fixed cells.
class FixedCellsHeader : public QHeaderView {
public:
    FixedCellsHeader(Qt::Orientation orientation, StringGrid& grid)
        : QHeaderView(orientation, &grid)
        , grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = section;
        const bool across = orientation() == Qt::Horizontal;
        const int col = across ? section + StringGrid::FixedCols : 0;
        const int row = across ? 0 : section + StringGrid::FixedRows;
        PaintFixedCell(*painter, *this, option, grid.ShownText(col, row, rect.width()));
    }

    void paintEvent(QPaintEvent* event) override {
        QHeaderView::paintEvent(event);
        const int end = count() > 0 ? sectionViewportPosition(logicalIndex(count() - 1)) +
                                          sectionSize(logicalIndex(count() - 1))
                                    : 0;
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
    StringGrid& grid;
};

namespace {

// Cell text 2 px from the left and top edges, clipped to the cell, no eliding; only the
// characters that can show are made.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(StringGrid& grid)
        : QStyledItemDelegate(&grid)
        , grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        painter->save();
        painter->setClipRect(option.rect);
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        DrawCellText(*painter, option.rect,
                     grid.ShownText(index.column() + StringGrid::FixedCols,
                                    index.row() + StringGrid::FixedRows, option.rect.width()));
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = option.rect.adjusted(0, 0, -1, -1);
            focus.backgroundColor =
                option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : nullptr;
            if (style)
                style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), StringGrid::RowHeight};
    }

private:
    StringGrid& grid;
};

// Copies of some rows' texts, for a grid whose texts were written into it.
class StoredRows : public GridCells {
public:
    explicit StoredRows(std::vector<std::vector<QString>> rows)
        : rows(std::move(rows)) {}

    QStringView Text(int col, int row, std::u16string&, std::size_t limit) const override {
        if (row < 1 || static_cast<std::size_t>(row) > rows.size())
            return {};
        const auto& texts = rows[static_cast<std::size_t>(row) - 1];
        if (col < 0 || static_cast<std::size_t>(col) >= texts.size())
            return {};
        return QStringView(texts[static_cast<std::size_t>(col)])
            .left(static_cast<qsizetype>(std::min<std::size_t>(limit, PTRDIFF_MAX)));
    }

    std::shared_ptr<const GridCells> Snapshot(const std::vector<int>& chosen) const override {
        std::vector<std::vector<QString>> copies;
        copies.reserve(chosen.size());
        for (int row : chosen) {
            std::vector<QString> texts;
            std::u16string unused;
            for (std::size_t col = 0; row >= 1 && static_cast<std::size_t>(row) <= rows.size() &&
                                      col < rows[static_cast<std::size_t>(row) - 1].size();
                 ++col)
                texts.push_back(rows[static_cast<std::size_t>(row) - 1][col]);
            copies.push_back(std::move(texts));
        }
        return std::make_shared<StoredRows>(std::move(copies));
    }

private:
    std::vector<std::vector<QString>> rows;
};

// Rows first, first + 1, ... of a grid as a snapshot holds them; every other row is empty.
class KeptRows : public GridCells {
public:
    KeptRows(std::shared_ptr<const GridCells> kept, int first, int count)
        : kept(std::move(kept))
        , first(first)
        , count(count) {}

    QStringView Text(int col, int row, std::u16string& buffer, std::size_t limit) const override {
        if (row < first || row >= first + count)
            return {};
        return kept->Text(col, row - first + 1, buffer, limit);
    }

    std::shared_ptr<const GridCells> Snapshot(const std::vector<int>& rows) const override {
        std::vector<int> inKept;
        inKept.reserve(rows.size());
        for (int row : rows)
            inKept.push_back(row >= first && row < first + count ? row - first + 1 : 0);
        return kept->Snapshot(inKept);
    }

private:
    std::shared_ptr<const GridCells> kept;
    int first;
    int count;
};

} // namespace

// The scrolling cells only: model row r is grid row r + 1 and model column c is grid column c + 1.
// The header row and column 0 reach the view as header data.
class StringGridModel : public QAbstractTableModel {
public:
    explicit StringGridModel(StringGrid& grid)
        : grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid.rowCount_ - StringGrid::FixedRows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid.colCount_ - StringGrid::FixedCols;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return grid.Cells(index.column() + StringGrid::FixedCols,
                          index.row() + StringGrid::FixedRows);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(TextAlignment);
        // The grid sizes its header row and column itself; without a hint the header would measure
        // the texts of up to 200 sections in bold (loading a bold face for it) whenever it is
        // asked.
        if (role == Qt::SizeHintRole)
            return QSize(
                grid.ColWidth(orientation == Qt::Horizontal ? section + StringGrid::FixedCols : 0),
                StringGrid::RowHeight);
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return grid.Cells(section + StringGrid::FixedCols, 0);
        return grid.Cells(0, section + StringGrid::FixedRows);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

private:
    StringGrid& grid;
};

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent)
    , model_(std::make_unique<StringGridModel>(*this)) {
    colWidths_.assign(static_cast<std::size_t>(colCount_), DefaultColWidth);
    setHorizontalHeader(new FixedCellsHeader(Qt::Horizontal, *this));
    setVerticalHeader(new FixedCellsHeader(Qt::Vertical, *this));
    setModel(model_.get());
    setItemDelegate(new CellDelegate(*this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoScroll(false);
    ConfigureHeaders();
    corner_ = findChild<QAbstractButton*>();
    if (corner_)
        corner_->installEventFilter(this);
    SetSelection(SelectionKind::Rows);
}

StringGrid::~StringGrid() {
    // The view must let go of the model before the model goes.
    setModel(nullptr);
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
    ApplyColWidths();
}

// --- texts -----------------------------------------------------------------------------------

QStringView StringGrid::StoredText(int col, int row) const {
    if (col < 0 || row < 0 || static_cast<std::size_t>(col) >= texts_.size())
        return {};
    const auto& column = texts_[static_cast<std::size_t>(col)];
    if (static_cast<std::size_t>(row) >= column.size())
        return {};
    return column[static_cast<std::size_t>(row)];
}

QStringView StringGrid::CellText(int col, int row, std::u16string& buffer,
                                 std::size_t limit) const {
    if (col < 0 || row < 0)
        return {};
    if (source_ && row >= FixedRows)
        return source_->Text(col, row, buffer, limit);
    return StoredText(col, row).left(
        static_cast<qsizetype>(std::min<std::size_t>(limit, PTRDIFF_MAX)));
}

QString StringGrid::Cells(int col, int row) const {
    return CellView(col, row).toString();
}

QStringView StringGrid::CellView(int col, int row) const {
    return CellText(col, row, readBuffer_);
}

QString StringGrid::ShownText(int col, int row, int width) const {
    // No character is narrower than a pixel, and a few more cover the one cut at the edge.
    const auto fits = static_cast<std::size_t>(std::max(width, 0)) + 4;
    std::u16string buffer;
    return CellText(col, row, buffer, fits).toString();
}

void StringGrid::SetCells(int col, int row, QStringView text) {
    if (col < 0 || row < 0)
        return;
    if (static_cast<std::size_t>(col) >= texts_.size()) {
        if (text.isEmpty())
            return;
        texts_.resize(static_cast<std::size_t>(col) + 1);
    }
    auto& column = texts_[static_cast<std::size_t>(col)];
    if (static_cast<std::size_t>(row) >= column.size()) {
        if (text.isEmpty())
            return;
        column.resize(std::max(static_cast<std::size_t>(row) + 1, column.size() * 3 / 2));
    }
    // The text may be a view into this column, which the resize above has moved but not freed.
    column[static_cast<std::size_t>(row)] = text.toString();
    if (updateDepth_ > 0 || col >= colCount_ || row >= rowCount_ || (source_ && row >= FixedRows))
        return;
    if (row < FixedRows && col < FixedCols) {
        if (corner_)
            corner_->update();
    } else if (row < FixedRows) {
        Q_EMIT model_->headerDataChanged(Qt::Horizontal, col - FixedCols, col - FixedCols);
    } else if (col < FixedCols) {
        Q_EMIT model_->headerDataChanged(Qt::Vertical, row - FixedRows, row - FixedRows);
    } else {
        const QModelIndex index = IndexOf(col, row);
        Q_EMIT model_->dataChanged(index, index, {Qt::DisplayRole});
    }
}

void StringGrid::SetCellSource(std::shared_ptr<const GridCells> source) {
    StringGridUpdate update(*this);
    source_ = std::move(source);
}

std::shared_ptr<const GridCells> StringGrid::Snapshot(const std::vector<int>& rows) const {
    if (source_)
        return source_->Snapshot(rows);
    std::vector<std::vector<QString>> copies;
    copies.reserve(rows.size());
    for (int row : rows) {
        std::vector<QString> texts;
        texts.reserve(static_cast<std::size_t>(colCount_));
        for (int col = 0; col < colCount_; ++col)
            texts.push_back(StoredText(col, row).toString());
        copies.push_back(std::move(texts));
    }
    return std::make_shared<StoredRows>(std::move(copies));
}

void StringGrid::KeepShownTexts() {
    if (!source_)
        return;
    const int first = DataRowAt(0, true);
    const int last = DataRowAt(viewport()->height() - 1, true);
    std::vector<int> shown;
    for (int row = first; row <= last; ++row)
        shown.push_back(row);
    source_ =
        std::make_shared<KeptRows>(source_->Snapshot(shown), first, static_cast<int>(shown.size()));
}

// --- rows, columns and widths ----------------------------------------------------------------

void StringGrid::SetRowCount(int count) {
    count = std::max(count, FixedRows + 1);
    if (count == rowCount_)
        return;
    if (updateDepth_ > 0) {
        rowCount_ = count;
        return;
    }
    if (count > rowCount_) {
        model_->beginInsertRows({}, rowCount_ - FixedRows, count - FixedRows - 1);
        rowCount_ = count;
        model_->endInsertRows();
    } else {
        model_->beginRemoveRows({}, count - FixedRows, rowCount_ - FixedRows - 1);
        rowCount_ = count;
        model_->endRemoveRows();
    }
    RestoreCurrent();
}

void StringGrid::SetColCount(int count) {
    count = std::max(count, FixedCols + 1);
    if (count == colCount_)
        return;
    BeginUpdate();
    colCount_ = count;
    colWidths_.resize(static_cast<std::size_t>(count), DefaultColWidth);
    currentCol_ = std::min(currentCol_, count - 1);
    EndUpdate();
}

int StringGrid::ColWidth(int col) const {
    if (col < 0 || col >= colCount_)
        return 0;
    return colWidths_[static_cast<std::size_t>(col)];
}

void StringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= colCount_)
        return;
    colWidths_[static_cast<std::size_t>(col)] = std::max(width, 0);
    ApplyColWidths();
}

void StringGrid::ApplyColWidths() {
    applyingWidths_ = true;
    for (int col = FixedCols; col < colCount_; ++col)
        horizontalHeader()->resizeSection(col - FixedCols,
                                          colWidths_[static_cast<std::size_t>(col)]);
    verticalHeader()->setFixedWidth(colWidths_[0]);
    applyingWidths_ = false;
}

void StringGrid::RememberDraggedWidth(int section, int, int newSize) {
    if (applyingWidths_ || updateDepth_ > 0)
        return;
    const int col = section + FixedCols;
    if (col < colCount_)
        colWidths_[static_cast<std::size_t>(col)] = newSize;
}

void StringGrid::BeginUpdate() {
    if (updateDepth_++ == 0)
        model_->beginResetModel();
}

void StringGrid::EndUpdate() {
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    applyingWidths_ = true;
    model_->endResetModel();
    applyingWidths_ = false;
    ApplyColWidths();
    if (corner_)
        corner_->update();
    RestoreCurrent();
}

// --- current row and highlight ---------------------------------------------------------------

QModelIndex StringGrid::IndexOf(int col, int row) const {
    return model_->index(row - FixedRows, col - FixedCols);
}

int StringGrid::Row() const {
    return currentRow_;
}

int StringGrid::Col() const {
    return currentCol_;
}

int StringGrid::HighlightFirst() const {
    return highlightFirst_;
}

int StringGrid::HighlightLast() const {
    return highlightLast_;
}

void StringGrid::SetSelection(SelectionKind kind) {
    selection_ = kind;
    if (kind == SelectionKind::Rows) {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::ContiguousSelection);
    }
    RestoreCurrent();
}

void StringGrid::SetRow(int row) {
    MakeCurrent(row);
    ScrollToRow(currentRow_);
}

void StringGrid::RestoreCurrent() {
    currentRow_ = std::clamp(currentRow_, FixedRows, rowCount_ - 1);
    currentCol_ = std::clamp(currentCol_, FixedCols, colCount_ - 1);
    anchorRow_ = std::clamp(anchorRow_, FixedRows, rowCount_ - 1);
    if (selection_ == SelectionKind::Rows) {
        highlightFirst_ = std::clamp(highlightFirst_, FixedRows, rowCount_ - 1);
        highlightLast_ = std::clamp(highlightLast_, FixedRows, rowCount_ - 1);
        selectionModel()->setCurrentIndex(IndexOf(currentCol_, currentRow_),
                                          QItemSelectionModel::NoUpdate);
        Highlight(highlightFirst_, highlightLast_);
    } else {
        highlightFirst_ = highlightLast_ = currentRow_;
        selectionModel()->setCurrentIndex(IndexOf(currentCol_, currentRow_),
                                          QItemSelectionModel::ClearAndSelect);
    }
}

void StringGrid::MakeCurrent(int row) {
    currentRow_ = std::clamp(row, FixedRows, rowCount_ - 1);
    anchorRow_ = currentRow_;
    highlightFirst_ = highlightLast_ = currentRow_;
    RestoreCurrent();
}

void StringGrid::Highlight(int from, int to) {
    highlightFirst_ = std::min(from, to);
    highlightLast_ = std::max(from, to);
    const QItemSelection range(IndexOf(FixedCols, highlightFirst_),
                               IndexOf(colCount_ - 1, highlightLast_));
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

void StringGrid::ScrollToRow(int row) {
    // Only up and down: the columns stay where the user scrolled them.
    QScrollBar* sideways = horizontalScrollBar();
    const int keep = sideways->value();
    scrollTo(IndexOf(currentCol_, row), QAbstractItemView::EnsureVisible);
    sideways->setValue(keep);
}

bool StringGrid::UserMoves(int col, int row) {
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    if (!canSelect)
        return false;
    currentCol_ = col;
    return true;
}

int StringGrid::DataRowAt(int y, bool clampToView) const {
    if (clampToView)
        y = std::clamp(y, 0, std::max(0, viewport()->height() - 1));
    int modelRow = rowAt(y);
    if (modelRow < 0)
        modelRow = y < 0 ? 0 : rowCount_ - FixedRows - 1;
    return modelRow + FixedRows;
}

int StringGrid::FirstFullyVisibleRow() const {
    int modelRow = rowAt(0);
    if (modelRow < 0)
        return currentRow_;
    if (rowViewportPosition(modelRow) < 0 && modelRow + FixedRows < rowCount_ - 1)
        ++modelRow;
    return modelRow + FixedRows;
}

int StringGrid::LastFullyVisibleRow() const {
    const int height = viewport()->height();
    int modelRow = rowAt(height - 1);
    if (modelRow < 0)
        return rowCount_ - 1;
    if (rowViewportPosition(modelRow) + rowHeight(modelRow) > height)
        --modelRow;
    return std::max(modelRow + FixedRows, FirstFullyVisibleRow());
}

int StringGrid::KeyTarget(int key, Qt::KeyboardModifiers modifiers) const {
    const Qt::KeyboardModifiers other =
        modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
    if (other != Qt::NoModifier)
        return -1;
    const bool control = modifiers & Qt::ControlModifier;
    const int first = FixedRows;
    const int last = rowCount_ - 1;
    const int page = std::max(1, LastFullyVisibleRow() - FirstFullyVisibleRow() + 1);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return std::max(first, currentRow_ - 1);
    case Qt::Key_Down:
    case Qt::Key_Right:
        return std::min(last, currentRow_ + 1);
    case Qt::Key_PageUp:
        return control ? FirstFullyVisibleRow() : std::max(first, currentRow_ - page);
    case Qt::Key_PageDown:
        return control ? LastFullyVisibleRow() : std::min(last, currentRow_ + page);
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
    if (selection_ == SelectionKind::Block) {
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
    const int col = index.column() + FixedCols;
    if (event->modifiers() & Qt::ShiftModifier) {
        Highlight(anchorRow_, row);
        dragging_ = true;
        return;
    }
    if (!UserMoves(col, row))
        return;
    MakeCurrent(row);
    dragging_ = true;
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (selection_ == SelectionKind::Block) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const int y = event->position().toPoint().y();
    // Dragging past an edge scrolls one row per move.
    QScrollBar* upDown = verticalScrollBar();
    if (y < 0)
        upDown->setValue(upDown->value() - 1);
    else if (y >= viewport()->height())
        upDown->setValue(upDown->value() + 1);
    Highlight(anchorRow_, DataRowAt(y, true));
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (selection_ == SelectionKind::Block) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (selection_ == SelectionKind::Block) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    mousePressEvent(event);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    if (selection_ == SelectionKind::Block) {
        QTableView::keyPressEvent(event);
        return;
    }
    const int target = KeyTarget(event->key(), event->modifiers());
    if (target < 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (target == currentRow_ || !UserMoves(currentCol_, target))
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        currentRow_ = target;
        selectionModel()->setCurrentIndex(IndexOf(currentCol_, currentRow_),
                                          QItemSelectionModel::NoUpdate);
        Highlight(anchorRow_, target);
    } else {
        MakeCurrent(target);
    }
    ScrollToRow(currentRow_);
}

void StringGrid::keyboardSearch(const QString&) {
    // Typing letters moves nothing.
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (selection_ == SelectionKind::Block && current.isValid()) {
        currentRow_ = current.row() + FixedRows;
        currentCol_ = current.column() + FixedCols;
    }
}

// --- the corner cell -------------------------------------------------------------------------

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner_ && event->type() == QEvent::Paint) {
        PaintCorner(corner_);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void StringGrid::PaintCorner(QWidget* corner) {
    // Drawn as the header sections are: the button itself is disabled, so that it selects nothing.
    QStyleOptionHeader option;
    option.initFrom(horizontalHeader());
    option.rect = corner->rect();
    option.orientation = Qt::Horizontal;
    QPainter painter(corner);
    PaintFixedCell(painter, *horizontalHeader(), option, ShownText(0, 0, option.rect.width()));
}
