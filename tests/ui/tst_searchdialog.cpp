#include "ui/SearchDialogUnit.h"

#include "datetime/DateTime.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/CompletingComboBox.h"
#include "platform/FormFont.h"
#include "platform/StringGrid.h"
#include "store/TicketUnit.h"
#include "support/DateTimeValues.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "support/RussianSettings.h"
#include "support/TicketFiles.h"
#include "support/Typing.h"
#include "ui/FoundTickets.h"
#include "ui/TicketColumns.h"
#include "ui/TicketDialogUnit.h"
#include "ui/TicketNames.h"
#include "ui/TicketTableModel.h"
#include "ui/WindowUnit.h"

#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using Rows = QList<QStringList>;

namespace {

const QStringList Header = {QStringLiteral("Рейс"),         QStringLiteral("Дата"),
                            QStringLiteral("Откуда"),       QStringLiteral("Куда"),
                            QStringLiteral("Авиакомпания"), QStringLiteral("Класс")};
const QStringList EmptyRow(6);

// Rows as the ticket table shows them: decimal numbers, the date-time text, points as stored
// (one with blanks around it), full company names.
const Rows Tickets = {
    {"7", "05.03.2016 9:05:37", "Москва", "Сочи", "Эмирейтс", "Эконом"},
    {"12", "05.03.2016", " Казань", "Москва ", "Япония Эйрлайнз ( JAL )", "Бизнес"},
    {"7", "06.03.2016", "Москва", "Казань", "Люфтганза", "Первый"},
    {"-5", "05.03.2016 9:05:37", "Сочи", "москва", "Люфтганза", "Эконом-премиум"},
};

QStringList RowOf(const StringGrid& grid, int row) {
    QStringList texts;
    for (int col = 0; col < grid.ColCount(); ++col)
        texts << grid.Cells(col, row);
    return texts;
}

Rows AllRows(const StringGrid& grid) {
    Rows rows;
    for (int row = 0; row < grid.RowCount(); ++row)
        rows << RowOf(grid, row);
    return rows;
}

// A ticket that the table shows as `texts`: names of the editor's lists, dates as
// "05.03.2016 9:05:37" or "05.03.2016".
std::unique_ptr<TTicket> TicketShownAs(const QStringList& texts) {
    const QDate date = QDate::fromString(texts[1].left(10), QStringLiteral("dd.MM.yyyy"));
    const QTime time = texts[1].size() > 10
                           ? QTime::fromString(texts[1].mid(11), QStringLiteral("H:mm:ss"))
                           : QTime(0, 0);
    return std::make_unique<TTicket>(
        At(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()),
        CodePage::ToBytes(texts[2]), CodePage::ToBytes(texts[3]), texts[0].toInt(),
        TicketNames::Companies().indexOf(texts[4]), TicketNames::Classes().indexOf(texts[5]));
}

// The header, `rows` and the empty last row.
Rows Framed(const Rows& rows) {
    return Rows{Header} + rows + Rows{EmptyRow};
}

} // namespace

class TestSearchDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void windowLooks();
    void gridKeepsItsMarginsWhenResized();
    void tabOrder();
    void findsOverEachField_data();
    void findsOverEachField();
    void matchesWholeTextsOnly_data();
    void matchesWholeTextsOnly();
    void eachColumnFindsTheRowsShowingItsText_data();
    void eachColumnFindsTheRowsShowingItsText();
    void everyTicketMatching();
    void copyTakesTheHighlightedResults();
    void findTwiceGivesTheSameRows();
    void fewerMatchesLeaveNoStaleRows();
    void resetEmptiesTheResults();
    void noTicketsReadsNoRow();
    void noFieldChosenResetsThenFails();
    void resultsAreASnapshot();
    void resultsStayWhenTheirTicketsChange_data();
    void resultsStayWhenTheirTicketsChange();
    void findAgainAfterEditsHoldsTheTicketsAsTheyAreNow();
    void closeAndShowAgainKeepsEverything();
    void enterAndEscapeDoNothing();
    void valueOfAnyLength();
    void builtWhenShownIsAsBuiltAtOnce();

private:
    void FillSource(const Rows& rows);
    void ChooseField(const QString& itemText);
    void TypeValue(const QString& value);
    void Find(const QString& itemText, const QString& value);
    // Ctrl+C over the block of results from one cell (1-based rows) to the other, clicked.
    void CopyResultBlock(int fromCol, int fromRow, int toCol, int toRow);

    std::unique_ptr<StringGrid> source;
    TicketTableModel* table = nullptr;
    std::unique_ptr<TSearchDialog> dialog;
};

void TestSearchDialog::init() {
    TTicket::Clear();
    source = std::make_unique<StringGrid>();
    table = new TicketTableModel(RussianSettings(), source.get());
    source->setModel(table);
    dialog = std::make_unique<TSearchDialog>();
    SearchDialog = dialog.get();
    dialog->SourceGrid = source.get();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
}

void TestSearchDialog::cleanup() {
    SearchDialog = nullptr;
    dialog.reset();
    source.reset();
    TTicket::Clear();
}

// A list of tickets that the ticket table shows as these rows.
void TestSearchDialog::FillSource(const Rows& rows) {
    table->Clear();
    for (const QStringList& row : rows)
        table->Add(TicketShownAs(row));
    QCOMPARE(AllRows(*source), Framed(rows));
}

void TestSearchDialog::ChooseField(const QString& itemText) {
    QLineEdit* edit = dialog->CmbField->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    TypeText(edit, itemText);
}

void TestSearchDialog::TypeValue(const QString& value) {
    QTest::mouseClick(dialog->EditValue, Qt::LeftButton);
    QTest::keyClick(dialog->EditValue, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->EditValue, Qt::Key_Backspace);
    TypeText(dialog->EditValue, value);
}

void TestSearchDialog::Find(const QString& itemText, const QString& value) {
    ChooseField(itemText);
    TypeValue(value);
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
}

void TestSearchDialog::CopyResultBlock(int fromCol, int fromRow, int toCol, int toRow) {
    StringGrid* results = dialog->StringGrid1;
    const auto cell = [results](int col, int row) {
        return results->visualRect(results->model()->index(row - 1, col)).center();
    };
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, cell(fromCol, fromRow));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(toCol, toRow));
    QApplication::clipboard()->clear();
    QTest::keyClick(results, Qt::Key_C, Qt::ControlModifier);
}

void TestSearchDialog::windowLooks() {
    QCOMPARE(dialog->objectName(), QStringLiteral("SearchDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Поиск"));
    QVERIFY(dialog->isWindow());
    // Offscreen windows have no frame: the outer rectangle is the client's.
    QCOMPARE(dialog->frameGeometry(), QRect(570, 15, 1093, 480));
    QCOMPARE(dialog->font().families(), FormFont().families());
    QCOMPARE(dialog->font().pixelSize(), 16);

    QCOMPARE(dialog->Label1->text(), QStringLiteral("Поле поиска"));
    QCOMPARE(dialog->Label1->buddy(), dialog->CmbField);
    QCOMPARE(dialog->Label2->text(), QStringLiteral("Значение поля"));
    QCOMPARE(dialog->Label2->buddy(), dialog->EditValue);
    QStringList items;
    for (int i = 0; i < dialog->CmbField->count(); ++i)
        items << dialog->CmbField->itemText(i);
    QCOMPARE(items, (QStringList{"Номер рейса", "Дата и время отправления", "Пункт отправления",
                                 "Пункт назначения", "Авиакомпания", "Класс салона"}));
    QCOMPARE(dialog->CmbField->ItemIndex(), 0);
    QCOMPARE(dialog->CmbField->currentText(), QStringLiteral("Номер рейса"));
    QVERIFY(dialog->CmbField->isEditable());
    QVERIFY(dialog->EditValue->text().isEmpty());
    QCOMPARE(dialog->BtnFind->text(), QStringLiteral("Найти"));
    QCOMPARE(dialog->BtnReset->text(), QStringLiteral("Сброс"));
    QCOMPARE(dialog->BtnClose->text(), QStringLiteral("Закрыть"));

    // One row, left to right.
    const QList<QWidget*> row = {dialog->Label1,    dialog->CmbField, dialog->Label2,
                                 dialog->EditValue, dialog->BtnFind,  dialog->BtnReset,
                                 dialog->BtnClose};
    for (qsizetype i = 1; i < row.size(); ++i) {
        QVERIFY(row[i]->geometry().left() > row[i - 1]->geometry().right());
        QVERIFY(row[i]->geometry().intersects(QRect(0, row[0]->geometry().center().y(), 2000, 1)));
    }
    QVERIFY(dialog->StringGrid1->geometry().top() > dialog->BtnFind->geometry().bottom());

    StringGrid* grid = dialog->StringGrid1;
    QCOMPARE(grid->Selection(), StringGrid::SelectionKind::Block);
    QCOMPARE(grid->ColCount(), 6);
    QCOMPARE(grid->ColWidth(0), 50);
    for (int col = 1; col < 6; ++col)
        QCOMPARE(grid->ColWidth(col), 200);
    QCOMPARE(AllRows(*grid), Framed({}));
}

void TestSearchDialog::gridKeepsItsMarginsWhenResized() {
    const QRect before = dialog->StringGrid1->geometry();
    const QSize client = dialog->size();
    dialog->resize(client + QSize(300, 200));
    QTRY_COMPARE(dialog->StringGrid1->geometry(), before.adjusted(0, 0, 300, 200));
    // Narrower only down to the width the row of controls needs.
    dialog->resize(client - QSize(100, 100));
    QTRY_COMPARE(dialog->StringGrid1->geometry(), before.adjusted(0, 0, -100, -100));
}

void TestSearchDialog::tabOrder() {
    dialog->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), dialog.get());
    dialog->StringGrid1->setFocus();
    const QList<QWidget*> order = {dialog->CmbField, dialog->BtnFind,   dialog->BtnClose,
                                   dialog->BtnReset, dialog->EditValue, dialog->StringGrid1};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The combo box's own line edit stands for it.
        QCOMPARE(focus == dialog->CmbField->lineEdit() ? dialog->CmbField : focus, next);
    }
}

void TestSearchDialog::findsOverEachField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Rows>("found");

    QTest::newRow("flight number") << "Номер рейса"
                                   << "7" << Rows{Tickets[0], Tickets[2]};
    QTest::newRow("negative number") << "Номер рейса"
                                     << "-5" << Rows{Tickets[3]};
    QTest::newRow("date and time") << "Дата и время отправления"
                                   << "05.03.2016 9:05:37" << Rows{Tickets[0], Tickets[3]};
    QTest::newRow("date alone") << "Дата и время отправления"
                                << "05.03.2016" << Rows{Tickets[1]};
    QTest::newRow("from") << "Пункт отправления"
                          << "Москва" << Rows{Tickets[0], Tickets[2]};
    QTest::newRow("to") << "Пункт назначения"
                        << "Казань" << Rows{Tickets[2]};
    QTest::newRow("company") << "Авиакомпания"
                             << "Люфтганза" << Rows{Tickets[2], Tickets[3]};
    QTest::newRow("class") << "Класс салона"
                           << "Эконом" << Rows{Tickets[0]};
    QTest::newRow("nothing") << "Класс салона"
                             << "Комфорт" << Rows{};
}

void TestSearchDialog::findsOverEachField() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(Rows, found);
    FillSource(Tickets);
    Find(field, value);
    QCOMPARE(dialog->CmbField->currentText(), field);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed(found));
}

void TestSearchDialog::matchesWholeTextsOnly_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Rows>("found");

    QTest::newRow("partial text") << "Пункт отправления"
                                  << "Моск" << Rows{};
    QTest::newRow("longer text") << "Пункт отправления"
                                 << "Москва1" << Rows{};
    QTest::newRow("letter case") << "Пункт назначения"
                                 << "москва" << Rows{Tickets[3]};
    QTest::newRow("upper case") << "Пункт назначения"
                                << "МОСКВА" << Rows{};
    QTest::newRow("leading zeros") << "Номер рейса"
                                   << "007" << Rows{};
    QTest::newRow("plus sign") << "Номер рейса"
                               << "+7" << Rows{};
    QTest::newRow("minus zero") << "Номер рейса"
                                << "-0" << Rows{};
    QTest::newRow("number beyond the range") << "Номер рейса"
                                             << "4294967303" << Rows{};
    QTest::newRow("blank before stored text") << "Пункт отправления"
                                              << " Казань" << Rows{};
    QTest::newRow("blank after stored text") << "Пункт назначения"
                                             << "Москва " << Rows{};
    QTest::newRow("value trimmed") << "Пункт назначения"
                                   << "  Сочи\t " << Rows{Tickets[0]};
    // A non-breaking space is character 160, above the blanks that trimming removes.
    QTest::newRow("no-break space kept") << "Пункт назначения"
                                         << "Сочи\u00a0" << Rows{};
    QTest::newRow("company, part of the name") << "Авиакомпания"
                                               << "Япония Эйрлайнз" << Rows{};
    QTest::newRow("company, full name") << "Авиакомпания"
                                        << "Япония Эйрлайнз ( JAL )" << Rows{Tickets[1]};
    QTest::newRow("date without its time") << "Дата и время отправления"
                                           << "06.03" << Rows{};
    QTest::newRow("class, prefix of another") << "Класс салона"
                                              << "Эконом-премиум" << Rows{Tickets[3]};
    QTest::newRow("empty value") << "Пункт отправления"
                                 << "" << Rows{};
    QTest::newRow("blank value") << "Пункт отправления"
                                 << "   " << Rows{};
    // Not one of the code page's characters: matches nothing, not even a similar text.
    QTest::newRow("character outside the code page") << "Пункт отправления"
                                                     << "Москва\u4e00" << Rows{};
}

void TestSearchDialog::matchesWholeTextsOnly() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(Rows, found);
    FillSource(Tickets);
    Find(field, value);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed(found));
}

// Whatever a column's rule, Find by a cell's text gives exactly the rows whose cell in that column
// shows that text, so a column added to the table is searched as it is shown.
void TestSearchDialog::eachColumnFindsTheRowsShowingItsText_data() {
    QTest::addColumn<int>("column");
    for (int col = 0; col < TicketColumnCount(); ++col)
        QTest::newRow(
            qPrintable(TicketColumns[static_cast<std::size_t>(col)].SearchName.toString()))
            << col;
}

void TestSearchDialog::eachColumnFindsTheRowsShowingItsText() {
    QFETCH(int, column);
    Rows rows = Tickets;
    rows << QStringList{"12", "06.03.2016", "Сочи", "Казань", "Эмирейтс", "Бизнес"};
    FillSource(rows);
    QCOMPARE(dialog->CmbField->itemText(column),
             TicketColumns[static_cast<std::size_t>(column)].SearchName.toString());
    for (const QStringList& row : rows) {
        const QString value = row[column];
        // The value typed loses its blanks; such a cell is found by no value.
        if (CodePage::Trimmed(value) != value)
            continue;
        Rows showing;
        for (const QStringList& other : rows)
            if (other[column] == value)
                showing << other;
        dialog->CmbField->SetItemIndex(column);
        dialog->EditValue->setText(value);
        QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
        QCOMPARE(AllRows(*dialog->StringGrid1), Framed(showing));
    }
}

void TestSearchDialog::everyTicketMatching() {
    Rows rows;
    for (int i = 0; i < 40; ++i)
        rows << QStringList{QString::number(i), "05.03.2016", "Москва", "Сочи",
                            "Эмирейтс",         "Эконом"};
    FillSource(rows);
    Find("Пункт отправления", "Москва");
    QCOMPARE(dialog->StringGrid1->RowCount(), 42);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed(rows));
}

void TestSearchDialog::copyTakesTheHighlightedResults() {
    FillSource(Tickets);
    Find("Пункт отправления", "Москва");
    StringGrid* results = dialog->StringGrid1;
    // A block over two cells of each found row takes the rows whole.
    CopyResultBlock(2, 1, 3, 2);
    const QString copied = Tickets[0].join(QLatin1Char('\t')) + QLatin1Char('\n') +
                           Tickets[2].join(QLatin1Char('\t')) + QLatin1Char('\n');
    QCOMPARE(QApplication::clipboard()->text(), copied);
    // The next search writes its results over the memory of these: the copy is of its own.
    Find("Пункт отправления", "Сочи");
    QCOMPARE(AllRows(*results), Framed({Tickets[3]}));
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains(
        QStringLiteral("<td>06.03.2016</td><td>Москва</td><td>Казань</td>")));
}

void TestSearchDialog::findTwiceGivesTheSameRows() {
    FillSource(Tickets);
    Find("Номер рейса", "7");
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[0], Tickets[2]}));
}

// A later, shorter result shows none of the rows of an earlier one.
void TestSearchDialog::fewerMatchesLeaveNoStaleRows() {
    FillSource(Tickets);
    Find("Класс салона", "Эконом-премиум");
    Find("Пункт отправления", "Москва");
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[0], Tickets[2]}));
    Find("Класс салона", "Бизнес");
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[1]}));
    QTest::mouseClick(dialog->BtnReset, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
}

void TestSearchDialog::resetEmptiesTheResults() {
    FillSource(Tickets);
    Find("Пункт отправления", "Москва");
    QTest::mouseClick(dialog->BtnReset, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
    // Reset leaves the field and the value alone.
    QCOMPARE(dialog->CmbField->ItemIndex(), 2);
    QCOMPARE(dialog->EditValue->text(), QStringLiteral("Москва"));
}

void TestSearchDialog::noTicketsReadsNoRow() {
    FillSource({});
    ModalAnswerer answerer(2000);
    Find("Пункт отправления", "");
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
    // With no field chosen either: no row is read, so nothing fails.
    ChooseField("x");
    QCOMPARE(dialog->CmbField->ItemIndex(), -1);
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QTest::mouseClick(dialog->BtnReset, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(answerer.Seen().isEmpty());
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
}

void TestSearchDialog::noFieldChosenResetsThenFails() {
    FillSource(Tickets);
    Find("Номер рейса", "7");
    ChooseField("Номер рейсаx");
    QCOMPARE(dialog->CmbField->ItemIndex(), -1);

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    const ModalWindowSeen box = answerer.Seen()[0];
    QCOMPARE(box.Caption, Application::Current()->Title());
    // A message ending in a character below the full stop, as ")" is, gains none.
    QCOMPARE(box.Text, QStringLiteral("List index out of bounds (-1)"));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
    QVERIFY(dialog->isVisible());
    // The window goes on working.
    ChooseField("Номер рейса");
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[0], Tickets[2]}));
}

void TestSearchDialog::resultsAreASnapshot() {
    FillSource(Tickets);
    Find("Пункт отправления", "Москва");
    FillSource({Tickets[1], Tickets[3]});
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[0], Tickets[2]}));
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
}

// What the list may do to the tickets found (rows 1 and 3 of Tickets, from Москва) after the Find.
enum class ListChange {
    EditFound,
    EditFoundTwice,
    EditOther,
    DeleteFound,
    DeleteAll,
    EditThenDelete,
    Clear
};
Q_DECLARE_METATYPE(ListChange)

void TestSearchDialog::resultsStayWhenTheirTicketsChange_data() {
    QTest::addColumn<ListChange>("change");
    QTest::newRow("edit of a found ticket") << ListChange::EditFound;
    QTest::newRow("the same ticket edited twice") << ListChange::EditFoundTwice;
    QTest::newRow("edit of a ticket not found") << ListChange::EditOther;
    QTest::newRow("delete of a found ticket") << ListChange::DeleteFound;
    QTest::newRow("delete of every ticket") << ListChange::DeleteAll;
    QTest::newRow("edit, then delete") << ListChange::EditThenDelete;
    QTest::newRow("new or open: the list cleared") << ListChange::Clear;
}

void TestSearchDialog::resultsStayWhenTheirTicketsChange() {
    QFETCH(ListChange, change);
    FillSource(Tickets);
    Find("Пункт отправления", "Москва");
    const Rows before = Framed({Tickets[0], Tickets[2]});
    QCOMPARE(AllRows(*dialog->StringGrid1), before);
    // A text longer than any kept in a ticket itself, so that a freed one would be read.
    const std::string rome = CodePage::ToBytes(QStringLiteral("Рим, аэропорт Фьюмичино"));
    auto edit = [&](int position) {
        TTicket::GetAt(position)->SetFields(40000.25, rome, rome, 99, 1, 1);
    };
    switch (change) {
    case ListChange::EditFound:
        edit(3);
        break;
    case ListChange::EditFoundTwice:
        edit(1);
        edit(1);
        break;
    case ListChange::EditOther:
        edit(2);
        break;
    case ListChange::DeleteFound:
        table->DeleteAt(1);
        break;
    case ListChange::DeleteAll:
        while (TTicket::Count() > 0)
            table->DeleteAt(1);
        break;
    case ListChange::EditThenDelete:
        edit(3);
        table->DeleteAt(3);
        break;
    case ListChange::Clear:
        table->Clear();
        break;
    }
    FillSource({Tickets[1], Tickets[3]}); // the freed tickets' memory taken again
    QCOMPARE(AllRows(*dialog->StringGrid1), before);

    // Copied as they show.
    CopyResultBlock(0, 1, 5, 2);
    QCOMPARE(QApplication::clipboard()->text(),
             Tickets[0].join(QLatin1Char('\t')) + QLatin1Char('\n') +
                 Tickets[2].join(QLatin1Char('\t')) + QLatin1Char('\n'));
}

void TestSearchDialog::findAgainAfterEditsHoldsTheTicketsAsTheyAreNow() {
    FillSource(Tickets);
    Find("Пункт отправления", "Москва");
    const std::string moscow = CodePage::ToBytes(QStringLiteral("Москва"));
    const std::string rome = CodePage::ToBytes(QStringLiteral("Рим"));
    auto moveTo = [](int position, const std::string& from) {
        const TTicket& t = *TTicket::GetAt(position);
        TTicket::GetAt(position)->SetFields(t.DepartureTime, from, t.ToPoint, t.Number,
                                            t.CompanyIndex, t.ClassIndex);
    };
    moveTo(1, rome);
    moveTo(2, moscow);
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QStringList second = Tickets[1];
    second[2] = QStringLiteral("Москва");
    const Rows now = Framed({second, Tickets[2]});
    QCOMPARE(AllRows(*dialog->StringGrid1), now);

    // Held by this Find, and copied before they change again.
    moveTo(2, rome);
    table->DeleteAt(3);
    QCOMPARE(AllRows(*dialog->StringGrid1), now);
    table->Clear();
    QCOMPARE(AllRows(*dialog->StringGrid1), now);
}

void TestSearchDialog::closeAndShowAgainKeepsEverything() {
    FillSource(Tickets);
    Find("Авиакомпания", "Люфтганза");
    const Rows results = AllRows(*dialog->StringGrid1);

    QTest::mouseClick(dialog->BtnClose, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->CmbField->ItemIndex(), 4);
    QCOMPARE(dialog->EditValue->text(), QStringLiteral("Люфтганза"));
    QCOMPARE(AllRows(*dialog->StringGrid1), results);

    // The title bar's close button hides the window the same way.
    QVERIFY(dialog->close());
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->show();
    QCOMPARE(AllRows(*dialog->StringGrid1), results);
}

void TestSearchDialog::enterAndEscapeDoNothing() {
    FillSource(Tickets);
    ChooseField("Номер рейса");
    TypeValue("7");
    QTest::keyClick(dialog->EditValue, Qt::Key_Return);
    QTest::keyClick(dialog->EditValue, Qt::Key_Enter);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
    QTest::keyClick(dialog->EditValue, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    // Enter on a button that has the focus presses it.
    dialog->BtnFind->setFocus();
    QTest::keyClick(dialog->BtnFind, Qt::Key_Return);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[0], Tickets[2]}));
}

void TestSearchDialog::builtWhenShownIsAsBuiltAtOnce() {
    const QRect outer = dialog->frameGeometry();
    QCOMPARE(dialog->focusWidget(), dialog->StringGrid1);
    dialog = std::make_unique<TSearchDialog>(TSearchDialog::BuiltWhenNeeded{});
    SearchDialog = dialog.get();
    dialog->SourceGrid = source.get();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->objectName(), QStringLiteral("SearchDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Поиск"));
    QCOMPARE(dialog->frameGeometry(), outer);
    QCOMPARE(dialog->focusWidget(), dialog->StringGrid1);
    QVERIFY(!dialog->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(dialog->StringGrid1->Selection(), StringGrid::SelectionKind::Block);
    QCOMPARE(dialog->StringGrid1->ColWidth(0), 50);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
    FillSource(Tickets);
    Find("Авиакомпания", "Люфтганза");
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[2], Tickets[3]}));
}

void TestSearchDialog::valueOfAnyLength() {
    const QString longName = QString(40000, QChar(u'ж'));
    Rows rows = Tickets;
    rows[2][3] = longName;
    rows[3][3] = longName.left(32767);
    FillSource(rows);
    ChooseField("Пункт назначения");
    QTest::mouseClick(dialog->EditValue, Qt::LeftButton);
    QApplication::clipboard()->setText(longName);
    QTest::keyClick(dialog->EditValue, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dialog->EditValue->text().size(), longName.size());
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({rows[2]}));
}

// --- the Search command and the search window beside the real main window --------------------

namespace {

struct TicketValues {
    std::int32_t Number;
    double Departure;
    QString From;
    QString To;
    std::int32_t Company;
    std::int32_t Class;
};

// Company 4 is "Япония Эйрлайнз ( JAL )", 17 "Люфтганза", 0 "Эмирейтс"; class 0 "Первый",
// 1 "Бизнес", 2 "Эконом-премиум", 4 "Эконом".
const QList<TicketValues> FileTickets = {
    {7, At(2016, 3, 5, 9, 5, 37), "Москва", "Сочи", 4, 4},
    {12, At(2016, 3, 5), " Казань", "Москва ", 17, 1},
    {7, At(2016, 3, 6, 0, 0, 1), "Москва", "Казань", 17, 0},
    {-5, At(2016, 3, 5, 9, 5, 37), "Сочи", "москва", 0, 2},
};

QString MainCell(int col, int row) {
    return Window->StringGrid1->Cells(col, row);
}

} // namespace

// The search's copies of the tickets, which the results table reads in any order.
class TestFoundTickets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesReadBackAsTheTickets_data();
    void copiesReadBackAsTheTickets();
    void textsDifferingInOneByteStayApart();
    void heldTicketsReadBackThroughChanges_data();
    void heldTicketsReadBackThroughChanges();
    void onlyTicketsStillHeldAreCopied();
    void cleanup() { TTicket::Clear(); }
};

// Departures near the one before and far from it, equal to it, and the odd values a file may hold.
double DepartureOf(int i) {
    switch (i % 8) {
    case 4:
        return DepartureOf(i - 1);
    case 5:
        return -1e300 / (i + 1);
    case 6:
        return std::numeric_limits<double>::quiet_NaN();
    case 7:
        return -0.0;
    default:
        return 40000 + i / 3.0;
    }
}

void TestFoundTickets::copiesReadBackAsTheTickets_data() {
    QTest::addColumn<int>("count");
    // A new departure point every so many tickets; the destinations differ from each other.
    QTest::addColumn<int>("pointRun");
    QTest::addColumn<int>("destinationLength");
    QTest::addColumn<bool>("oddIndices");

    QTest::newRow("a few") << 5 << 1 << 4 << false;
    QTest::newRow("one point past several marks") << 100 << 70 << 4 << false;
    QTest::newRow("company and class beyond a byte") << 12 << 2 << 4 << true;
    QTest::newRow("texts longer than a length byte") << 70 << 3 << 20'000 << false;
    QTest::newRow("a text larger than a block") << 3 << 1 << 3'000'000 << false;
    QTest::newRow("several blocks") << 150'000 << 1000 << 8 << false;
}

void TestFoundTickets::copiesReadBackAsTheTickets() {
    QFETCH(int, count);
    QFETCH(int, pointRun);
    QFETCH(int, destinationLength);
    QFETCH(bool, oddIndices);
    constexpr std::array<std::int32_t, 6> odd{
        -1, 256, 255, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    std::vector<std::unique_ptr<TTicket>> tickets;
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const std::int32_t company = oddIndices ? odd[index % odd.size()] : i % 20;
        const std::int32_t cabinClass = oddIndices ? odd[(index + 1) % odd.size()] : i % 5;
        tickets.push_back(std::make_unique<TTicket>(
            DepartureOf(i),
            std::string(6 + i / pointRun % 3, static_cast<char>('a' + i / pointRun % 26)),
            std::string(static_cast<std::size_t>(destinationLength), 'z') + std::to_string(i),
            i * 7 - 3, company, cabinClass));
    }
    // The memory of earlier copies, filled again.
    FoundTickets found;
    for (std::size_t index = tickets.size(); index-- > 0;)
        found.Append(*tickets[index]);
    found.Clear();
    for (const auto& ticket : tickets)
        found.Append(*ticket);
    QCOMPARE(found.Count(), tickets.size());

    // And copies of the copies, as the clipboard takes them from the search's results.
    FoundTickets again;
    for (std::size_t index = 0; index < found.Count(); ++index)
        again.Append(found, index);
    QCOMPARE(again.Count(), tickets.size());

    std::vector<std::size_t> order(tickets.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::size_t> backwards(order.rbegin(), order.rend());
    std::vector<std::size_t> jumps;
    for (std::size_t i = 0; i < order.size(); ++i)
        jumps.push_back(i * 37 % order.size());
    const DateTimeFormatter form(RussianSettings());
    for (const FoundTickets* copies : {&found, &again})
        for (const auto& reading : {order, backwards, jumps})
            for (std::size_t index : reading)
                for (int col = 0; col < TicketColumnCount(); ++col)
                    if (copies->CellText(index, col, form) !=
                        TicketCellText(*tickets[index], col, form))
                        QFAIL(qPrintable(QStringLiteral("copy %1 differs").arg(index)));
}

// The copies share the texts that repeat: texts of every length up to 40 that differ from each
// other only in one byte, by a zero byte or by their length, each appended several times in turn,
// must all read back as they were.
void TestFoundTickets::textsDifferingInOneByteStayApart() {
    std::vector<std::string> texts;
    for (std::size_t length = 0; length <= 40; ++length) {
        texts.emplace_back(length, 'a');
        for (std::size_t at = 0; at < length; ++at) {
            std::string text(length, 'a');
            text[at] = 'b';
            texts.push_back(text);
            text[at] = '\0';
            texts.push_back(text);
        }
    }
    std::vector<std::unique_ptr<TTicket>> tickets;
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < texts.size(); ++i)
            tickets.push_back(std::make_unique<TTicket>(40000.5, texts[i],
                                                        texts[texts.size() - 1 - i],
                                                        static_cast<std::int32_t>(i), 0, 0));
    FoundTickets found;
    for (const auto& ticket : tickets)
        found.Append(*ticket);
    QCOMPARE(found.Count(), tickets.size());
    const DateTimeFormatter form(RussianSettings());
    for (std::size_t index = 0; index < tickets.size(); ++index)
        for (int col : {2, 3}) // the departure and destination points
            if (found.CellText(index, col, form) != TicketCellText(*tickets[index], col, form))
                QFAIL(qPrintable(QStringLiteral("copy %1 differs").arg(index)));
}

namespace {

// Each cell of each ticket as the table writes it.
std::vector<QStringList> CellsOf(const FoundTickets& found, const DateTimeFormatter& form) {
    std::vector<QStringList> cells;
    for (std::size_t index = 0; index < found.Count(); ++index) {
        QStringList row;
        for (int col = 0; col < TicketColumnCount(); ++col)
            row << found.CellText(index, col, form);
        cells.push_back(row);
    }
    return cells;
}

void HoldEveryOther(FoundTickets& found) {
    found.HoldEach([](const TTicket& ticket) { return ticket.Number % 2 == 0; });
}

} // namespace

void TestFoundTickets::heldTicketsReadBackThroughChanges_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("several blocks") << 150'000;
}

// Held tickets changed, deleted and freed by the thousand, in any order, read back as they were
// when held; the list tells of each through the holder's index of them.
void TestFoundTickets::heldTicketsReadBackThroughChanges() {
    QFETCH(int, count);
    for (int i = 0; i < count * 2; ++i)
        TTicket::Add(new TTicket(DepartureOf(i), "from " + std::to_string(i % 300),
                                 std::string(20, 'z') + std::to_string(i), i, i % 20, i % 5));
    FoundTickets found;
    HoldEveryOther(found);
    QCOMPARE(found.Count(), static_cast<std::size_t>(count));
    QCOMPARE(found.Copies(), std::size_t{0});
    const DateTimeFormatter form(RussianSettings());
    const std::vector<QStringList> held = CellsOf(found, form);
    for (std::int32_t position = 1; position <= TTicket::Count(); position += 3)
        TTicket::GetAt(position)->SetFields(1, "elsewhere", std::string(30, 'y'), -position, 3, 3);
    for (std::int32_t position = TTicket::Count(); position >= 1; position -= 7)
        TTicket::DeleteAt(position);
    QCOMPARE(CellsOf(found, form), held);
    TTicket::Clear();
    QCOMPARE(found.Copies(), found.Count());
    QCOMPARE(CellsOf(found, form), held);

    // And copies of them, as the clipboard takes them.
    FoundTickets again;
    for (std::size_t index = 0; index < found.Count(); ++index)
        again.Append(found, index);
    QCOMPARE(CellsOf(again, form), held);
}

// A ticket is copied once, before it first changes, and only while it is held.
void TestFoundTickets::onlyTicketsStillHeldAreCopied() {
    for (int i = 0; i < 4; ++i)
        TTicket::Add(new TTicket(40000, "from", "to", i, 0, 0));
    FoundTickets found;
    HoldEveryOther(found); // 0 and 2, at positions 1 and 3
    TTicket::GetAt(2)->SetFields(40000, "here", "there", 1, 0, 0);
    QCOMPARE(found.Copies(), std::size_t{0});
    TTicket::GetAt(1)->SetFields(40000, "here", "there", 0, 0, 0);
    TTicket::GetAt(1)->SetFields(40000, "here", "there", 0, 0, 0);
    QCOMPARE(found.Copies(), std::size_t{1});

    // Let go of by a new search.
    found.Clear();
    found.HoldEach([](const TTicket& ticket) { return ticket.Number == 1; });
    TTicket::DeleteAt(3);
    TTicket::GetAt(1)->SetFields(40000, "", "", 0, 0, 0);
    QCOMPARE(found.Copies(), std::size_t{0});
    const DateTimeFormatter form(RussianSettings());
    QCOMPARE(found.CellText(0, 2, form), QStringLiteral("here"));

    // By another set that holds: this one copies what it held first.
    FoundTickets other;
    HoldEveryOther(other);
    QCOMPARE(found.Copies(), std::size_t{1});
    TTicket::DeleteAt(2);
    QCOMPARE(found.Copies(), std::size_t{1});
    QCOMPARE(found.CellText(0, 2, form), QStringLiteral("here"));

    // By being let go of entirely.
    other.Clear();
    TTicket::Clear();
    QCOMPARE(other.Copies(), std::size_t{0});
}

class TestSearchCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void searchCommandShowsTheWindow_data();
    void searchCommandShowsTheWindow();
    void searchCommandRestoresAMinimisedWindow_data();
    void searchCommandRestoresAMinimisedWindow();
    void findsInTheTicketTable_data();
    void findsInTheTicketTable();
    void everyTicketMatching();
    void resultsKeepTheRowsOfBeforeAnEditOrDelete();
    void closeAndSearchAgainKeepsEverything();
    void resultsKeepTheirTextsWhenTheListAndTheFormChange();
    void menuShortcutsOverTheValueField();
    void searchFromAModalWindowWaits();

private:
    void OpenTickets(const QList<TicketValues>& tickets);
    void Search();
    void Find(int field, const QString& value);
    void ClickMainRow(int row);
    Rows MainRows(const QList<int>& rows) const;

    ProgramWindows windows;
    TWindow* window = nullptr;
    TSearchDialog* dialog = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestSearchCommand::init() {
    windows.Create();
    window = windows.Main.get();
    dialog = windows.Search.get();
    window->Regional = RussianSettings();
    QVERIFY(windows.ShowMain());
    folder = std::make_unique<QTemporaryDir>();
}

void TestSearchCommand::cleanup() {
    windows.Destroy();
    window = nullptr;
    dialog = nullptr;
    folder.reset();
}

// Writes the tickets into a file and opens it through the main window, which rebuilds its table.
void TestSearchCommand::OpenTickets(const QList<TicketValues>& tickets) {
    // The list is written here beside the window's commands, from an empty table and back to one.
    window->Tickets->Clear();
    for (const TicketValues& t : tickets)
        TTicket::Add(new TTicket(t.Departure, CodePage::ToBytes(t.From), CodePage::ToBytes(t.To),
                                 t.Number, t.Company, t.Class));
    const QString path = folder->filePath(QStringLiteral("tickets.txt"));
    SaveList(path);
    window->Tickets->Clear();

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::TypeFileName(path));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->StringGrid1, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(window->StringGrid1->RowCount(), tickets.size() + 2);
}

void TestSearchCommand::Search() {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->StringGrid1, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
}

void TestSearchCommand::Find(int field, const QString& value) {
    dialog->CmbField->SetItemIndex(field);
    QTest::mouseClick(dialog->EditValue, Qt::LeftButton);
    QTest::keyClick(dialog->EditValue, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->EditValue, Qt::Key_Backspace);
    TypeText(dialog->EditValue, value);
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
}

void TestSearchCommand::ClickMainRow(int row) {
    StringGrid* grid = window->StringGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The header, the given rows of the ticket table as they read now, and an empty row.
Rows TestSearchCommand::MainRows(const QList<int>& rows) const {
    Rows texts;
    for (int row : rows)
        texts << RowOf(*window->StringGrid1, row);
    return Framed(texts);
}

void TestSearchCommand::searchCommandShowsTheWindow_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("menu item") << "menu";
    QTest::newRow("shortcut") << "ctrl+f";
    QTest::newRow("tool button") << "tool";
}

void TestSearchCommand::searchCommandShowsTheWindow() {
    QFETCH(QString, way);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->SourceGrid);
    if (way == u"menu") {
        QMenuBar* bar = window->MainMenu1;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(window->MenuSearch).center());
    } else if (way == u"tool") {
        QTest::mouseClick(window->btnFind, Qt::LeftButton);
    } else {
        QTest::keyClick(window->StringGrid1, Qt::Key_F, Qt::ControlModifier);
    }
    QTRY_VERIFY(dialog->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    QCOMPARE(dialog->SourceGrid, window->StringGrid1);
    // The first control of the tab order has the focus.
    QCOMPARE(QApplication::focusWidget(), dialog->StringGrid1);
    // Modeless: the main window goes on taking input.
    QVERIFY(window->isEnabled());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestSearchCommand::searchCommandRestoresAMinimisedWindow_data() {
    QTest::addColumn<Qt::WindowStates>("before");
    QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized);
}

void TestSearchCommand::searchCommandRestoresAMinimisedWindow() {
    QFETCH(Qt::WindowStates, before);
    Search();
    dialog->setWindowState(before);
    dialog->setWindowState(before | Qt::WindowMinimized);
    QTRY_VERIFY(dialog->isMinimized());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window->StringGrid1, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(!dialog->isMinimized());
    QCOMPARE(dialog->windowState(), before);
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
}

void TestSearchCommand::findsInTheTicketTable_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("rows");

    QTest::newRow("number") << 0 << "7" << QList<int>{1, 3};
    QTest::newRow("number with leading zeros") << 0 << "007" << QList<int>{};
    QTest::newRow("negative number") << 0 << "-5" << QList<int>{4};
    QTest::newRow("date and time") << 1 << "05.03.2016 9:05:37" << QList<int>{1, 4};
    QTest::newRow("midnight shows the date alone") << 1 << "05.03.2016" << QList<int>{2};
    QTest::newRow("one second past midnight") << 1 << "06.03.2016 0:00:01" << QList<int>{3};
    QTest::newRow("date of a departure with a time") << 1 << "06.03.2016" << QList<int>{};
    QTest::newRow("from") << 2 << "Москва" << QList<int>{1, 3};
    QTest::newRow("from, partial") << 2 << "Моск" << QList<int>{};
    QTest::newRow("from stored with a leading blank") << 2 << " Казань" << QList<int>{};
    QTest::newRow("to stored with a trailing blank") << 3 << "Москва " << QList<int>{};
    QTest::newRow("to, letter case") << 3 << "москва" << QList<int>{4};
    QTest::newRow("to, value trimmed") << 3 << "\tКазань  " << QList<int>{3};
    QTest::newRow("company, full name") << 4 << "Япония Эйрлайнз ( JAL )" << QList<int>{1};
    QTest::newRow("company, short name") << 4 << "JAL" << QList<int>{};
    QTest::newRow("company") << 4 << "Люфтганза" << QList<int>{2, 3};
    QTest::newRow("class") << 5 << "Эконом" << QList<int>{1};
    QTest::newRow("class, longer name") << 5 << "Эконом-премиум" << QList<int>{4};
}

void TestSearchCommand::findsInTheTicketTable() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QList<int>, rows);
    OpenTickets(FileTickets);
    Search();
    Find(field, value);
    QCOMPARE(AllRows(*dialog->StringGrid1), MainRows(rows));
}

void TestSearchCommand::everyTicketMatching() {
    QList<TicketValues> tickets;
    for (int i = 0; i < 25; ++i)
        tickets << TicketValues{i + 1, At(2020, 1, 1 + i), "Рим", "Сочи", 4, 4};
    OpenTickets(tickets);
    Search();
    Find(5, QStringLiteral("Эконом"));
    QCOMPARE(dialog->StringGrid1->RowCount(), 25 + 2);
    QList<int> all;
    for (int row = 1; row <= 25; ++row)
        all << row;
    QCOMPARE(AllRows(*dialog->StringGrid1), MainRows(all));
    QCOMPARE(dialog->StringGrid1->Cells(0, 25), QStringLiteral("25"));
}

void TestSearchCommand::resultsKeepTheRowsOfBeforeAnEditOrDelete() {
    OpenTickets(FileTickets);
    Search();
    Find(2, QStringLiteral("Москва"));
    const Rows before = MainRows({1, 3});
    QCOMPARE(AllRows(*dialog->StringGrid1), before);

    // Delete the first ticket in the main window.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ClickMainRow(1);
    QTest::keyClick(window->StringGrid1, Qt::Key_Delete);
    QCOMPARE(window->StringGrid1->RowCount(), 5);
    QCOMPARE(AllRows(*dialog->StringGrid1), before);

    // Edit the ticket that is now row 2 (flight 7 from Москва) to depart from Рим.
    ClickMainRow(2);
    ModalAnswerer answerer;
    answerer.Then([](QWidget* shown) {
        auto* editor = qobject_cast<TTicketDialog*>(shown);
        if (!editor)
            return;
        editor->EditFrom->setText(QStringLiteral("Рим"));
        QTest::mouseClick(editor->BtnSave, Qt::LeftButton);
    });
    QTest::keyClick(window->StringGrid1, Qt::Key_F3);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(MainCell(2, 2), QStringLiteral("Рим"));
    QCOMPARE(AllRows(*dialog->StringGrid1), before);

    // The next Find reads the table anew.
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
    dialog->EditValue->setText(QStringLiteral("Рим"));
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), MainRows({2}));
}

void TestSearchCommand::resultsKeepTheirTextsWhenTheListAndTheFormChange() {
    OpenTickets(FileTickets);
    Search();
    Find(1, QStringLiteral("05.03.2016 9:05:37"));
    const Rows before = MainRows({1, 4});
    QCOMPARE(AllRows(*dialog->StringGrid1), before);

    // Another date form and an empty list, both rebuilt into the main table by New.
    RegionalSettings twelve;
    twelve.ShortDatePattern = QStringLiteral("M/d/yyyy");
    window->Regional = twelve;
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->StringGrid1, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(window->StringGrid1->RowCount(), 2);
    dialog->StringGrid1->viewport()->repaint();
    QCOMPARE(AllRows(*dialog->StringGrid1), before);
    QCOMPARE(dialog->StringGrid1->Cells(1, 2), QStringLiteral("05.03.2016 9:05:37"));

    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({}));
}

void TestSearchCommand::closeAndSearchAgainKeepsEverything() {
    OpenTickets(FileTickets);
    Search();
    Find(4, QStringLiteral("Люфтганза"));
    const Rows results = AllRows(*dialog->StringGrid1);
    QTest::mouseClick(dialog->BtnClose, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(window->isVisible());

    // Opening another file does not touch the results either.
    OpenTickets({FileTickets[0]});
    Search();
    QCOMPARE(dialog->CmbField->ItemIndex(), 4);
    QCOMPARE(dialog->CmbField->currentText(), QStringLiteral("Авиакомпания"));
    QCOMPARE(dialog->EditValue->text(), QStringLiteral("Люфтганза"));
    QCOMPARE(AllRows(*dialog->StringGrid1), results);
    QCOMPARE(dialog->SourceGrid, window->StringGrid1);
}

void TestSearchCommand::menuShortcutsOverTheValueField() {
    OpenTickets(FileTickets);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ClickMainRow(2);
    Search();
    Find(0, QStringLiteral("7"));
    const Rows results = AllRows(*dialog->StringGrid1);

    // Del deletes the ticket selected in the main window and erases no character.
    dialog->EditValue->setFocus();
    dialog->EditValue->setCursorPosition(0);
    QTest::keyClick(dialog->EditValue, Qt::Key_Delete);
    QCOMPARE(dialog->EditValue->text(), QStringLiteral("7"));
    QCOMPARE(window->StringGrid1->RowCount(), 5);
    QCOMPARE(MainCell(0, 2), QStringLiteral("7"));
    QCOMPARE(MainCell(2, 2), QStringLiteral("Москва"));
    QCOMPARE(AllRows(*dialog->StringGrid1), results);

    // F2 opens the editor for a new ticket.
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Reject());
    QTest::keyClick(dialog->EditValue, Qt::Key_F2);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(answerer.Seen()[0].ObjectName, QStringLiteral("TicketDialog"));
    QCOMPARE(window->StringGrid1->RowCount(), 5);

    // Ctrl+F only brings the window to the front again.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    dialog->EditValue->setFocus();
    QTest::keyClick(dialog->EditValue, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    QCOMPARE(dialog->EditValue->text(), QStringLiteral("7"));
    QCOMPARE(dialog->CmbField->ItemIndex(), 0);
    QCOMPARE(AllRows(*dialog->StringGrid1), results);

    // Keys that are no shortcut stay with the value field.
    QTest::keyClick(dialog->EditValue, Qt::Key_End);
    QTest::keyClick(dialog->EditValue, Qt::Key_Backspace);
    QVERIFY(dialog->EditValue->text().isEmpty());
}

// While a modal window is open the main window's shortcuts wait, in the search window too.
void TestSearchCommand::searchFromAModalWindowWaits() {
    OpenTickets(FileTickets);
    Search();
    QTest::mouseClick(dialog->BtnClose, Qt::LeftButton);
    ModalAnswerer answerer;
    bool shownMeanwhile = true;
    answerer.Inspect([&](QWidget* modal) {
        QTest::keyClick(modal->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QTest::qWait(20);
        shownMeanwhile = dialog->isVisible();
        static_cast<QDialog*>(modal)->reject();
    });
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->StringGrid1, Qt::Key_F2);
    QVERIFY(answerer.WaitUntilAnswered());
    QVERIFY(!shownMeanwhile);
}

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    Application app(argc, argv);
    TestSearchDialog dialogTest;
    TestSearchCommand commandTest;
    TestFoundTickets copiesTest;
    const int failed = QTest::qExec(&dialogTest, argc, argv);
    return failed + QTest::qExec(&commandTest, argc, argv) + QTest::qExec(&copiesTest, argc, argv);
}

#include "tst_searchdialog.moc"
