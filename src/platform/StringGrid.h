#pragma once

#include <QString>
#include <QStringView>
#include <QTableView>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class StringGridModel;
class FixedCellsHeader;

// The texts of a grid's rows below the header row, made when they are read rather than held as
// copies: a view over the program's own data. Row 1 is the first row under the header.
class GridCells {
public:
    virtual ~GridCells() = default;

    // The text of cell (col, row), at most its first `limit` characters when only those are
    // needed (painting asks for what fits). A text that has to be made is written into `buffer`;
    // the view stays valid until `buffer` or the data change.
    virtual QStringView Text(int col, int row, std::u16string& buffer, std::size_t limit) const = 0;

    // The given rows, in that order, as rows 1, 2, ... of cells that later changes of the data
    // do not alter.
    virtual std::shared_ptr<const GridCells> Snapshot(const std::vector<int>& rows) const = 0;
};

// A grid of text cells addressed by column and row, with one fixed header row (row 0) and one
// fixed column (column 0) that never scroll and never become current.
//
// A cell's text comes from the grid's cell source when one is set and the row is below the header;
// otherwise from the texts written into the grid, which are kept independent of the row count
// (texts of rows that fall away stay stored and show again when the row count grows). Row 0 is
// drawn by the horizontal header and column 0 by the vertical header; only what fits in a cell is
// drawn, so a text of any length paints as fast as a short one.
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

    // Texts. Cells outside the grid read as empty; writing one beyond the row count stores it for
    // later. CellView's view stays valid until the next read or write of the grid.
    QString Cells(int col, int row) const;
    QStringView CellView(int col, int row) const;
    QStringView CellText(int col, int row, std::u16string& buffer,
                         std::size_t limit = std::string::npos) const;
    void SetCells(int col, int row, QStringView text);

    // Where the rows below the header get their texts; none shows the written texts.
    void SetCellSource(std::shared_ptr<const GridCells> source);
    const std::shared_ptr<const GridCells>& CellSource() const { return source_; }
    // The texts of the given rows, as rows 1, 2, ... that later changes do not alter.
    std::shared_ptr<const GridCells> Snapshot(const std::vector<int>& rows) const;
    // Before the cell source's data change under it: the rows in view keep their texts and the
    // others read as empty until the next SetCellSource.
    void KeepShownTexts();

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

    // Changes between BeginUpdate and the matching EndUpdate reach the view as one reset at the
    // end, which keeps column widths and the current row (clamped to the new row count).
    void BeginUpdate();
    void EndUpdate();

    // Asked before the user makes a cell current; setting canSelect to false refuses the move.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;

    // The first characters of a cell's text, as many as a cell `width` pixels wide can show.
    QString ShownText(int col, int row, int width) const;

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
    QStringView StoredText(int col, int row) const;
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
    // Written texts by column, then row.
    std::vector<std::vector<QString>> texts_;
    std::shared_ptr<const GridCells> source_;
    mutable std::u16string readBuffer_;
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

// Keeps a grid's changes one update, also when the change fails half-way.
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
