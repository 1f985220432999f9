#include "platform/StringGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Chunks of 2^20 characters; a span's 32-bit offset addresses 4096 of them per column.
constexpr int ChunkShift = 20;
constexpr std::size_t ChunkChars = std::size_t{1} << ChunkShift;
constexpr std::size_t ChunkMask = ChunkChars - 1;
constexpr std::size_t MaxOffset = std::numeric_limits<std::uint32_t>::max();
// Garbage left by overwritten cells is collected once it outweighs half the live texts and this.
constexpr std::size_t CompactSlack = 4 * ChunkChars;

// Texts take slots of whole multiples of four characters, so that a rebuild whose texts differ
// by a character or two from the old ones writes them in place.
constexpr std::size_t SlotSize(std::size_t length) {
    return (length + 3) & ~std::size_t{3};
}

constexpr Qt::Alignment TextAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// Cell text 2 px from the left and top edges, clipped to the cell, no eliding.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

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
        painter->drawText(option.rect.adjusted(2, 2, -1, -1),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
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
    setModel(model_.get());
    setItemDelegate(new CellDelegate(this));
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

// --- cell store ----------------------------------------------------------------------------

QStringView StringGrid::Read(const Column& column, int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= column.Spans.size())
        return {};
    const Span span = column.Spans[static_cast<std::size_t>(row)];
    if (span.Length == 0)
        return {};
    const auto& chunk = column.Chunks[span.Offset >> ChunkShift];
    return QStringView(chunk.data() + (span.Offset & ChunkMask), span.Length);
}

void StringGrid::Append(Column& column, Span& span, QStringView text) {
    const auto length = static_cast<std::size_t>(text.size());
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const std::size_t slot = SlotSize(length);
    const std::size_t chunkEnd = column.Chunks.size() * ChunkChars;
    if (length > ChunkChars) {
        // A text longer than a chunk gets chunk slots of its own, one vector holding it all.
        const std::size_t slots = (length + ChunkChars - 1) / ChunkChars;
        if (chunkEnd + slots * ChunkChars > MaxOffset)
            throw std::length_error("Out of memory");
        column.Chunks.emplace_back(chars, chars + length);
        column.Chunks.back().resize(slot);
        column.Chunks.resize(column.Chunks.size() + slots - 1);
        span = {static_cast<std::uint32_t>(chunkEnd), static_cast<std::uint32_t>(length)};
        column.Used = column.Chunks.size() * ChunkChars;
        return;
    }
    if (column.Chunks.empty() || column.Used + slot > chunkEnd) {
        if (chunkEnd + ChunkChars > MaxOffset)
            throw std::length_error("Out of memory");
        column.Chunks.emplace_back();
        column.Used = chunkEnd;
    }
    auto& chunk = column.Chunks.back();
    if (chunk.size() + slot > chunk.capacity())
        chunk.reserve(std::min(
            ChunkChars, std::max({chunk.capacity() * 2, chunk.size() + slot, std::size_t{256}})));
    span = {static_cast<std::uint32_t>(column.Used), static_cast<std::uint32_t>(length)};
    chunk.insert(chunk.end(), chars, chars + length);
    chunk.resize(chunk.size() + slot - length);
    column.Used += slot;
}

void StringGrid::Store(Column& column, int row, QStringView text) {
    const auto index = static_cast<std::size_t>(row);
    if (index >= column.Spans.size()) {
        if (text.isEmpty())
            return;
        column.Spans.resize(std::max(index + 1, column.Spans.size() + column.Spans.size() / 2));
    }
    Span& span = column.Spans[index];
    const auto length = static_cast<std::uint32_t>(text.size());
    if (length <= SlotSize(span.Length)) {
        // Fits where the old text was: a rebuild with texts no longer than before costs nothing.
        if (length > 0) {
            auto& chunk = column.Chunks[span.Offset >> ChunkShift];
            std::memmove(chunk.data() + (span.Offset & ChunkMask), text.utf16(),
                         length * sizeof(char16_t));
        }
        column.Live = column.Live - SlotSize(span.Length) + SlotSize(length);
        span.Length = length;
        return;
    }
    QString copy;
    if (!column.Chunks.empty()) {
        // The text may be a view into the chunk that the append could move.
        const auto& last = column.Chunks.back();
        const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
        if (chars >= last.data() && chars < last.data() + last.capacity()) {
            copy = text.toString();
            text = copy;
        }
    }
    column.Live -= SlotSize(span.Length);
    Append(column, span, text);
    column.Live += SlotSize(length);
    if (column.Used - column.Live > column.Live / 2 + CompactSlack)
        Compact(column);
}

void StringGrid::Compact(Column& column) {
    Column fresh;
    fresh.Spans = std::move(column.Spans);
    for (Span& span : fresh.Spans) {
        if (span.Length == 0)
            continue;
        const auto& chunk = column.Chunks[span.Offset >> ChunkShift];
        const QStringView text(chunk.data() + (span.Offset & ChunkMask), span.Length);
        Append(fresh, span, text);
        fresh.Live += SlotSize(span.Length);
    }
    column = std::move(fresh);
}

QString StringGrid::Cells(int col, int row) const {
    return CellView(col, row).toString();
}

QStringView StringGrid::CellView(int col, int row) const {
    if (col < 0 || static_cast<std::size_t>(col) >= columns_.size())
        return {};
    return Read(columns_[static_cast<std::size_t>(col)], row);
}

void StringGrid::SetCells(int col, int row, QStringView text) {
    if (col < 0 || row < 0)
        return;
    if (static_cast<std::size_t>(col) >= columns_.size()) {
        if (text.isEmpty())
            return;
        columns_.resize(static_cast<std::size_t>(col) + 1);
    }
    Store(columns_[static_cast<std::size_t>(col)], row, text);
    if (updateDepth_ > 0 || col >= colCount_ || row >= rowCount_)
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
    option.text = Cells(0, 0);
    option.textAlignment = TextAlignment;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Raised | QStyle::State_Enabled;
    QStylePainter painter(corner);
    painter.drawControl(QStyle::CE_Header, option);
}
