#pragma once

#include <QString>
#include <QStringView>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class StringGridModel;

// A grid of text cells addressed by column and row, with one fixed header row (row 0) and one
// fixed column (column 0) that never scroll and never become current.
//
// The cells live in a store of their own, independent of the row count: texts of rows that fall
// away when the row count shrinks stay stored and show again when it grows. Row 0 is drawn by the
// horizontal header and column 0 by the vertical header, so the model behind the view only holds
// the scrolling cells and a million rows stay cheap.
//
// In row mode (the default) whole rows are highlighted, there is one current row, and every move of
// it by the user (a click on a scrolling cell, a cursor key) first asks OnSelectCell. Shift with a
// key extends the highlight while the current row moves; Shift with a click, and dragging, only
// highlight. In block mode the user selects one rectangle of cells and nothing is asked.
class StringGrid : public QTableView {
    Q_OBJECT

public:
    enum class SelectionKind { Rows, Block };

    static constexpr int FixedRows = 1;
    static constexpr int FixedCols = 1;
    static constexpr int RowHeight = 24;
    static constexpr int DefaultColWidth = 64;

    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    // Texts. Cells outside the stored range read as empty; writing one beyond the row count stores
    // it for later. The view into the store stays valid until the next write.
    QString Cells(int col, int row) const;
    QStringView CellView(int col, int row) const;
    void SetCells(int col, int row, QStringView text);

    // The row count never drops below the header row plus one row. The current row follows a
    // shrinking count.
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int ColCount() const { return colCount_; }
    void SetColCount(int count);

    // Widths survive rebuilds, including the ones the user dragged. Column 0 cannot be dragged.
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    // The current row; setting it scrolls it into view and highlights it alone, without asking
    // OnSelectCell (only the user's moves ask).
    int Row() const;
    void SetRow(int row);
    int Col() const;

    SelectionKind Selection() const { return selection_; }
    void SetSelection(SelectionKind kind);

    // The rows highlighted in row mode, first <= last; the current row alone unless extended.
    int HighlightFirst() const;
    int HighlightLast() const;

    // Writes between BeginUpdate and the matching EndUpdate reach the view as one reset at the end,
    // which keeps column widths and the current row (clamped to the new row count).
    void BeginUpdate();
    void EndUpdate();

    // Asked before the user makes a cell current; setting canSelect to false refuses the move.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Span {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    // One column's texts: UTF-16 in large chunks, addressed by a span per stored row, so a million
    // rows cost a few allocations instead of millions.
    struct Column {
        std::vector<std::vector<char16_t>> Chunks;
        std::vector<Span> Spans;
        std::size_t Used = 0; // characters held by the chunks, garbage included
        std::size_t Live = 0; // characters in the slots that cells still use
    };

    void Store(Column& column, int row, QStringView text);
    void Append(Column& column, Span& span, QStringView text);
    void Compact(Column& column);
    QStringView Read(const Column& column, int row) const;

    void ConfigureHeaders();
    void ApplyColWidths();
    void RememberDraggedWidth(int section, int oldSize, int newSize);
    void RestoreCurrent();
    void PaintCorner(QWidget* corner);

    bool UserMoves(int col, int row);
    void MakeCurrent(int row);
    void Highlight(int from, int to);
    void ScrollToRow(int row);
    int DataRowAt(int y, bool clampToView) const;
    int FirstFullyVisibleRow() const;
    int LastFullyVisibleRow() const;
    int KeyTarget(int key, Qt::KeyboardModifiers modifiers) const;
    QModelIndex IndexOf(int col, int row) const;

    friend class StringGridModel;
    std::unique_ptr<StringGridModel> model_;
    QWidget* corner_ = nullptr; // the view's corner button, which shows cell (0, 0)
    std::vector<Column> columns_;
    std::vector<int> colWidths_;
    int rowCount_ = FixedRows + 1;
    int colCount_ = 5;
    int currentRow_ = FixedRows;
    int currentCol_ = FixedCols;
    int anchorRow_ = FixedRows;
    int highlightFirst_ = FixedRows;
    int highlightLast_ = FixedRows;
    int updateDepth_ = 0;
    bool dragging_ = false;
    bool applyingWidths_ = false;
    SelectionKind selection_ = SelectionKind::Rows;
};

// Keeps a grid's writes one update, also when the writing fails half-way.
class StringGridUpdate {
public:
    explicit StringGridUpdate(StringGrid& grid)
        : grid(grid) {
        grid.BeginUpdate();
    }
    ~StringGridUpdate() { grid.EndUpdate(); }
    StringGridUpdate(const StringGridUpdate&) = delete;
    StringGridUpdate& operator=(const StringGridUpdate&) = delete;

private:
    StringGrid& grid;
};
