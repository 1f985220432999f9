/*
 * Checks the StringGrid widget through real key, mouse, help and menu events, and by comparing
 * pictures of what it paints. TextRows is the model behind the grid, and GridFixture joins the
 * two, shows the window and records the questions the grid asks before it moves its current row.
 * Grid rows count from 1 with the header as row 0, so grid row n is model row n - 1 and the tests
 * convert between the two throughout. Column 0 lives in the vertical header and is reached there,
 * while the other columns are reached through the viewport. Several tests take as their measure a
 * second grid made afresh with the same rows, so what a change leaves behind must equal what a new
 * grid shows.
 */
#include "platform/StringGrid.h"

#include "platform/CellText.h"
#include "support/Rendered.h"
#include "support/RightClick.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <QAbstractTableModel>

#include <memory>
#include <string_view>

// Texts by row and column under a header, replaced as a whole as a ticket list is opened.
class TextRows : public QAbstractTableModel {
public:
    // A valid parent has no children: this is a flat table, and a view that asked below a cell
    // would otherwise find the same rows again.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 6;
    }
    // Only the display text is given, so colours, fonts and alignment are left to the view. A
    // column past the end of a short row gives an empty string through value(), but the row itself
    // must exist.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        ++reads;
        return rows[index.row()].value(index.column());
    }
    // Vertical headers get nothing here, so a row header that shows column 0 has to take its texts
    // from data().
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return headerPrefix + QString::number(section);
    }
    // A model reset: views drop what they knew of rows, current cell and selection, and read the
    // header texts again too. That makes it the way to announce a changed headerPrefix or a direct
    // change to rows.
    void Replace(QList<QStringList> texts) {
        beginResetModel();
        rows = std::move(texts);
        endResetModel();
    }
    // Model rows first to last, as a ticket is deleted.
    void Remove(int first, int last) {
        // Both ends count, and the view must be told before the list changes, since it still looks
        // at the old rows at this point.
        beginRemoveRows({}, first, last);
        // QList takes a position and a count, so Remove(4, 7) takes out 7 - 4 + 1 = 4 rows.
        rows.remove(first, last - first + 1);
        endRemoveRows();
    }
    // One cell's text, as a ticket is edited.
    void SetText(int row, int col, const QString& text) {
        // The cell must exist already; nothing here grows the row. Without the signal the view
        // would go on showing the old text.
        rows[row][col] = text;
        Q_EMIT dataChanged(index(row, col), index(row, col));
    }
    // Rows before model row `first`, "new<n>c<col>" each, as a ticket is added.
    void Insert(int first, int count) {
        // The announced range includes its last row: Insert(9, 3) announces model rows 9 to 11.
        // The count must be at least 1, or the range would end before it starts.
        beginInsertRows({}, first, first + count - 1);
        for (int n = 0; n < count; ++n) {
            QStringList texts;
            for (int col = 0; col < 6; ++col)
                texts << QStringLiteral("new%1c%2").arg(n).arg(col);
            // Adding n keeps the new rows in order, new0 first; inserting each at `first` would
            // turn them round.
            rows.insert(first + n, texts);
        }
        endInsertRows();
    }

    // Open to the tests, but a change made here directly reaches no view until Replace or one of
    // the other methods announces it.
    QList<QStringList> rows;
    QString headerPrefix = QStringLiteral("H");
    // Calls of data() for a display text. It is mutable because data() is const.
    mutable int reads = 0;
};

// Grid rows 1 to count - 1 below the header, "r<row>c<col>" each.
QList<QStringList> Numbered(int count) {
    // The count includes the header: Numbered(5) gives the four rows r1 to r4, and Numbered(1)
    // gives none.
    QList<QStringList> rows;
    for (int row = 1; row < count; ++row) {
        QStringList texts;
        for (int col = 0; col < 6; ++col)
            texts << QStringLiteral("r%1c%2").arg(row).arg(col);
        rows << texts;
    }
    return rows;
}

// A grid of six columns as the windows use it, shown, with `rows` rows including the header.
class GridFixture {
public:
    // The column widths add up to 50 + 5 * 100 = 550, on which the tests of sideways scrolling and
    // of the empty area rely. The window is waited for because cell positions and paint events
    // mean little before it is on the screen.
    explicit GridFixture(int rows, QSize size = {700, 300}) {
        cells.rows = Numbered(rows);
        grid.setModel(&cells);
        grid.SetColWidth(0, 50);
        for (int col = 1; col < 6; ++col)
            grid.SetColWidth(col, 100);
        // Each question is recorded before it is answered, so a refused move is on the list as
        // well. canSelect is left as the grid set it unless `refuse` is on.
        grid.OnSelectCell = [this](int col, int row, bool& canSelect) {
            asked.append(row);
            askedCols.append(col);
            if (refuse)
                canSelect = false;
        };
        grid.resize(size);
        grid.show();
        (void)QTest::qWaitForWindowExposed(&grid);
    }

    // In viewport coordinates, for rows from 1 and columns from 1. Column 0 is hidden in the view
    // and has no rectangle there, so the tests work out its points from the vertical header.
    QPoint CellCenter(int col, int row) const {
        return grid.visualRect(grid.model()->index(row - 1, col)).center();
    }

    // Declared before the grid, and so destroyed after it: the view never outlives its model.
    TextRows cells;
    StringGrid grid;
    // The row of each question in order. Moves made by SetRow do not appear here, so a test can
    // place the current row first and still start with an empty list.
    QList<int> asked;
    QList<int> askedCols;
    bool refuse = false;
};

// Qt Test runs each private slot as a test; a slot whose name ends in _data is run first and fills
// the table for the test of the same name. A new test must therefore stand among the slots, and a
// helper outside them.
class TestStringGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerRowAndColumnZeroAreTheHeaders();
    void currentRowFollowsRemovedRows();
    void removedRowsLeaveTheGridAsIfMadeWithout_data();
    void removedRowsLeaveTheGridAsIfMadeWithout();
    void addedRowsLeaveTheGridAsIfMadeWith_data();
    void addedRowsLeaveTheGridAsIfMadeWith();
    void rowHeaderShowsColumnZeroAsItChanges();
    void rowHeaderFollowsTheModelGiven();
    void rowOfItsOwnStaysItselfThroughRemovals_data();
    void rowOfItsOwnStaysItselfThroughRemovals();
    void selectionByKeysAndClicks_data();
    void selectionByKeysAndClicks();
    void refusedMoveKeepsTheCurrentRow();
    void dragHighlightsWithoutMovingTheCurrentRow();
    void controlPageKeysGoToTheFullyVisibleRows();
    void pageDownMovesByAPage();
    void setRowScrollsItIntoView();
    void draggedWidthSurvivesARebuild();
    void rebuildPaintsTheHeaderRowOnlyWhenItChanges_data();
    void rebuildPaintsTheHeaderRowOnlyWhenItChanges();
    void fixedColumnStaysWhenScrollingSideways();
    void blockModeSelectsARectangle();
    void hugeCellIsReadWhole();
    void fixedCellsLookAlikeUnderEveryStyle_data();
    void fixedCellsLookAlikeUnderEveryStyle();
    void areaBeyondTheCellsHasTheCellsBackground_data();
    void areaBeyondTheCellsHasTheCellsBackground();
    void cutTextEndsInAnEllipsis_data();
    void cutTextEndsInAnEllipsis();
    void cutCellShowsItsWholeTextAsATip_data();
    void cutCellShowsItsWholeTextAsATip();
    void copyPutsTheHighlightedRowsOnTheClipboard_data();
    void copyPutsTheHighlightedRowsOnTheClipboard();
    void contextMenuOffersCopyAndTheOwnersCommands();
    void gridLinesAsTheViewDrawsThem_data();
    void gridLinesAsTheViewDrawsThem();

private:
    // Not a slot, so it is not run as a test. A failed comparison inside it returns from the
    // helper alone, which is why its callers call it last.
    static void RowHeaderAsIfMadeWithItsRows(GridFixture& f);
};

// Cells takes the column first and then the row, so Cells(2, 0) is the header of column 2 and
// Cells(0, 3) the column 0 text of the third row below it.
void TestStringGrid::headerRowAndColumnZeroAreTheHeaders() {
    GridFixture f(4);
    QCOMPARE(f.grid.RowCount(), 4);
    QCOMPARE(f.grid.ColCount(), 6);
    QCOMPARE(f.grid.Cells(2, 0), QStringLiteral("H2"));
    QCOMPARE(f.grid.Cells(0, 0), QStringLiteral("H0"));
    QCOMPARE(f.grid.Cells(0, 3), QStringLiteral("r3c0"));
    QCOMPARE(f.grid.Cells(5, 1), QStringLiteral("r1c5"));
    // Places outside the grid read as empty strings: a column before the first, a column past the
    // last, and row 4 where the rows are 0 to 3.
    QCOMPARE(f.grid.Cells(-1, 2), QString());
    QCOMPARE(f.grid.Cells(6, 2), QString());
    QCOMPARE(f.grid.Cells(1, 4), QString());
    // Column 0 stands beside the scrolling cells, in the vertical header.
    QVERIFY(f.grid.isColumnHidden(0));
    // The width given to column 0 by SetColWidth becomes the width of the whole vertical header.
    QCOMPARE(f.grid.verticalHeader()->width(), 50);
    QCOMPARE(f.grid.horizontalHeader()->height(), StringGrid::RowHeight);
    QCOMPARE(f.grid.rowHeight(0), StringGrid::RowHeight);
    // Fixed sections cannot be dragged, so the user cannot change a row's height.
    QCOMPARE(f.grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

// Here the rows go by a reset, not a removal, and the current row starts over at 1. Five rows lose
// two, which leaves three and the header: a RowCount of 4.
void TestStringGrid::currentRowFollowsRemovedRows() {
    GridFixture f(6);
    f.grid.SetRow(4);
    QList<QStringList> fewer = f.cells.rows;
    fewer.removeLast();
    fewer.removeLast();
    f.cells.Replace(fewer);
    QCOMPARE(f.grid.RowCount(), 4);
    QCOMPARE(f.grid.Row(), 1);
    // A row past the end is brought back to the last one, 3 here.
    f.grid.SetRow(9);
    QCOMPARE(f.grid.Row(), 3);
}

// Removals: grid rows "R" or "R-S", one after the other.
void TestStringGrid::removedRowsLeaveTheGridAsIfMadeWithout_data() {
    // The current row keeps to its own text: rows removed above it lower its number, rows below it
    // change nothing. When it is removed itself, the row above takes over, or row 1 if there is
    // none above.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("shiftDowns");
    QTest::addColumn<bool>("scrolledToTheEnd");
    QTest::addColumn<QStringList>("removals");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("highlightFirst");
    QTest::addColumn<int>("highlightLast");

    using S = QStringList;
    QTest::newRow("the first, current") << 30 << 1 << 0 << false << S{"1"} << 1 << 1 << 1;
    QTest::newRow("the first, twice") << 30 << 1 << 0 << false << S{"1", "1"} << 1 << 1 << 1;
    QTest::newRow("below the current") << 30 << 3 << 0 << false << S{"10"} << 3 << 3 << 3;
    QTest::newRow("above the current") << 30 << 10 << 0 << false << S{"2"} << 9 << 9 << 9;
    QTest::newRow("the current in the middle") << 30 << 10 << 0 << false << S{"10"} << 9 << 9 << 9;
    // Four rows go from above row 20, which leaves it as row 16.
    QTest::newRow("several above the current")
        << 30 << 20 << 0 << false << S{"5-8"} << 16 << 16 << 16;
    // Row 5 and three Shift+Down highlight rows 5 to 8 with 8 as the current one. Taking out row 6
    // closes the gap: the highlight is 5 to 7 and the current row 7.
    QTest::newRow("one of a highlight") << 30 << 5 << 3 << false << S{"6"} << 7 << 5 << 7;
    // The second removal counts in the rows the first one left. Two rows above the highlight 5 to
    // 8 are gone in the end, so it stands at 3 to 6.
    QTest::newRow("above a highlight") << 30 << 5 << 3 << false << S{"2", "1"} << 6 << 3 << 6;
    QTest::newRow("scrolled down, the first")
        << 100 << 99 << 0 << true << S{"1", "1", "1"} << 96 << 96 << 96;
    // The current last row goes twice: 99 is removed and 98 becomes current, then 98 is removed
    // and 97 does.
    QTest::newRow("scrolled down, the last")
        << 100 << 99 << 0 << true << S{"99", "98"} << 97 << 97 << 97;
    QTest::newRow("scrolled down, the rows below the view")
        << 100 << 50 << 0 << true << S{"60-99"} << 50 << 50 << 50;
    QTest::newRow("down to one row") << 30 << 12 << 0 << false << S{"2-29"} << 1 << 1 << 1;
    // With no rows left, the current row and the highlight still read as 1, though there is no
    // such row.
    QTest::newRow("every row") << 4 << 2 << 0 << false << S{"1-3"} << 1 << 1 << 1;
}

void TestStringGrid::removedRowsLeaveTheGridAsIfMadeWithout() {
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, shiftDowns);
    QFETCH(bool, scrolledToTheEnd);
    QFETCH(QStringList, removals);
    GridFixture f(rows);
    QScrollBar* upDown = f.grid.verticalScrollBar();
    // Scrolled before SetRow, as SetRow may move the view again to show its row: row 50 is far
    // above the end of a hundred.
    if (scrolledToTheEnd)
        upDown->setValue(upDown->maximum());
    f.grid.SetRow(current);
    f.grid.setFocus();
    for (int i = 0; i < shiftDowns; ++i)
        QTest::keyClick(&f.grid, Qt::Key_Down, Qt::ShiftModifier);
    QSignalSpy counts(f.grid.verticalHeader(), &QHeaderView::sectionCountChanged);
    // The vertical header has a section for each row below the header row, one fewer than
    // RowCount.
    int before = f.grid.RowCount() - 1;
    for (const QString& removal : removals) {
        const QStringList ends = removal.split(u'-');
        // Grid rows become model rows by taking 1 off both ends: "2-29" is Remove(1, 28). A single
        // "5" splits into one word, which is then both first and last, so it is Remove(4, 4).
        f.cells.Remove(ends.first().toInt() - 1, ends.last().toInt() - 1);
        // The view lays its rows out again on the header's note of the count.
        QCOMPARE(counts.size(), 1);
        // The signal carries the old count and the new one. Taking it off the spy empties the
        // list, so the next removal again expects exactly one.
        QCOMPARE(counts.takeFirst(), (QVariantList{before, f.grid.RowCount() - 1}));
        before = f.grid.RowCount() - 1;
    }
    // Lets layouts and repaints put off to the event loop happen before the result is looked at.
    QCoreApplication::processEvents();

    QTEST(f.grid.Row(), "currentAfter");
    QTEST(f.grid.HighlightFirst(), "highlightFirst");
    QTEST(f.grid.HighlightLast(), "highlightLast");
    RowHeaderAsIfMadeWithItsRows(f);
}

// Insertions: "R" or "R-S", rows R to S as the new grid rows, one after the other.
void TestStringGrid::addedRowsLeaveTheGridAsIfMadeWith_data() {
    // Each insertion counts in the grid as the ones before it left it. The current row moves down
    // by the number of rows added at or above it.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("scrolledToTheEnd");
    QTest::addColumn<QStringList>("insertions");
    QTest::addColumn<int>("currentAfter");

    using S = QStringList;
    QTest::newRow("at the top") << 30 << 5 << false << S{"1"} << 6;
    QTest::newRow("several in the middle") << 30 << 5 << false << S{"10-12"} << 5;
    // Rows 2 and 3 push the current row from 5 to 7, and the new row 5 pushes it on to 8.
    QTest::newRow("above the current, twice") << 30 << 5 << false << S{"2-3", "5"} << 8;
    // A grid of 30 has rows 1 to 29 below the header, so the new row takes number 29 and the old
    // last row becomes 30.
    QTest::newRow("before the last row, as a ticket is added") << 30 << 5 << false << S{"29"} << 5;
    QTest::newRow("after the last row") << 30 << 5 << false << S{"30-31"} << 5;
    QTest::newRow("scrolled down, at the top") << 100 << 90 << true << S{"1-3"} << 93;
    // The grid has a header and no rows, and already calls row 1 current; after two rows come in,
    // the first of them is.
    QTest::newRow("into an empty grid") << 1 << 1 << false << S{"1-2"} << 1;
}

void TestStringGrid::addedRowsLeaveTheGridAsIfMadeWith() {
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(bool, scrolledToTheEnd);
    QFETCH(QStringList, insertions);
    GridFixture f(rows);
    if (scrolledToTheEnd)
        f.grid.verticalScrollBar()->setValue(f.grid.verticalScrollBar()->maximum());
    f.grid.SetRow(current);
    QSignalSpy counts(f.grid.verticalHeader(), &QHeaderView::sectionCountChanged);
    for (const QString& insertion : insertions) {
        const QStringList ends = insertion.split(u'-');
        const int before = f.grid.RowCount() - 1;
        // The second argument is a count, not an end: "10-12" is Insert(9, 3).
        f.cells.Insert(ends.first().toInt() - 1, ends.last().toInt() - ends.first().toInt() + 1);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.takeFirst(), (QVariantList{before, f.grid.RowCount() - 1}));
    }
    QCoreApplication::processEvents();

    QTEST(f.grid.Row(), "currentAfter");
    // An insertion must not stretch the highlight: it remains the current row alone.
    QCOMPARE(f.grid.HighlightFirst(), f.grid.Row());
    QCOMPARE(f.grid.HighlightLast(), f.grid.Row());
    RowHeaderAsIfMadeWithItsRows(f);
}

// The row header is the one a grid made with the rows the fixture's grid has now, at the same
// place; Ctrl+End reaches the last row and shows it whole.
void TestStringGrid::RowHeaderAsIfMadeWithItsRows(GridFixture& f) {
    // Starts with no rows and receives them in one reset, so its header has never known an
    // insertion or a removal. Both grids have the fixture's usual size, without which the scroll
    // ranges and pictures could not be equal.
    GridFixture made(1);
    made.cells.Replace(f.cells.rows);
    QCoreApplication::processEvents();
    QScrollBar* upDown = f.grid.verticalScrollBar();
    QHeaderView* header = f.grid.verticalHeader();
    QHeaderView* madeHeader = made.grid.verticalHeader();
    QCOMPARE(f.grid.RowCount(), made.grid.RowCount());
    QCOMPARE(header->count(), f.grid.RowCount() - 1);
    // Holds only if each section has the ordinary height, with none hidden and none left over from
    // removed rows.
    QCOMPARE(header->length(), header->count() * StringGrid::RowHeight);
    QCOMPARE(upDown->maximum(), made.grid.verticalScrollBar()->maximum());
    QVERIFY(upDown->value() <= upDown->maximum());
    // Brings the new grid to the same scroll position, as positions in the viewport and the
    // pictures depend on it.
    made.grid.verticalScrollBar()->setValue(upDown->value());
    QCOMPARE(header->offset(), madeHeader->offset());
    for (int row = 1; row < f.grid.RowCount(); ++row) {
        QCOMPARE(header->sectionViewportPosition(row - 1),
                 madeHeader->sectionViewportPosition(row - 1));
        QCOMPARE(f.grid.Cells(0, row), made.grid.Cells(0, row));
    }
    // The pictures also catch texts drawn in the wrong row, which equal section positions alone
    // would not show.
    QCOMPARE(header->grab().toImage(), madeHeader->grab().toImage());
    // Without rows Ctrl+End has nowhere to go, and the checks below would look for a model row
    // that does not exist.
    if (f.grid.RowCount() == 1)
        return;
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.grid.Row(), f.grid.RowCount() - 1);
    // rowViewportPosition takes the model row and gives its top edge, which is negative when the
    // row is partly scrolled out above.
    const int y = f.grid.rowViewportPosition(f.grid.Row() - 1);
    QVERIFY(y >= 0 && y + StringGrid::RowHeight <= f.grid.viewport()->height());
}

// Paint events of a widget, counted.
class PaintCount : public QObject {
public:
    // Counts from the moment it is made, so a test runs the waiting events first; otherwise paints
    // from showing the window would be counted too.
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    // Returning false passes the event on, so the widget still paints itself.
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};

// Column 0 is drawn from the model's texts: a changed text shows at once.
void TestStringGrid::rowHeaderShowsColumnZeroAsItChanges() {
    GridFixture f(6);
    QHeaderView* header = f.grid.verticalHeader();
    const QImage shown = header->grab().toImage();
    QCoreApplication::processEvents();
    PaintCount paints(*header->viewport());
    // Model row 2 is grid row 3, whose text was "r3c0"; the same text is put back below to get the
    // first picture again.
    f.cells.SetText(2, 0, QStringLiteral("changed"));
    QCoreApplication::processEvents();
    QVERIFY(paints.count > 0);
    QVERIFY(header->grab().toImage() != shown);
    f.cells.SetText(2, 0, QStringLiteral("r3c0"));
    // grab() paints at once, so the event loop need not run before this picture is taken.
    QCOMPARE(header->grab().toImage(), shown);
}

// A grid given another model shows its rows and no longer follows the one before; the views
// take the new model without a complaint.
void TestStringGrid::rowHeaderFollowsTheModelGiven() {
    // Turns a matching Qt warning into a failure, so a header and a view that disagree about their
    // model are noticed even when the result looks right. It is set before the fixture to cover
    // the first setModel as well.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QAbstractItemView|QHeaderView")));
    GridFixture f(8);
    TextRows other;
    other.rows = Numbered(5);
    f.grid.setModel(&other);
    // The old model loses two rows and the new one only one. Of the new model's four rows three
    // must remain, beginning with r2c0; a grid that still listened to the old model would lose
    // count.
    f.cells.Remove(0, 1);
    other.Remove(0, 0);
    QCoreApplication::processEvents();
    QCOMPARE(f.grid.verticalHeader()->count(), 3);
    QCOMPARE(f.grid.Cells(0, 1), QStringLiteral("r2c0"));
    GridFixture made(1);
    made.cells.Replace(other.rows);
    QCoreApplication::processEvents();
    QCOMPARE(f.grid.verticalHeader()->grab().toImage(),
             made.grid.verticalHeader()->grab().toImage());
}

// Grid row 5 made a row of its own, then grid row 2 removed (the row is grid row 4 after it) or
// a row added before grid row 2 (it is grid row 6).
void TestStringGrid::rowOfItsOwnStaysItselfThroughRemovals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("added");
    // Three kinds, each with a row removed and with a row added, make six cases.
    for (const char* kind : {"hidden", "taller", "moved"}) {
        // The string_view compares the letters; == on two plain char pointers would compare
        // addresses.
        const QString name = kind == std::string_view("moved") ? QStringLiteral("moved to the top")
                                                               : QString::fromLatin1(kind);
        QTest::newRow(qPrintable(name)) << QString::fromLatin1(kind) << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", a row added above")))
            << QString::fromLatin1(kind) << true;
    }
}

void TestStringGrid::rowOfItsOwnStaysItselfThroughRemovals() {
    QFETCH(QString, kind);
    QFETCH(bool, added);
    GridFixture f(12);
    QHeaderView* header = f.grid.verticalHeader();
    // Tells whether a model row has the mark of the case: hidden, 40 pixels high, or shown first.
    // It is asked of each row afterwards, so a mark that stays at the old number or spreads to a
    // neighbour is found.
    const auto ownRow = [&](int modelRow) {
        if (kind == u"hidden")
            return f.grid.isRowHidden(modelRow);
        if (kind == u"taller")
            return f.grid.rowHeight(modelRow) == 40;
        return header->visualIndex(modelRow) == 0;
    };
    if (kind == u"hidden")
        f.grid.setRowHidden(4, true);
    else if (kind == u"taller")
        header->resizeSection(4, 40);
    else
        header->moveSection(header->visualIndex(4), 0);
    QVERIFY(ownRow(4));
    if (added)
        f.cells.Insert(1, 1);
    else
        f.cells.Remove(1, 1);
    // Twelve grid rows are eleven model rows, so 12 after the insertion and 10 after the removal.
    // The marked model row 4 moves to 5 or to 3, and its text r5c0 goes with it.
    const int rows = added ? 12 : 10;
    const int own = added ? 5 : 3;
    QCOMPARE(header->count(), rows);
    QCOMPARE(f.grid.Cells(0, own + 1), QStringLiteral("r5c0"));
    for (int modelRow = 0; modelRow < header->count(); ++modelRow)
        QCOMPARE(ownRow(modelRow), modelRow == own);
    const int ownHeight = kind == u"hidden" ? 0 : kind == u"taller" ? 40 : StringGrid::RowHeight;
    // Ordinary rows plus the marked one: after a removal in the "taller" case that is nine times
    // RowHeight and 40. A hidden row adds nothing.
    QCOMPARE(header->length(), (rows - 1) * StringGrid::RowHeight + ownHeight);
}

// Steps: "click C R", "shift-click C R", "key NAME" (Qt key names, "Shift+Down"), "header C"
// (a click on the header row), "fixed R" (a click on column 0).
void TestStringGrid::selectionByKeysAndClicks_data() {
    // Each case starts on row 1 of a grid with rows 1 to 4. The `asked` list holds the rows the
    // grid asked about, which tells a move from a mere highlight.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<int>("highlightFirst");
    QTest::addColumn<int>("highlightLast");

    using L = QList<int>;
    QTest::newRow("click a row") << QStringList{"click 2 2"} << 2 << L{2} << 2 << 2;
    // A click on the row that is already current asks once more, hence 3 twice.
    QTest::newRow("click the current row again")
        << QStringList{"click 2 3", "click 4 3"} << 3 << L{3, 3} << 3 << 3;
    QTest::newRow("click the header row")
        << QStringList{"click 1 2", "header 3"} << 2 << L{2} << 2 << 2;
    QTest::newRow("click column 0") << QStringList{"click 1 2", "fixed 4"} << 2 << L{2} << 2 << 2;
    // A shift-click stretches the highlight to row 3 but leaves row 1 current and asks nothing,
    // unlike Shift with a key, which moves.
    QTest::newRow("shift-click highlights only")
        << QStringList{"click 1 1", "shift-click 3 3"} << 1 << L{1} << 1 << 3;
    QTest::newRow("shift-down moves and extends")
        << QStringList{"click 1 1", "key Shift+Down"} << 2 << L{1, 2} << 1 << 2;
    // The anchor stays at row 3 while the current row goes 2, 1 and back to 2, so the highlight
    // ends as rows 2 to 3.
    QTest::newRow("shift keys extend from the anchor")
        << QStringList{"click 1 3", "key Shift+Up", "key Shift+Up", "key Shift+Down"} << 2
        << L{3, 2, 1, 2} << 2 << 3;
    QTest::newRow("plain key drops the highlight")
        << QStringList{"click 1 1", "shift-click 1 4", "key Down"} << 2 << L{1, 2} << 2 << 2;
    QTest::newRow("down and up") << QStringList{"click 1 2", "key Down", "key Up", "key Up"} << 1
                                 << L{2, 3, 2, 1} << 1 << 1;
    // Left and right act as up and down: 2, 3, 4 and back to 3.
    QTest::newRow("left and right move a row")
        << QStringList{"click 3 2", "key Right", "key Right", "key Left"} << 3 << L{2, 3, 4, 3} << 3
        << 3;
    // At the edge there is no row to move to, so the grid must not ask about the one it is on.
    QTest::newRow("up on the first row asks nothing")
        << QStringList{"click 1 1", "key Up", "key Left"} << 1 << L{1} << 1 << 1;
    QTest::newRow("down on the last row asks nothing")
        << QStringList{"click 1 4", "key Down"} << 4 << L{4} << 4 << 4;
    QTest::newRow("end and home") << QStringList{"key End", "key Home"} << 1 << L{4, 1} << 1 << 1;
    QTest::newRow("control end and home")
        << QStringList{"key Ctrl+End", "key Ctrl+Home"} << 1 << L{4, 1} << 1 << 1;
    QTest::newRow("shift end") << QStringList{"click 1 2", "key Shift+End"} << 4 << L{2, 4} << 2
                               << 4;
    // Four rows fit in the view, so a page goes straight to the last row and back to the first.
    QTest::newRow("page keys") << QStringList{"key PgDown", "key PgUp"} << 1 << L{4, 1} << 1 << 1;
    QTest::newRow("other keys move nothing")
        << QStringList{"click 1 2", "key A", "key Tab", "key Alt+Down"} << 2 << L{2} << 2 << 2;
    // The context menu acts on the row it is opened on.
    QTest::newRow("right click a row")
        << QStringList{"click 1 1", "right-click 3 3"} << 3 << L{1, 3} << 3 << 3;
    // As with a left click, the current row is asked about again.
    QTest::newRow("right click the current row")
        << QStringList{"click 1 2", "right-click 2 2"} << 2 << L{2, 2} << 2 << 2;
    QTest::newRow("right click the empty last row")
        << QStringList{"click 1 2", "right-click 4 4"} << 4 << L{2, 4} << 4 << 4;
    // The current row moves to 2, yet rows 1 to 3 stay highlighted, so a command from the menu can
    // still act on the three of them.
    QTest::newRow("right click in a highlight keeps it")
        << QStringList{"click 1 1", "shift-click 1 3", "right-click 2 2"} << 2 << L{1, 2} << 1 << 3;
    QTest::newRow("right click beside a highlight drops it")
        << QStringList{"click 1 1", "shift-click 1 2", "right-click 2 4"} << 4 << L{1, 4} << 4 << 4;
    QTest::newRow("right click the header row")
        << QStringList{"click 1 2", "right-header 3"} << 2 << L{2} << 2 << 2;
    QTest::newRow("right click column 0")
        << QStringList{"click 1 2", "right-fixed 4"} << 2 << L{2} << 2 << 2;
    QTest::newRow("right click below the rows")
        << QStringList{"click 1 2", "right-below"} << 2 << L{2} << 2 << 2;
    // The event's position lies over row 4, but a menu opened by key belongs to the current row: 2
    // stays current and nothing is asked.
    QTest::newRow("menu key") << QStringList{"click 1 2", "menu-key"} << 2 << L{2} << 2 << 2;
}

void TestStringGrid::selectionByKeysAndClicks() {
    QFETCH(QStringList, steps);
    GridFixture f(5); // header, rows 1 to 3, an empty row 4 in the windows' use
    // Placed by code, which asks nothing, so the recorded list begins with the first step.
    f.grid.SetRow(1);
    f.grid.setFocus();
    for (const QString& step : steps) {
        const QStringList words = step.split(u' ');
        if (words[0] == u"right-click") {
            RightClick(f.grid.viewport(), f.CellCenter(words[1].toInt(), words[2].toInt()));
        } else if (words[0] == u"right-header") {
            QHeaderView* header = f.grid.horizontalHeader();
            // Twenty pixels into the section keeps clear of its border, where a press would take
            // hold of the column's width.
            RightClick(header->viewport(),
                       {header->sectionViewportPosition(words[1].toInt()) + 20, 10});
        } else if (words[0] == u"right-fixed") {
            QHeaderView* header = f.grid.verticalHeader();
            RightClick(header->viewport(),
                       {20, header->sectionViewportPosition(words[1].toInt() - 1) + 10});
        } else if (words[0] == u"right-below") {
            // Five pixels above the viewport's bottom edge, well below the last of the four rows.
            RightClick(f.grid.viewport(),
                       {f.CellCenter(2, 4).x(), f.grid.viewport()->height() - 5});
        } else if (words[0] == u"menu-key") {
            // As the toolkit sends it for the menu key, which names no place.
            QObject answering;
            bool opened = false;
            // The menu runs an event loop of its own inside sendEvent, and this timer fires in
            // that loop. It must be set beforehand, and it must close the menu, or sendEvent would
            // not return. With `answering` as its context, the timer dies with that object if it
            // has not fired.
            QTimer::singleShot(0, &answering, [&opened] {
                QWidget* menu = QApplication::activePopupWidget();
                opened = menu != nullptr;
                if (menu)
                    menu->close();
            });
            const QPoint inside = f.CellCenter(2, 4);
            QContextMenuEvent event(QContextMenuEvent::Keyboard, inside,
                                    f.grid.viewport()->mapToGlobal(inside));
            QApplication::sendEvent(f.grid.viewport(), &event);
            QVERIFY(opened);
        } else if (words[0] == u"click" || words[0] == u"shift-click") {
            const auto modifiers =
                words[0] == u"click" ? Qt::KeyboardModifiers{} : Qt::ShiftModifier;
            QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, modifiers,
                              f.CellCenter(words[1].toInt(), words[2].toInt()));
        } else if (words[0] == u"header") {
            QHeaderView* header = f.grid.horizontalHeader();
            const int section = words[1].toInt();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              {header->sectionViewportPosition(section) + 20, 10});
        } else if (words[0] == u"fixed") {
            QHeaderView* header = f.grid.verticalHeader();
            const int section = words[1].toInt() - 1;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              {20, header->sectionViewportPosition(section) + 10});
        } else {
            const QKeySequence key = QKeySequence::fromString(words[1]);
            // A step that does not come out as one single key fails with its own text in the
            // message.
            QVERIFY2(key.count() == 1, qPrintable(step));
            QTest::keyClick(&f.grid, key[0].key(), key[0].keyboardModifiers());
        }
    }
    QTEST(f.grid.Row(), "current");
    QTEST(f.asked, "asked");
    QTEST(f.grid.HighlightFirst(), "highlightFirst");
    QTEST(f.grid.HighlightLast(), "highlightLast");
    // The view's own selection shows the same rows.
    QFETCH(int, highlightFirst);
    QFETCH(int, highlightLast);
    // selectedRows lists only rows selected in full, so a highlight that covered part of a row
    // would make the count too small: rows 1 to 3 must give 3.
    const QModelIndexList selectedRows = f.grid.selectionModel()->selectedRows();
    QCOMPARE(selectedRows.size(), highlightLast - highlightFirst + 1);
    QCOMPARE(f.grid.currentIndex().row() + 1, f.grid.Row());
}

void TestStringGrid::refusedMoveKeepsTheCurrentRow() {
    GridFixture f(5);
    f.grid.SetRow(2);
    f.refuse = true;
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.CellCenter(3, 3));
    QTest::keyClick(&f.grid, Qt::Key_Down);
    // Both questions are about row 3. The click there was refused, so the current row was still 2
    // when Down asked for the row after it.
    QCOMPARE(f.asked, (QList<int>{3, 3}));
    QCOMPARE(f.askedCols.first(), 3);
    QCOMPARE(f.grid.Row(), 2);
}

// The grid asks only at the press, on row 2. The moves with the button held stretch the highlight
// to row 5, and the release does not move the current row there.
void TestStringGrid::dragHighlightsWithoutMovingTheCurrentRow() {
    GridFixture f(8);
    QTest::mousePress(f.grid.viewport(), Qt::LeftButton, {}, f.CellCenter(2, 2));
    QTest::mouseMove(f.grid.viewport(), f.CellCenter(2, 4));
    QTest::mouseMove(f.grid.viewport(), f.CellCenter(3, 5));
    QTest::mouseRelease(f.grid.viewport(), Qt::LeftButton, {}, f.CellCenter(3, 5));
    QCOMPARE(f.asked, QList<int>{2});
    QCOMPARE(f.grid.Row(), 2);
    QCOMPARE(f.grid.HighlightFirst(), 2);
    QCOMPARE(f.grid.HighlightLast(), 5);
}

void TestStringGrid::controlPageKeysGoToTheFullyVisibleRows() {
    GridFixture f(100, {700, 24 * 10 + 12}); // room for about nine rows below the header
    // SetRow(50) scrolls down just far enough to show row 50 at the bottom; row 46 is then in view
    // already, so the second call does not scroll.
    f.grid.SetRow(50);
    f.grid.SetRow(46); // row 50 stays the last one in view
    f.grid.setFocus();
    const int viewHeight = f.grid.viewport()->height();
    QTest::keyClick(&f.grid, Qt::Key_PageDown, Qt::ControlModifier);
    const int last = f.grid.Row();
    QCOMPARE(last, 50);
    const int lastY = f.grid.rowViewportPosition(last - 1);
    QVERIFY(lastY + 24 <= viewHeight);
    // Model row `last` is the grid row after the one reached. It must be cut by the bottom edge,
    // which proves that no later row was wholly visible.
    QVERIFY(f.grid.rowViewportPosition(last) + 24 > viewHeight);
    QTest::keyClick(&f.grid, Qt::Key_PageUp, Qt::ControlModifier);
    const int first = f.grid.Row();
    QVERIFY(f.grid.rowViewportPosition(first - 1) >= 0);
    // The row before the first one must be partly or wholly above the view, unless there is none
    // because the first is row 1.
    QVERIFY(first == 1 || f.grid.rowViewportPosition(first - 2) < 0);
    QVERIFY(first < last);
    QCOMPARE(f.asked, (QList<int>{last, first}));
}

// With row 1 at the top, Ctrl+PageDown stops at the last whole row, whose number is then also the
// number of rows in a page. A plain PageDown from row 1 must go that many rows further, to 1 +
// page.
void TestStringGrid::pageDownMovesByAPage() {
    GridFixture f(100, {700, 24 * 10 + 12});
    f.grid.SetRow(1);
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_PageDown, Qt::ControlModifier);
    const int page = f.grid.Row();
    f.grid.SetRow(1);
    QTest::keyClick(&f.grid, Qt::Key_PageDown);
    QCOMPARE(f.grid.Row(), 1 + page);
    QTest::keyClick(&f.grid, Qt::Key_PageUp);
    QCOMPARE(f.grid.Row(), 1);
}

void TestStringGrid::setRowScrollsItIntoView() {
    GridFixture f(1000);
    f.grid.SetRow(999);
    QCOMPARE(f.grid.Row(), 999);
    const int y = f.grid.rowViewportPosition(998);
    QVERIFY(y >= 0 && y + 24 <= f.grid.viewport()->height());
    // A move made by the program does not ask for leave; only moves by the user do.
    QVERIFY(f.asked.isEmpty());
    QCOMPARE(f.grid.currentIndex().row(), 998);
}

void TestStringGrid::draggedWidthSurvivesARebuild() {
    GridFixture f(5);
    QHeaderView* header = f.grid.horizontalHeader();
    // The last pixel of column 2, close enough to its edge for the header to take the press as the
    // start of a resize.
    const int border = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, {border, 10});
    QTest::mouseMove(header->viewport(), {border + 60, 10});
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, {border + 60, 10});
    QCOMPARE(f.grid.ColWidth(2), 160);
    // Two resets, the first leaving no rows at all: the dragged width of 100 + 60 = 160 must
    // outlast both.
    f.cells.Replace({});
    f.cells.Replace(Numbered(40));
    QCOMPARE(header->sectionSize(2), 160);
    QCOMPARE(header->sectionSize(1), 100);
    QCOMPARE(f.grid.ColWidth(2), 160);
    QCOMPARE(f.grid.verticalHeader()->width(), 50);
}

void TestStringGrid::fixedColumnStaysWhenScrollingSideways() {
    // The 550 pixels of columns do not fit in a window of 300, so there is something to scroll.
    GridFixture f(5, {300, 200});
    QScrollBar* sideways = f.grid.horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    const QPoint fixedAt = f.grid.verticalHeader()->pos();
    const int cellX = f.grid.columnViewportPosition(1);
    sideways->setValue(sideways->maximum());
    QCOMPARE(f.grid.verticalHeader()->pos(), fixedAt);
    QVERIFY(f.grid.columnViewportPosition(1) < cellX);
    // A key move keeps the columns where the user scrolled them.
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(sideways->value(), sideways->maximum());
}

// In block mode the highlight is made of cells, the current cell moves to the corner that was
// shift-clicked, and the owner is not asked.
void TestStringGrid::blockModeSelectsARectangle() {
    GridFixture f(6);
    f.grid.SetSelection(StringGrid::SelectionKind::Block);
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.CellCenter(2, 2));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.CellCenter(4, 3));
    const QModelIndexList cells = f.grid.selectionModel()->selectedIndexes();
    // Columns 2 to 4 in rows 2 and 3: three times two cells.
    QCOMPARE(cells.size(), 6);
    QVERIFY(f.grid.selectionModel()->selectedRows().isEmpty());
    QVERIFY(f.asked.isEmpty());
    QHeaderView* header = f.grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      {header->sectionViewportPosition(2) + 20, 10});
    // A click on the header row must not select the column under it; the six cells remain.
    QCOMPARE(f.grid.selectionModel()->selectedIndexes().size(), 6);
    QCOMPARE(f.grid.Row(), 3);
    QCOMPARE(f.grid.Col(), 4);
}

void TestStringGrid::hugeCellIsReadWhole() {
    GridFixture f(4);
    // Ten million characters, far more than a cell can show, to cover both drawing and reading.
    const QString huge(10'000'000, u'ж');
    QList<QStringList> rows = f.cells.rows;
    rows[0][2] = huge;
    rows[1][0] = huge;
    f.cells.Replace(rows);
    // What is drawn is what fits, in the scrolling cells and in column 0 alike.
    f.grid.viewport()->repaint();
    // repaint() draws at once, so the drawing of the huge text happens inside this test.
    f.grid.verticalHeader()->viewport()->repaint();
    QVERIFY(f.cells.reads > 0);
    QCOMPARE(f.grid.Cells(2, 1), huge);
    QCOMPARE(f.grid.Cells(0, 2), huge);
}

void TestStringGrid::fixedCellsLookAlikeUnderEveryStyle_data() {
    QTest::addColumn<QString>("style");
    // The Windows styles (on Windows) drew white fixed cells with no lines down column 0.
    for (const QString& key : QStyleFactory::keys())
        QTest::newRow(qPrintable(key)) << key;
}

// The header row and column 0 have the button face and lines between the cells, as Fusion draws
// them, whatever the application's style.
void TestStringGrid::fixedCellsLookAlikeUnderEveryStyle() {
    QFETCH(QString, style);
    // setStyle does not take ownership. Both styles are declared before the fixture, so they are
    // destroyed after the headers that use them.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    std::unique_ptr<QStyle> other(QStyleFactory::create(style));
    QVERIFY(fusion && other);
    GridFixture f(3);
    for (QHeaderView* header : {f.grid.verticalHeader(), f.grid.horizontalHeader()}) {
        // The Windows 11 style grabs with an alpha channel: the pixels are compared.
        const auto grabbed = [header] {
            return header->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        header->setStyle(fusion.get());
        const QImage drawn = grabbed();
        header->setStyle(other.get());
        QCOMPARE(grabbed(), drawn);
        const QColor face = header->palette().color(QPalette::Button);
        // Five pixels from the right edge of a cell: column 0 is 50 wide, and the first column
        // shown in the header row, column 1, is 100 wide.
        const QPoint inside = header == f.grid.verticalHeader() ? QPoint(45, 12) : QPoint(95, 12);
        // The picture is in device pixels, so the point is scaled to match. White is accepted only
        // where the palette's button colour is white itself.
        QVERIFY(drawn.pixelColor(inside * drawn.devicePixelRatio()) != Qt::white ||
                face == Qt::white);
    }
}

void TestStringGrid::areaBeyondTheCellsHasTheCellsBackground_data() {
    QTest::addColumn<Qt::Orientation>("header");
    QTest::newRow("below the last row, column 0") << Qt::Vertical;
    QTest::newRow("right of the last column, header row") << Qt::Horizontal;
}

void TestStringGrid::areaBeyondTheCellsHasTheCellsBackground() {
    QFETCH(Qt::Orientation, header);
    GridFixture f(3, {900, 300}); // six columns of 550 px, two rows of 24 px
    QHeaderView* fixed =
        header == Qt::Vertical ? f.grid.verticalHeader() : f.grid.horizontalHeader();
    const QImage image = fixed->viewport()->grab().toImage();
    // Ten pixels from the far end of the header, past its last section.
    const QPoint beyond =
        header == Qt::Vertical ? QPoint(20, image.height() - 10) : QPoint(image.width() - 10, 10);
    const QColor background =
        f.grid.viewport()->palette().color(f.grid.viewport()->backgroundRole());
    QCOMPARE(image.pixelColor(beyond * image.devicePixelRatio()), background);
    const QPoint cell = header == Qt::Vertical ? QPoint(20, 10) : QPoint(20, 10);
    // A point inside a fixed cell must differ, or a header painted wholly in the background colour
    // would pass as well.
    QVERIFY(image.pixelColor(cell * image.devicePixelRatio()) != background);
}

void TestStringGrid::cutTextEndsInAnEllipsis_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    QTest::newRow("1000000 in column 0") << 50 << "1000000" << true;
    QTest::newRow("77 in column 0") << 50 << "77" << false;
    QTest::newRow("a long name") << 100 << "Малайзия Эйрлайнз ( MAS )" << true;
    QTest::newRow("ten million characters") << 100 << QString(10'000'000, u'ж') << true;
    QTest::newRow("empty") << 100 << QString() << false;
}

void TestStringGrid::cutTextEndsInAnEllipsis() {
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(bool, cut);
    // The font of a grid without a parent, so the widths are measured with the font a grid gets by
    // itself.
    const QFontMetrics metrics(StringGrid().font());
    const QRect cell(0, 0, width, StringGrid::RowHeight);
    const QString shown = CellText::Shown(metrics, cell, text);
    QCOMPARE(CellText::IsCut(metrics, cell, text), cut);
    // The limit is the text area, not the cell, and the ellipsis has to fit inside it too.
    QVERIFY(metrics.horizontalAdvance(shown) <= CellText::TextArea(cell).width());
    if (cut) {
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // Without its last character, the ellipsis, the shown text must be an unchanged beginning
        // of the whole one.
        QVERIFY(text.startsWith(shown.chopped(1)));
    } else {
        QCOMPARE(shown, text);
    }
}

void TestStringGrid::cutCellShowsItsWholeTextAsATip_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tip");
    QTest::newRow("a number wider than column 0") << 0 << "1000000" << true;
    QTest::newRow("a number that fits column 0") << 0 << "77" << false;
    QTest::newRow("a long name") << 2 << "Малайзия Эйрлайнз ( MAS )" << true;
    QTest::newRow("a short name") << 2 << "Сочи" << false;
    // The tags are part of the name and have to be read as such in the tip, not turned into bold
    // type.
    QTest::newRow("a name that looks like markup") << 3 << "<b>Малайзия Эйрлайнз</b>" << true;
}

void TestStringGrid::cutCellShowsItsWholeTextAsATip() {
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(bool, tip);
    GridFixture f(3);
    f.cells.rows[1][col] = text;
    // Replace takes its list by value, so handing the model its own rows works on a copy. The call
    // serves to announce the direct change above.
    f.cells.Replace(f.cells.rows);
    QToolTip::hideText();
    // A tip from the case before may take a moment to go, and would otherwise be taken for this
    // one's.
    QTRY_VERIFY(!QToolTip::isVisible());

    // Column 0 is drawn by the vertical header.
    QWidget* area = col == 0 ? f.grid.verticalHeader()->viewport() : f.grid.viewport();
    const QPoint where = col == 0
                             ? QPoint(25, f.grid.verticalHeader()->sectionViewportPosition(1) + 5)
                             : f.CellCenter(col, 2);
    // Sent straight to the widget that draws the cell, so the test need not wait for the mouse to
    // rest there.
    QHelpEvent help(QEvent::ToolTip, where, area->mapToGlobal(where));
    QApplication::sendEvent(area, &help);
    if (tip) {
        QTRY_VERIFY(QToolTip::isVisible());
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        // A tip that Qt would show as rich text is compared by what the reader sees. If the name
        // with tags were passed on unescaped, the tags would vanish here and the texts would
        // differ.
        QCOMPARE(Qt::mightBeRichText(QToolTip::text()) ? shown.toPlainText() : QToolTip::text(),
                 text);
    } else {
        // A tip might come late, so its absence counts only after a short wait.
        QTest::qWait(50);
        QVERIFY(!QToolTip::isVisible());
    }
    QToolTip::hideText();
}

void TestStringGrid::copyPutsTheHighlightedRowsOnTheClipboard_data() {
    QTest::addColumn<bool>("block");
    QTest::newRow("rows") << false;
    QTest::newRow("block") << true;
}

void TestStringGrid::copyPutsTheHighlightedRowsOnTheClipboard() {
    QFETCH(bool, block);
    GridFixture f(5);
    // The last row is empty, as in a ticket table.
    f.cells.rows[3] = QStringList(6, QString());
    f.cells.Replace(f.cells.rows);
    if (block)
        f.grid.SetSelection(StringGrid::SelectionKind::Block);
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.CellCenter(2, 2));
    // The highlight covers rows 2 to 4. In block mode it covers only columns 2 and 3, yet the
    // expected text is the same in both cases: whole rows, from column 0 on.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.CellCenter(3, 4));
    // Emptied first, so that text left by an earlier test cannot pass for this one's copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(&f.grid, Qt::Key_C, Qt::ControlModifier);

    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    // Tabs part the cells and each row ends in a line break, the last one too. The highlighted
    // empty row 4 adds no line.
    QCOMPARE(copied->text(), QStringLiteral("r2c0\tr2c1\tr2c2\tr2c3\tr2c4\tr2c5\n"
                                            "r3c0\tr3c1\tr3c2\tr3c3\tr3c4\tr3c5\n"));
    QVERIFY(copied->html().contains(QStringLiteral("<tr><td>r3c0</td><td>r3c1</td>")));
    // The HTML leaves out the empty row as well.
    QCOMPARE(copied->html().count(QStringLiteral("<tr>")), 2);
}

void TestStringGrid::contextMenuOffersCopyAndTheOwnersCommands() {
    GridFixture f(4);
    QAction command(QStringLiteral("Удалить билет"));
    f.grid.ContextActions = {&command};
    // Makes row 3 current first, so that finding row 2 current later shows that opening the menu
    // moved it.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.CellCenter(1, 3));
    QApplication::clipboard()->clear();

    QStringList items;
    QFont menuFont;
    // Fires inside the menu's own event loop, while sendEvent below is still waiting. It notes the
    // items, triggers the first one, which copies, and closes the menu so that the test can go on.
    // If no menu opened, the list stays empty and the comparison of the items fails.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        menuFont = menu->font();
        menu->actions().front()->trigger();
        menu->close();
    });
    const QPoint where = f.CellCenter(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, f.grid.viewport()->mapToGlobal(where));
    QApplication::sendEvent(f.grid.viewport(), &event);

    QCOMPARE(items, (QStringList{QStringLiteral("Копировать"), QStringLiteral("-"),
                                 QStringLiteral("Удалить билет")}));
    QCOMPARE(menuFont, f.grid.font());
    // The menu acts on the row it was opened on.
    QCOMPARE(f.grid.Row(), 2);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("r2c0\tr2c1\tr2c2\tr2c3\tr2c4\tr2c5\n"));
}

void TestStringGrid::rebuildPaintsTheHeaderRowOnlyWhenItChanges_data() {
    // `painted` says whether the header row must be painted again by the rebuild. Only a change of
    // its texts or of its width calls for that, not a change in the number of rows as such.
    QTest::addColumn<QString>("headers");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("painted");
    QTest::newRow("other rows") << QStringLiteral("H") << 7 << false;
    QTest::newRow("as many rows") << QStringLiteral("H") << 4 << false;
    QTest::newRow("fewer rows") << QStringLiteral("H") << 3 << false;
    // A scroll bar comes, and the header row is narrower.
    QTest::newRow("rows past the bottom") << QStringLiteral("H") << 40 << true;
    QTest::newRow("no rows") << QStringLiteral("H") << 1 << false;
    QTest::newRow("other header texts") << QStringLiteral("K") << 7 << true;
}

// A rebuild that keeps the columns and their texts (a new Find's results) leaves the header row
// as it was painted, with the widths given; the grid then looks as one made with the new rows.
void TestStringGrid::rebuildPaintsTheHeaderRowOnlyWhenItChanges() {
    QFETCH(QString, headers);
    QFETCH(int, rows);
    QFETCH(bool, painted);
    GridFixture f(4);
    // Not the fixture's 100, so a width that fell back to its first value would show.
    f.grid.SetColWidth(2, 140);
    QCoreApplication::processEvents();
    PaintCount top(*f.grid.horizontalHeader()->viewport());
    // Nothing is announced here; the reset in Replace is what makes the grid read the header texts
    // again.
    f.cells.headerPrefix = headers;
    f.cells.Replace(Numbered(rows));
    QCoreApplication::processEvents();
    QCOMPARE(top.count > 0, painted);
    QCOMPARE(f.grid.ColWidth(2), 140);
    QCOMPARE(f.grid.horizontalHeader()->sectionSize(2), 140);
    QCOMPARE(f.grid.Cells(3, 0), headers + QStringLiteral("3"));

    // Made with the final number of rows from the start, as the measure for the rebuilt grid.
    GridFixture fresh(rows);
    fresh.cells.headerPrefix = headers;
    fresh.grid.SetColWidth(2, 140);
    QCoreApplication::processEvents();
    QCOMPARE(Rendered(f.grid), Rendered(fresh.grid));
}

void TestStringGrid::gridLinesAsTheViewDrawsThem_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("scrolled");
    // Device pixels to the window's pixel, as a scaled window paints.
    QTest::addColumn<qreal>("scale");
    for (const QString& style : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        // Returns the row by reference so that each line can go on to stream its columns into it.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(style + name));
        };
        row(" filled") << style << 40 << QSize(500, 300) << QPoint() << 1.0;
        row(" scrolled") << style << 40 << QSize(500, 300) << QPoint(37, 11) << 1.0;
        row(" beyond the last row and column") << style << 4 << QSize(900, 300) << QPoint() << 1.0;
        // Far beyond the range: the scroll bar brings 9999 back to its maximum, which is the last
        // column.
        row(" scrolled to the last column")
            << style << 40 << QSize(300, 200) << QPoint(9999, 2) << 1.0;
        row(" scrolled, scale 1.5") << style << 40 << QSize(500, 300) << QPoint(37, 11) << 1.5;
        row(" beyond the cells, scale 2") << style << 4 << QSize(900, 300) << QPoint() << 2.0;
    }
}

// The grid draws its lines itself, to the pixel as the view would, over the whole grid and over
// the parts a repaint of a few cells, or of the area beyond them, covers, at the scales of
// scaled screens too.
void TestStringGrid::gridLinesAsTheViewDrawsThem() {
    QFETCH(QString, style);
    QFETCH(int, rows);
    QFETCH(QSize, size);
    QFETCH(QPoint, scrolled);
    QFETCH(qreal, scale);
    std::unique_ptr<QStyle> shown(QStyleFactory::create(style));
    QVERIFY(shown);
    GridFixture f(rows, size);
    f.grid.setStyle(shown.get());
    f.grid.horizontalScrollBar()->setValue(scrolled.x());
    f.grid.verticalScrollBar()->setValue(scrolled.y());
    QCoreApplication::processEvents();
    QWidget& cells = *f.grid.viewport();
    const QRect all = cells.rect();
    // The whole viewport, three separate pieces with one at the very corner, the bottom right
    // corner, and a single pixel. Small pieces show whether lines are drawn right when only a part
    // is painted.
    const QList<QRegion> regions{
        all,
        QRegion(QRect(10, 30, 150, 50)) + QRect(200, 100, 80, 24) + QRect(0, 0, 3, 3),
        QRect(all.width() - 40, all.height() - 40, 40, 40),
        QRect(all.center(), QSize(1, 1)),
    };
    const auto drawn = [&](const QRegion& region) {
        // The picture grows with the scale: a viewport 500 wide becomes 750 at 1.5, and
        // setDevicePixelRatio makes the painter use the window's pixels on it.
        QImage image((QSizeF(cells.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        // A colour the grid is not expected to paint, so pixels left out by one drawing and
        // covered by the other show as a difference.
        image.fill(Qt::magenta);
        cells.render(&image, {}, region);
        return image;
    };
    QList<QImage> own;
    for (const QRegion& region : regions)
        own << drawn(region);
    // The view's own lines must be off here, or the pictures just taken would not show the lines
    // the grid draws itself. They are taken before the next line turns the view's lines on, and
    // the order matters for that reason.
    QCOMPARE(f.grid.gridStyle(), Qt::NoPen);
    f.grid.setGridStyle(Qt::SolidLine);
    for (qsizetype i = 0; i < regions.size(); ++i)
        QCOMPARE(own[i], drawn(regions[i]));
}

// Makes the QApplication that widgets need and runs the slots. The .moc file after it is needed
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
