#include "ui/SearchDialogUnit.h"

#include "platform/Application.h"
#include "platform/CompletingComboBox.h"
#include "platform/StringGrid.h"
#include "support/ModalAnswerer.h"
#include "support/Typing.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using Rows = QList<QStringList>;

namespace {

const QStringList Header = {QStringLiteral("Рейс"),         QStringLiteral("Дата"),
                            QStringLiteral("Откуда"),       QStringLiteral("Куда"),
                            QStringLiteral("Авиакомпания"), QStringLiteral("Класс")};
const QStringList EmptyRow(6);

// Rows as the ticket table shows them: decimal numbers, the date-time text, points as stored
// (one with blanks around it), full company names.
const Rows Tickets = {
    {"7", "05.03.2016 9:05:37", "Москва", "Сочи", "Аэрофлот", "Эконом"},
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
    void everyTicketMatching();
    void findTwiceGivesTheSameRows();
    void fewerMatchesLeaveNoStaleRows();
    void resetEmptiesTheResults();
    void noTicketsReadsNoRow();
    void noFieldChosenResetsThenFails();
    void resultsAreASnapshot();
    void closeAndShowAgainKeepsEverything();
    void enterAndEscapeDoNothing();
    void valueOfAnyLength();

private:
    void FillSource(const Rows& rows);
    void ChooseField(const QString& itemText);
    void TypeValue(const QString& value);
    void Find(const QString& itemText, const QString& value);

    std::unique_ptr<StringGrid> source;
    std::unique_ptr<TSearchDialog> dialog;
};

void TestSearchDialog::init() {
    source = std::make_unique<StringGrid>();
    source->SetColCount(6);
    for (int col = 0; col < 6; ++col)
        source->SetCells(col, 0, Header[col]);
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
}

// As the ticket table is rebuilt: header, one row per ticket, one empty row.
void TestSearchDialog::FillSource(const Rows& rows) {
    source->SetRowCount(static_cast<int>(rows.size()) + 2);
    for (int row = 0; row < rows.size(); ++row) {
        for (int col = 0; col < 6; ++col)
            source->SetCells(col, row + 1, rows[row][col]);
    }
    for (int col = 0; col < 6; ++col)
        source->SetCells(col, source->RowCount() - 1, QString());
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

void TestSearchDialog::windowLooks() {
    QCOMPARE(dialog->objectName(), QStringLiteral("SearchDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Поиск"));
    QVERIFY(dialog->isWindow());
    // Offscreen windows have no frame: the outer rectangle is the client's.
    QCOMPARE(dialog->frameGeometry(), QRect(570, 15, 1093, 480));
    QCOMPARE(dialog->font().family(), QStringLiteral("MS Sans Serif"));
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

void TestSearchDialog::findTwiceGivesTheSameRows() {
    FillSource(Tickets);
    Find("Номер рейса", "7");
    QTest::mouseClick(dialog->BtnFind, Qt::LeftButton);
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[0], Tickets[2]}));
}

// The results' cell store keeps texts of rows that fall away; a later, shorter result must not
// show them.
void TestSearchDialog::fewerMatchesLeaveNoStaleRows() {
    FillSource(Tickets);
    Find("Класс салона", "Эконом-премиум");
    Find("Пункт отправления", "Москва");
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[0], Tickets[2]}));
    Find("Класс салона", "Бизнес");
    QCOMPARE(AllRows(*dialog->StringGrid1), Framed({Tickets[1]}));
    QTest::mouseClick(dialog->BtnReset, Qt::LeftButton);
    dialog->StringGrid1->SetRowCount(4);
    QCOMPARE(RowOf(*dialog->StringGrid1, 1), EmptyRow);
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

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    TestSearchDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_searchdialog.moc"
