#include "platform/StringGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A grid of six columns as the windows use it, shown, with `rows` rows of text.
class GridFixture {
public:
    explicit GridFixture(int rows, QSize size = {700, 300}) {
        grid.SetColCount(6);
        grid.SetColWidth(0, 50);
        for (int col = 1; col < 6; ++col)
            grid.SetColWidth(col, 100);
        grid.BeginUpdate();
        grid.SetRowCount(rows);
        for (int col = 0; col < 6; ++col)
            grid.SetCells(col, 0, QStringLiteral("H%1").arg(col));
        for (int row = 1; row < rows; ++row)
            for (int col = 0; col < 6; ++col)
                grid.SetCells(col, row, QStringLiteral("r%1c%2").arg(row).arg(col));
        grid.EndUpdate();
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

    QPoint CellCenter(int col, int row) const {
        return grid.visualRect(grid.model()->index(row - 1, col - 1)).center();
    }
    QString Shown(int col, int row) const {
        return grid.model()->index(row - 1, col - 1).data().toString();
    }

    StringGrid grid;
    QList<int> asked;
    QList<int> askedCols;
    bool refuse = false;
};

// Texts of column 2 only, made on demand; notes what it is asked and whether it was read after
// its data went away.
class ColumnCells : public GridCells {
public:
    explicit ColumnCells(QStringList texts)
        : texts(std::move(texts)) {}

    QStringView Text(int col, int row, std::u16string& buffer, std::size_t limit) const override {
        ++reads;
        readAfterGone = readAfterGone || gone;
        largestLimit = std::max(largestLimit, limit);
        if (col != 2 || row < 1 || row > texts.size())
            return {};
        buffer = texts[row - 1]
                     .left(static_cast<qsizetype>(std::min<std::size_t>(limit, 1 << 30)))
                     .toStdU16String();
        return buffer;
    }
    std::shared_ptr<const GridCells> Snapshot(const std::vector<int>& rows) const override {
        QStringList copies;
        for (int row : rows)
            copies << (row >= 1 && row <= texts.size() ? texts[row - 1] : QString());
        return std::make_shared<ColumnCells>(copies);
    }

    QStringList texts;
    bool gone = false;
    mutable int reads = 0;
    mutable bool readAfterGone = false;
    mutable std::size_t largestLimit = 0;
};

QStringList Numbered(int count) {
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << QStringLiteral("t%1").arg(i);
    return texts;
}

class StringGridTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsCutOffKeepTheirTexts();
    void headerRowAndColumnZeroAreTheHeaders();
    void overwrittenTextsStayIntact();
    void viewOfTheSameColumnCanBeStored();
    void rowCountKeepsTheHeaderAndOneRow();
    void selectionByKeysAndClicks_data();
    void selectionByKeysAndClicks();
    void refusedMoveKeepsTheCurrentRow();
    void dragHighlightsWithoutMovingTheCurrentRow();
    void controlPageKeysGoToTheFullyVisibleRows();
    void pageDownMovesByAPage();
    void setRowScrollsItIntoView();
    void draggedWidthSurvivesARebuild();
    void fixedColumnStaysWhenScrollingSideways();
    void blockModeSelectsARectangle();
    void cellSourceGivesTheRowsBelowTheHeader();
    void paintingAsksOnlyForWhatFits();
    void keptTextsReadTheSourceNoMore();
    void snapshotOfWrittenTextsStaysAsItWas();
    void areaBeyondTheCellsHasTheCellsBackground_data();
    void areaBeyondTheCellsHasTheCellsBackground();
};

void StringGridTest::rowsCutOffKeepTheirTexts() {
    GridFixture f(6);
    f.grid.SetRowCount(3);
    QCOMPARE(f.grid.model()->rowCount(), 2);
    QCOMPARE(f.grid.Cells(2, 5), QStringLiteral("r5c2"));
    f.grid.SetRowCount(6);
    QCOMPARE(f.Shown(2, 5), QStringLiteral("r5c2"));
    QCOMPARE(f.grid.verticalHeader()->model()->headerData(3, Qt::Vertical).toString(),
             QStringLiteral("r4c0"));
    // A cell written beyond the row count waits for its row.
    f.grid.SetCells(3, 9, QStringLiteral("later"));
    QCOMPARE(f.grid.model()->rowCount(), 5);
    f.grid.SetRowCount(10);
    QCOMPARE(f.Shown(3, 9), QStringLiteral("later"));
    QCOMPARE(f.Shown(3, 8), QString());
    QCOMPARE(f.grid.Cells(-1, 2), QString());
    QCOMPARE(f.grid.Cells(40, 2), QString());
}

void StringGridTest::headerRowAndColumnZeroAreTheHeaders() {
    GridFixture f(4);
    QAbstractItemModel* model = f.grid.model();
    QCOMPARE(model->columnCount(), 5);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("H1"));
    QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("H5"));
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("r3c0"));
    QSignalSpy headerChanged(model, &QAbstractItemModel::headerDataChanged);
    f.grid.SetCells(2, 0, QStringLiteral("Дата"));
    QCOMPARE(headerChanged.count(), 1);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Дата"));
    QCOMPARE(f.grid.verticalHeader()->width(), 50);
    QCOMPARE(f.grid.horizontalHeader()->height(), StringGrid::RowHeight);
    QCOMPARE(f.grid.rowHeight(0), StringGrid::RowHeight);
    QCOMPARE(f.grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

void StringGridTest::overwrittenTextsStayIntact() {
    StringGrid grid;
    grid.SetRowCount(3000);
    // Rounds of longer and shorter texts leave garbage behind that the store collects.
    const QString longText(1100000, u'ж');
    for (int round = 0; round < 6; ++round) {
        grid.BeginUpdate();
        for (int row = 0; row < 3000; ++row)
            grid.SetCells(1, row, QString(row % 7 + round * 300, QChar(u'a' + round)));
        grid.SetCells(2, round, longText);
        grid.EndUpdate();
    }
    for (int row = 0; row < 3000; ++row)
        QCOMPARE(grid.CellView(1, row), QString(row % 7 + 1500, u'f'));
    QCOMPARE(grid.Cells(2, 3), longText);
    grid.SetCells(2, 3, QStringLiteral("short"));
    QCOMPARE(grid.Cells(2, 3), QStringLiteral("short"));
    QCOMPARE(grid.Cells(2, 5), longText);
}

void StringGridTest::viewOfTheSameColumnCanBeStored() {
    StringGrid grid;
    grid.SetCells(1, 1, QStringLiteral("abc"));
    for (int row = 2; row < 2000; ++row)
        grid.SetCells(1, row, grid.CellView(1, row - 1).toString().append(grid.CellView(1, 1)));
    grid.SetCells(1, 2000, grid.CellView(1, 1999));
    QCOMPARE(grid.Cells(1, 2000).size(), 1999 * 3);
    QVERIFY(grid.Cells(1, 2000).startsWith(QStringLiteral("abcabc")));
}

void StringGridTest::rowCountKeepsTheHeaderAndOneRow() {
    GridFixture f(5);
    f.grid.SetRow(4);
    f.grid.SetRowCount(0);
    QCOMPARE(f.grid.RowCount(), 2);
    QCOMPARE(f.grid.Row(), 1);
}

// Steps: "click C R", "shift-click C R", "key NAME" (Qt key names, "Shift+Down"), "header C"
// (a click on the header row), "fixed R" (a click on column 0).
void StringGridTest::selectionByKeysAndClicks_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<int>("highlightFirst");
    QTest::addColumn<int>("highlightLast");

    using L = QList<int>;
    QTest::newRow("click a row") << QStringList{"click 2 2"} << 2 << L{2} << 2 << 2;
    QTest::newRow("click the current row again")
        << QStringList{"click 2 3", "click 4 3"} << 3 << L{3, 3} << 3 << 3;
    QTest::newRow("click the header row")
        << QStringList{"click 1 2", "header 3"} << 2 << L{2} << 2 << 2;
    QTest::newRow("click column 0") << QStringList{"click 1 2", "fixed 4"} << 2 << L{2} << 2 << 2;
    QTest::newRow("shift-click highlights only")
        << QStringList{"click 1 1", "shift-click 3 3"} << 1 << L{1} << 1 << 3;
    QTest::newRow("shift-down moves and extends")
        << QStringList{"click 1 1", "key Shift+Down"} << 2 << L{1, 2} << 1 << 2;
    QTest::newRow("shift keys extend from the anchor")
        << QStringList{"click 1 3", "key Shift+Up", "key Shift+Up", "key Shift+Down"} << 2
        << L{3, 2, 1, 2} << 2 << 3;
    QTest::newRow("plain key drops the highlight")
        << QStringList{"click 1 1", "shift-click 1 4", "key Down"} << 2 << L{1, 2} << 2 << 2;
    QTest::newRow("down and up") << QStringList{"click 1 2", "key Down", "key Up", "key Up"} << 1
                                 << L{2, 3, 2, 1} << 1 << 1;
    QTest::newRow("left and right move a row")
        << QStringList{"click 3 2", "key Right", "key Right", "key Left"} << 3 << L{2, 3, 4, 3} << 3
        << 3;
    QTest::newRow("up on the first row asks nothing")
        << QStringList{"click 1 1", "key Up", "key Left"} << 1 << L{1} << 1 << 1;
    QTest::newRow("down on the last row asks nothing")
        << QStringList{"click 1 4", "key Down"} << 4 << L{4} << 4 << 4;
    QTest::newRow("end and home") << QStringList{"key End", "key Home"} << 1 << L{4, 1} << 1 << 1;
    QTest::newRow("control end and home")
        << QStringList{"key Ctrl+End", "key Ctrl+Home"} << 1 << L{4, 1} << 1 << 1;
    QTest::newRow("shift end") << QStringList{"click 1 2", "key Shift+End"} << 4 << L{2, 4} << 2
                               << 4;
    QTest::newRow("page keys") << QStringList{"key PgDown", "key PgUp"} << 1 << L{4, 1} << 1 << 1;
    QTest::newRow("other keys move nothing")
        << QStringList{"click 1 2", "key A", "key Tab", "key Alt+Down"} << 2 << L{2} << 2 << 2;
}

void StringGridTest::selectionByKeysAndClicks() {
    QFETCH(QStringList, steps);
    GridFixture f(5); // header, rows 1 to 3, an empty row 4 in the windows' use
    f.grid.SetRow(1);
    f.grid.setFocus();
    for (const QString& step : steps) {
        const QStringList words = step.split(u' ');
        if (words[0] == u"click" || words[0] == u"shift-click") {
            const auto modifiers =
                words[0] == u"click" ? Qt::KeyboardModifiers{} : Qt::ShiftModifier;
            QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, modifiers,
                              f.CellCenter(words[1].toInt(), words[2].toInt()));
        } else if (words[0] == u"header") {
            QHeaderView* header = f.grid.horizontalHeader();
            const int section = words[1].toInt() - 1;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              {header->sectionViewportPosition(section) + 20, 10});
        } else if (words[0] == u"fixed") {
            QHeaderView* header = f.grid.verticalHeader();
            const int section = words[1].toInt() - 1;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              {20, header->sectionViewportPosition(section) + 10});
        } else {
            const QKeySequence key = QKeySequence::fromString(words[1]);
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
    const QModelIndexList selectedRows = f.grid.selectionModel()->selectedRows();
    QCOMPARE(selectedRows.size(), highlightLast - highlightFirst + 1);
    QCOMPARE(f.grid.currentIndex().row() + 1, f.grid.Row());
}

void StringGridTest::refusedMoveKeepsTheCurrentRow() {
    GridFixture f(5);
    f.grid.SetRow(2);
    f.refuse = true;
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.CellCenter(3, 3));
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(f.asked, (QList<int>{3, 3}));
    QCOMPARE(f.askedCols.first(), 3);
    QCOMPARE(f.grid.Row(), 2);
}

void StringGridTest::dragHighlightsWithoutMovingTheCurrentRow() {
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

void StringGridTest::controlPageKeysGoToTheFullyVisibleRows() {
    GridFixture f(100, {700, 24 * 10 + 12}); // room for about nine rows below the header
    f.grid.SetRow(50);
    f.grid.SetRow(46); // row 50 stays the last one in view
    f.grid.setFocus();
    const int viewHeight = f.grid.viewport()->height();
    QTest::keyClick(&f.grid, Qt::Key_PageDown, Qt::ControlModifier);
    const int last = f.grid.Row();
    QCOMPARE(last, 50);
    const int lastY = f.grid.rowViewportPosition(last - 1);
    QVERIFY(lastY + 24 <= viewHeight);
    QVERIFY(f.grid.rowViewportPosition(last) + 24 > viewHeight);
    QTest::keyClick(&f.grid, Qt::Key_PageUp, Qt::ControlModifier);
    const int first = f.grid.Row();
    QVERIFY(f.grid.rowViewportPosition(first - 1) >= 0);
    QVERIFY(first == 1 || f.grid.rowViewportPosition(first - 2) < 0);
    QVERIFY(first < last);
    QCOMPARE(f.asked, (QList<int>{last, first}));
}

void StringGridTest::pageDownMovesByAPage() {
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

void StringGridTest::setRowScrollsItIntoView() {
    GridFixture f(1000);
    f.grid.SetRow(999);
    QCOMPARE(f.grid.Row(), 999);
    const int y = f.grid.rowViewportPosition(998);
    QVERIFY(y >= 0 && y + 24 <= f.grid.viewport()->height());
    QVERIFY(f.asked.isEmpty());
    QCOMPARE(f.grid.currentIndex().row(), 998);
}

void StringGridTest::draggedWidthSurvivesARebuild() {
    GridFixture f(5);
    QHeaderView* header = f.grid.horizontalHeader();
    const int border = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, {border, 10});
    QTest::mouseMove(header->viewport(), {border + 60, 10});
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, {border + 60, 10});
    QCOMPARE(f.grid.ColWidth(2), 160);
    f.grid.BeginUpdate();
    f.grid.SetRowCount(2);
    f.grid.SetRowCount(40);
    f.grid.EndUpdate();
    QCOMPARE(header->sectionSize(1), 160);
    QCOMPARE(header->sectionSize(0), 100);
    QCOMPARE(f.grid.ColWidth(2), 160);
    QCOMPARE(f.grid.verticalHeader()->width(), 50);
}

void StringGridTest::fixedColumnStaysWhenScrollingSideways() {
    GridFixture f(5, {300, 200});
    QScrollBar* sideways = f.grid.horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    const QPoint fixedAt = f.grid.verticalHeader()->pos();
    const int cellX = f.grid.columnViewportPosition(0);
    sideways->setValue(sideways->maximum());
    QCOMPARE(f.grid.verticalHeader()->pos(), fixedAt);
    QVERIFY(f.grid.columnViewportPosition(0) < cellX);
    // A key move keeps the columns where the user scrolled them.
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(sideways->value(), sideways->maximum());
}

void StringGridTest::blockModeSelectsARectangle() {
    GridFixture f(6);
    f.grid.SetSelection(StringGrid::SelectionKind::Block);
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.CellCenter(2, 2));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.CellCenter(4, 3));
    const QModelIndexList cells = f.grid.selectionModel()->selectedIndexes();
    QCOMPARE(cells.size(), 6);
    QVERIFY(f.grid.selectionModel()->selectedRows().isEmpty());
    QVERIFY(f.asked.isEmpty());
    QHeaderView* header = f.grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      {header->sectionViewportPosition(2) + 20, 10});
    QCOMPARE(f.grid.selectionModel()->selectedIndexes().size(), 6);
    QCOMPARE(f.grid.Row(), 3);
    QCOMPARE(f.grid.Col(), 4);
}

void StringGridTest::cellSourceGivesTheRowsBelowTheHeader() {
    GridFixture f(5);
    auto cells = std::make_shared<ColumnCells>(Numbered(3));
    f.grid.SetCellSource(cells);
    QCOMPARE(f.grid.Cells(2, 0), QStringLiteral("H2"));
    QCOMPARE(f.grid.Cells(2, 1), QStringLiteral("t1"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("t3"));
    // The written texts of those rows no longer show; the source's rows end at its data.
    QCOMPARE(f.grid.Cells(3, 1), QString());
    QCOMPARE(f.grid.Cells(2, 4), QString());
    QCOMPARE(f.grid.model()->headerData(0, Qt::Vertical).toString(), QString());
    f.grid.SetCellSource(nullptr);
    QCOMPARE(f.grid.Cells(3, 1), QStringLiteral("r1c3"));
}

void StringGridTest::paintingAsksOnlyForWhatFits() {
    GridFixture f(4);
    const QString huge(10'000'000, u'ж');
    auto cells = std::make_shared<ColumnCells>(QStringList{huge, QStringLiteral("short")});
    f.grid.SetCellSource(cells);
    f.grid.viewport()->repaint();
    QVERIFY(cells->reads > 0);
    QVERIFY(cells->largestLimit < 1000);
    QVERIFY(f.grid.ShownText(2, 1, 100).size() < 1000);
    QCOMPARE(f.grid.Cells(2, 1), huge);
}

void StringGridTest::keptTextsReadTheSourceNoMore() {
    GridFixture f(100, {700, 24 * 10 + 12});
    auto cells = std::make_shared<ColumnCells>(Numbered(98));
    f.grid.SetCellSource(cells);
    f.grid.SetRow(50);
    const int top = f.grid.rowAt(0) + 1;
    f.grid.KeepShownTexts();
    cells->gone = true;
    cells->texts.clear();
    f.grid.viewport()->repaint();
    QCOMPARE(f.grid.Cells(2, top), QStringLiteral("t%1").arg(top));
    QCOMPARE(f.grid.Cells(2, 50), QStringLiteral("t50"));
    QCOMPARE(f.grid.Cells(2, 1), QString());
    const auto snapshot = f.grid.Snapshot({50, 1});
    std::u16string buffer;
    QCOMPARE(snapshot->Text(2, 1, buffer, 100), QStringLiteral("t50"));
    QCOMPARE(snapshot->Text(2, 2, buffer, 100), QString());
    QVERIFY(!cells->readAfterGone);
    // A new source ends the kept texts.
    f.grid.SetCellSource(std::make_shared<ColumnCells>(Numbered(2)));
    QCOMPARE(f.grid.Cells(2, 50), QString());
}

void StringGridTest::snapshotOfWrittenTextsStaysAsItWas() {
    GridFixture f(5);
    const auto snapshot = f.grid.Snapshot({3, 1});
    f.grid.SetCells(4, 3, QStringLiteral("changed"));
    std::u16string buffer;
    QCOMPARE(snapshot->Text(4, 1, buffer, 100), QStringLiteral("r3c4"));
    QCOMPARE(snapshot->Text(0, 2, buffer, 100), QStringLiteral("r1c0"));
    QCOMPARE(snapshot->Text(4, 3, buffer, 100), QString());
    QCOMPARE(snapshot->Snapshot({2})->Text(5, 1, buffer, 100), QStringLiteral("r1c5"));
}

void StringGridTest::areaBeyondTheCellsHasTheCellsBackground_data() {
    QTest::addColumn<Qt::Orientation>("header");
    QTest::newRow("below the last row, column 0") << Qt::Vertical;
    QTest::newRow("right of the last column, header row") << Qt::Horizontal;
}

void StringGridTest::areaBeyondTheCellsHasTheCellsBackground() {
    QFETCH(Qt::Orientation, header);
    GridFixture f(3, {900, 300}); // six columns of 550 px, two rows of 24 px
    QHeaderView* fixed =
        header == Qt::Vertical ? f.grid.verticalHeader() : f.grid.horizontalHeader();
    const QImage image = fixed->viewport()->grab().toImage();
    const QPoint beyond =
        header == Qt::Vertical ? QPoint(20, image.height() - 10) : QPoint(image.width() - 10, 10);
    const QColor background =
        f.grid.viewport()->palette().color(f.grid.viewport()->backgroundRole());
    QCOMPARE(image.pixelColor(beyond * image.devicePixelRatio()), background);
    const QPoint cell = header == Qt::Vertical ? QPoint(20, 10) : QPoint(20, 10);
    QVERIFY(image.pixelColor(cell * image.devicePixelRatio()) != background);
}

QTEST_MAIN(StringGridTest)
#include "tst_stringgrid.moc"
