#pragma once

#include "platform/TableClipboard.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class CellTextLayouts;

// A table view with the rules of a grid of text cells: one fixed header row and one fixed column
// that never scroll and never become current, kept column widths, and cells of any length painted
// as fast as short ones (only what fits is drawn; a cut text ends in "…" and shows whole as a
// tool tip). Ctrl+C copies the highlighted rows for a spreadsheet.
//
// The cells are its model's. Grid row 0 is the header row (the model's horizontal header data);
// grid row r below it is model row r - 1. Grid column c is model column c; column 0 is drawn by
// the vertical header, beside the scrolling columns, from the model's column 0. That header's own
// model only counts the rows, so that a removed row costs it what a removed last row does.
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

    void setModel(QAbstractItemModel* model) override;

    // The text of cell (col, row) in grid coordinates; cells outside the grid read as empty.
    QString Cells(int col, int row) const;

    // The header row and the model's rows.
    int RowCount() const;
    int ColCount() const;

    // Widths survive model resets, including the ones the user dragged. Column 0 cannot be dragged.
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    // The current row; setting it scrolls it into view and highlights it alone, without asking
    // OnSelectCell (only the user's moves ask).
    int Row() const;
    void SetRow(int row);
    int Col() const;

    SelectionKind Selection() const { return selectionKind; }
    void SetSelection(SelectionKind kind);

    // The rows highlighted in row mode, first <= last; the current row alone unless extended.
    int HighlightFirst() const;
    int HighlightLast() const;

    // The highlighted rows, top to bottom, each as its cells read (column 0 first); a row whose
    // cells are all empty (the empty last row of a ticket table) is left out.
    QList<QStringList> HighlightedRows() const;
    // Puts them on the clipboard as a spreadsheet takes them; also on Ctrl+C. What is copied
    // stays as it was when copied. A model that is a RowCopier copies them itself, and their
    // texts are written only when the clipboard is read.
    void CopyHighlightedRows();
    // The context menu offers "Копировать" and, after a separator, these commands. Not owned. A
    // right click first makes its row current as a left click does (OnSelectCell asked), so that
    // they act on that row; on a row inside a highlight of several, the highlight stays for Copy.
    QList<QAction*> ContextActions;

    // Asked before the user makes a cell current; setting canSelect to false refuses the move.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ConfigureHeaders();
    void ApplyColWidths();
    void RememberDraggedWidth(int section, int oldSize, int newSize);
    void AfterReset();
    void KeepACurrentRow();
    void PlaceCorner();
    void PaintCorner(QWidget* corner);
    void DrawGridLinesItself();
    void PaintGridLines(const QRegion& region);

    bool UserMoves(int col, int row);
    // A right click on the cells at `where`.
    void PointedAt(QPoint where);
    void MakeCurrent(int row);
    void SetCurrent(int row, int col);
    void Highlight(int from, int to);
    void ScrollToRow(int row);
    int DataRowAt(int y, bool clampToView) const;
    int FirstFullyVisibleRow() const;
    int LastFullyVisibleRow() const;
    int KeyTarget(int key, Qt::KeyboardModifiers modifiers) const;
    QModelIndex IndexOf(int col, int row) const;
    // The model rows highlighted, in order and apart from each other.
    std::vector<RowRange> HighlightedRanges() const;

    // The texts of the cells being painted.
    std::unique_ptr<CellTextLayouts> cellTexts;
    QWidget* cornerCell = nullptr; // shows cell (0, 0), over the view's corner button
    QString cornerText;            // as the corner was painted last
    QObject* modelWatch = nullptr; // holds the connections to the model's signals
    std::vector<int> colWidths;
    // Where Shift with a key or a click extends the highlight from.
    int anchorRow = FixedRows;
    bool dragging = false;
    bool applyingWidths = false;
    SelectionKind selectionKind = SelectionKind::Rows;
};
