/*
 * Drives the ticket editor with simulated clicks and key strokes and checks what it shows, what it
 * refuses and what it writes into a TTicket. A test gets a new editor and a new answerer from
 * init, and cleanup destroys both and empties the static ticket list that tests share. Tests that
 * need the open editor usually pass a lambda to Run, which queues it with the answerer and blocks
 * in ShowModal; the lambda acts inside that modal loop and has to close the editor. The answerer
 * records the modal windows in order, the editor first at index 0, so refusal boxes start at index
 * 1. Results are mostly compared after the modal loop has ended.
 */
#include "ui/TicketDialogUnit.h"

#include "datetime/DateTime.h"
#include "platform/CodePage.h"
#include "platform/CompletingComboBox.h"
#include "platform/DateTimePicker.h"
#include "platform/FormFont.h"
#include "platform/ModalForm.h"
#include "platform/RefusalSign.h"
#include "platform/SpinEdit.h"
#include "store/TicketUnit.h"
#include "support/DateTimeValues.h"
#include "support/ModalAnswerer.h"
#include "support/Typing.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// QCOMPARE on doubles is fuzzy, with a relative tolerance of about 1e-12. At a day number near
// 45000 that is 4.5e-8 days, or almost 4 ms, so a departure that lost a few milliseconds would
// still pass. Comparing the bytes demands the identical value.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Tickets hold byte strings while the fields hold QString, so expected texts go through the same
// conversion. Such a comparison can't notice a wrong code page;
// newTicketIsCommittedUntrimmedAndNotListed therefore spells out one expected string byte by byte.
std::string Bytes(const QString& text) {
    return CodePage::ToBytes(text);
}

// The new ticket is handed to the static list and the returned pointer is for looking only: no
// test deletes it, and cleanup empties the list through TTicket::Clear.
TTicket* ListTicket(double departure, const QString& from, const QString& to, std::int32_t number,
                    std::int32_t company, std::int32_t cabinClass) {
    auto* ticket = new TTicket(departure, Bytes(from), Bytes(to), number, company, cabinClass);
    TTicket::Add(ticket);
    // As after reading a ticket file: nothing unsaved yet.
    TTicket::Modified = false;
    // With the flag lowered here, a later check that Modified is true proves that the save raised
    // it, not the setup.
    return ticket;
}

// Clicks into a field, selects what it holds and types over it.
void TypeInto(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string would send no key and leave the selected text in place, so emptying a
    // field needs Backspace on the selection.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        TypeText(field, text);
}

// The combo box's inner line edit is the widget that holds the focus, so the click and the keys go
// there.
void TypeInto(CompletingComboBox* combo, const QString& text) {
    TypeInto(combo->lineEdit(), text);
}

// Delivers the text in one piece, so the field accepts or refuses it as a whole, and tabs and line
// breaks arrive as text instead of as key strokes. The previous clipboard content is overwritten.
void PasteInto(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

// Qt Test finds the private slots by itself. A slot ending in _data fills the table for the slot
// of the same name without that ending, so the two must be renamed together, and init and cleanup
// run around each row of such a table.
class TestTicketDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void windowLooks();
    void rowsStandLabelLeftControlRight();
    void designedFontKeepsTheDesignedPlaces_data();
    void designedFontKeepsTheDesignedPlaces();
    void everyShowingStartsInTheSelectedNumber_data();
    void everyShowingStartsInTheSelectedNumber();
    void tabIntoAFieldSelectsItsText_data();
    void tabIntoAFieldSelectsItsText();
    void loadedTextsShowTheirBeginning();
    void refusalBoxHasACloseButtonOnly();
    void backspaceThenLeavingTheListChoosesNothing_data();
    void backspaceThenLeavingTheListChoosesNothing();
    void tabOrderFollowsTheRows();
    void companyAndClassLists();
    void startsCleared();
    void builtWhenShownStartsAsAtItsCreation();
    void builtWhenNeededTakesATicketBeforeShowing();

    void refusalsComeInOrder_data();
    void refusalsComeInOrder();
    void newTicketIsCommittedUntrimmedAndNotListed();
    void editedTicketIsOverwrittenInPlace();
    void savingAnUnchangedTicketIsAccepted();
    void duplicateNeedsTheExactDepartureTime_data();
    void duplicateNeedsTheExactDepartureTime();
    void cancelAfterRefusalsChangesNothing_data();
    void cancelAfterRefusalsChangesNothing();
    void enterAndEscapeDoNotCloseTheEditor();

    void numberIsReadAndClampedOnSave_data();
    void numberIsReadAndClampedOnSave();
    void loadedNumberIsClamped_data();
    void loadedNumberIsClamped();
    void loadShowsTheTicket();
    void loadedIndexOutsideItsListChoosesNothing();
    void changingTheDateKeepsTheLoadedTimeOfDay();
    void typedClassIsCompleted_data();
    void typedClassIsCompleted();

    void departureOutsideThePickerGivesUpTheEdit();
    void textFieldsRefuseWhatTheFileCannotHold_data();
    void textFieldsRefuseWhatTheFileCannotHold();
    void refusalSignLeavesTheNextFieldItsClick_data();
    void refusalSignLeavesTheNextFieldItsClick();
    void refusalSignGoesWithTheEditor();
    void textSetByTheProgramIsCheckedOnSave();
    void clearFieldsStartsANewTicket();

private:
    // Shows the editor modally; `inside` runs while it is open and must end it. The refusal
    // boxes it opens are answered with OK.
    int Run(const std::function<void()>& inside, int boxes = 0);
    void FillValid();

    // The tests reach the editor's controls directly as its members, or by object name through
    // findChild.
    std::unique_ptr<TTicketDialog> dialog;
    // Answers modal windows in the order in which they were queued; a test that expects a refusal
    // has to queue its answer before ShowModal blocks.
    std::unique_ptr<ModalAnswerer> answerer;
};

// The ticket list and its Modified flag are static and outlive a test, so they are cleared before
// the editor exists. Several tests expect Modified to be false without listing a ticket first and
// so rely on Clear leaving it that way. The editor's picker takes the current time during
// construction, which makes the departure differ from test to test.
void TestTicketDialog::init() {
    TTicket::Clear();
    dialog = std::make_unique<TTicketDialog>();
    answerer = std::make_unique<ModalAnswerer>();
}

// The editor goes before the list, so a listed ticket that it still points to is alive while its
// destructor runs.
void TestTicketDialog::cleanup() {
    // The editor frees a new ticket that nobody took.
    dialog.reset();
    answerer.reset();
    TTicket::Clear();
}

// The first queued action meets the editor itself, the following ones meet the refusal boxes.
// `boxes` must equal the number of refusals that `inside` provokes: with 1, the answerer has seen
// two windows at the end. Locals captured by reference in `inside` stay valid because ShowModal
// doesn't return before the editor is closed. A QCOMPARE that fails in the lambda leaves only the
// lambda, which is why values are better copied out and compared after Run.
int TestTicketDialog::Run(const std::function<void()>& inside, int boxes) {
    answerer->Inspect([inside](QWidget*) { inside(); });
    for (int i = 0; i < boxes; ++i)
        answerer->Then(ModalAnswerer::Click(QMessageBox::Ok));
    return dialog->ShowModal();
}

// The two points are the only fields that a cleared editor leaves blank. Number 1, the current
// time and the first company and class are already acceptable, so Save succeeds after this.
void TestTicketDialog::FillValid() {
    TypeInto(dialog->EditFrom, QStringLiteral("Москва"));
    TypeInto(dialog->EditTo, QStringLiteral("Омск"));
}

void TestTicketDialog::windowLooks() {
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Редактор билетов"));
    QCOMPARE(dialog->size(), QSize(318, 300));
    // Equal minimum and maximum sizes mean the user can't resize the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->pos(), QPoint(787, 186));
    QCOMPARE(dialog->font().families(), FormFont().families());
    QCOMPARE(dialog->font().pixelSize(), 16);
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint)));
    QCOMPARE(dialog->BtnSave->text(), QStringLiteral("Сохранить"));
    QCOMPARE(dialog->BtnCancel->text(), QStringLiteral("Отмена"));
    // Inside a QDialog, a default or auto-default button is pressed by Enter from another field.
    // enterAndEscapeDoNotCloseTheEditor checks the same rule with real key strokes.
    QVERIFY(!dialog->BtnSave->isDefault() && !dialog->BtnSave->autoDefault());
    QVERIFY(!dialog->BtnCancel->isDefault() && !dialog->BtnCancel->autoDefault());
    QVERIFY(dialog->BtnSave->geometry().right() < dialog->BtnCancel->geometry().left());
}

void TestTicketDialog::rowsStandLabelLeftControlRight() {
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Pairs in reading order from top to bottom; the loop depends on that order, as it compares
    // each row with the one before it.
    const QList<QPair<QLabel*, QWidget*>> rows = {
        {dialog->Label1, dialog->SpinNumber}, {dialog->Label2, dialog->DateTimePicker1},
        {dialog->Label3, dialog->EditFrom},   {dialog->Label4, dialog->EditTo},
        {dialog->Label5, dialog->CmbCompany}, {dialog->Label6, dialog->CmbClass}};
    const QStringList texts = {"Номер рейса",      "Время отправления", "Пункт отправления",
                               "Пункт назначения", "Авиакомпания",      "Класс"};
    // Starts above the window, so a first row standing at y = 0 would still pass.
    int previousBottom = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const auto [label, control] = rows[i];
        QCOMPARE(label->text(), texts[i]);
        // QRect::right() is the last pixel inside, that is x + width - 1. A label at x 6 with
        // width 148 ends at 153, which is left of a control at 157.
        QVERIFY(label->geometry().right() < control->geometry().left());
        QVERIFY(control->geometry().right() < 318);
        QVERIFY(control->geometry().top() > previousBottom);
        // The label's text fits beside its control.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        previousBottom = control->geometry().bottom();
    }
    // After the loop this holds the bottom of the class row, so the buttons must stand below the
    // last row and inside the height of 300.
    QVERIFY(dialog->BtnSave->geometry().top() > previousBottom);
    QVERIFY(dialog->BtnSave->geometry().bottom() < 300);
}

void TestTicketDialog::designedFontKeepsTheDesignedPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    // The rows stand 38 pixels apart: 12, 50 and so on to 12 + 5 * 38 = 202. The controls end at
    // 157 + 155 = 312, which leaves 6 pixels to the window's width of 318, the same margin as left
    // of the labels. The names are object names, looked up with findChild.
    QTest::newRow("first label") << "Label1" << QRect(6, 12, 148, 28);
    QTest::newRow("number") << "SpinNumber" << QRect(157, 12, 155, 28);
    QTest::newRow("picker") << "DateTimePicker1" << QRect(157, 50, 155, 28);
    QTest::newRow("last label") << "Label6" << QRect(6, 202, 148, 28);
    QTest::newRow("class") << "CmbClass" << QRect(157, 202, 155, 28);
    QTest::newRow("save") << "BtnSave" << QRect(16, 254, 136, 32);
    QTest::newRow("cancel") << "BtnCancel" << QRect(166, 254, 136, 32);
}

// The designed face is the package's fallback; other faces may widen or lengthen the window.
void TestTicketDialog::designedFontKeepsTheDesignedPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    // QFontInfo tells which face the system really picked, while the QFont itself just holds the
    // wish. Exact pixels make sense with the designed face alone, so other machines skip the row
    // instead of failing it.
    if (QFontInfo(FormFont()).family() != QLatin1String("Liberation Sans"))
        QSKIP("the designed face is not the windows' face here");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->size(), QSize(318, 300));
    auto* widget = dialog->findChild<QWidget*>(name);
    // A null here means that no child carries the object name from the table; stopping avoids
    // using a null pointer in the next line.
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
}

void TestTicketDialog::everyShowingStartsInTheSelectedNumber_data() {
    QTest::addColumn<bool>("edit");
    // Both rows start with a cancelled first use; they differ in whether the second showing is for
    // a new ticket (number 1) or for a loaded one (number 42).
    QTest::newRow("second add") << false;
    QTest::newRow("edit after an add") << true;
}

// The first use leaves the focus on Cancel; the next showing must not start there.
void TestTicketDialog::everyShowingStartsInTheSelectedNumber() {
    QFETCH(bool, edit);
    Run([&] {
        TypeInto(dialog->SpinNumber, QStringLiteral("7"));
        // The number is the first of eight tab stops, so seven Tabs lead to Cancel. The keys go to
        // the window, which passes them to whatever has the focus, as real key strokes would
        // travel.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->BtnCancel);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Space);
    });
    // Ends the first use: number 7 is replaced by 1 and the editor is set to create a new ticket.
    // In the edit row LoadTicket then puts 42 on top of that.
    dialog->ClearFields();
    if (edit)
        dialog->LoadTicket(
            ListTicket(At(2024, 3, 3), QStringLiteral("А"), QStringLiteral("Б"), 42, 0, 0));
    QWidget* focus = nullptr;
    QString selected;
    Run([&] {
        // Activation arrives through the event loop, and QApplication::focusWidget() is null until
        // a window of the application is active, so the focus is read after this wait.
        QTRY_VERIFY(QApplication::activeWindow() == dialog.get());
        focus = QApplication::focusWidget();
        // Has to be read before the typing below, which replaces the selection.
        selected = dialog->SpinNumber->selectedText();
        // Typed into whatever has the focus, not into SpinNumber by name, so a wrong starting
        // field also shows up in the final text comparison.
        TypeText(QApplication::focusWidget(), QStringLiteral("5"));
        dialog->close();
    });
    QCOMPARE(focus, dialog->SpinNumber);
    QCOMPARE(selected, edit ? QStringLiteral("42") : QStringLiteral("1"));
    // What is typed replaces the selected number.
    QCOMPARE(dialog->SpinNumber->text(), QStringLiteral("5"));
}

void TestTicketDialog::tabIntoAFieldSelectsItsText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("previous");
    // Cancel is the last stop, so this row also checks that Tab wraps round to the number.
    QTest::newRow("number, from Cancel") << "SpinNumber"
                                         << "BtnCancel";
    QTest::newRow("departure point") << "EditFrom"
                                     << "DateTimePicker1";
    QTest::newRow("destination") << "EditTo"
                                 << "EditFrom";
}

void TestTicketDialog::tabIntoAFieldSelectsItsText() {
    QFETCH(QString, field);
    QFETCH(QString, previous);
    auto* edit = dialog->findChild<QLineEdit*>(field);
    QString selected;
    Run([&] {
        FillValid();
        // Gives the number a text other than its initial 1, so that the selection to be found is a
        // freshly typed one.
        TypeInto(dialog->SpinNumber, QStringLiteral("1234"));
        // The previous field gets the focus without a Tab, so the selection found later comes from
        // the single Tab sent next.
        dialog->findChild<QWidget*>(previous)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        selected = edit->selectedText();
        dialog->close();
    });
    // Without this, an empty selection in an empty field would satisfy the comparison below.
    QVERIFY(!selected.isEmpty());
    QCOMPARE(selected, edit->text());
}

// QLineEdit::setText leaves the cursor at the end, and a text wider than the field then shows its
// tail. Position 0 in the three text fields means that loading moves the cursor back to the
// beginning.
void TestTicketDialog::loadedTextsShowTheirBeginning() {
    const QString longName =
        QStringLiteral("Петропавловск-Камчатский, аэропорт Елизово, терминал 2");
    dialog->LoadTicket(ListTicket(At(2024, 3, 3), longName, longName, 1, 4, 0));
    QCOMPARE(dialog->EditFrom->cursorPosition(), 0);
    QCOMPARE(dialog->EditTo->cursorPosition(), 0);
    QCOMPARE(dialog->CmbCompany->currentText(), QStringLiteral("Япония Эйрлайнз ( JAL )"));
    QCOMPARE(dialog->CmbCompany->lineEdit()->cursorPosition(), 0);
}

void TestTicketDialog::refusalBoxHasACloseButtonOnly() {
    Qt::WindowFlags flags;
    // Queued by hand rather than through Run, because the answer to the box has to read its window
    // flags as well. The points of a new editor are blank, so Save is refused and opens the box.
    answerer->Inspect([&](QWidget*) {
        QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
        QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
    });
    answerer->Then([&](QWidget* box) {
        flags = box->windowFlags();
        // ModalAnswerer::Click returns a handler; it is called at once with the box, after the
        // flags have been copied, because the box may be gone once it is answered.
        ModalAnswerer::Click(QMessageBox::Ok)(box);
    });
    dialog->ShowModal();
    QVERIFY(answerer->WaitUntilAnswered());
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // CustomizeWindowHint switches off the default title bar buttons, so just the ones asked for
    // explicitly appear.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void TestTicketDialog::backspaceThenLeavingTheListChoosesNothing_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    // "Эконом" completes to "Эконом-премиум"; Backspace leaves the name of the last class shown.
    QTest::newRow("class") << "CmbClass"
                           << "Эконом"
                           << "Эконом"
                           << "Не выбран класс салона!";
    // The typed text has one letter more than the first company's name, so it begins no name and
    // isn't completed. Backspace then leaves exactly that name, typed but not chosen.
    QTest::newRow("company") << "CmbCompany"
                             << "Эмирейтсы"
                             << "Эмирейтс"
                             << "Не выбрана авиакомпания!";
}

// A text that equals a name in the list isn't a choice by itself: after Backspace the index stays
// -1, also once the focus has left the list. Save has to go by the index and refuse, although the
// field looks filled in.
void TestTicketDialog::backspaceThenLeavingTheListChoosesNothing() {
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    auto* combo = dialog->findChild<CompletingComboBox*>(list);
    const int result = Run(
        [&] {
            FillValid();
            TypeInto(combo, typed);
            // The completed part of the text is selected, so for the class one Backspace removes
            // all of "-премиум", not a single letter.
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Backspace);
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
            // Either the combo box or its line edit may count as the focus holder, so both must
            // have lost it before Save is clicked.
            QTRY_VERIFY(!combo->hasFocus() && !combo->lineEdit()->hasFocus());
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
        },
        1);
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(result, ModalResults::Cancel);
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(combo->ItemIndex(), -1);
    // The editor and a single refusal box.
    QCOMPARE(answerer->Seen().size(), 2);
    QCOMPARE(answerer->Seen()[1].Text, message);
    QVERIFY(!dialog->Ticket);
}

void TestTicketDialog::tabOrderFollowsTheRows() {
    QList<QWidget*> visited;
    Run([&] {
        dialog->SpinNumber->setFocus();
        // The focus is recorded before each Tab, so the first entry is the number itself and the
        // eighth is Cancel; the last Tab merely wraps round. One Tab per control is expected from
        // the picker too, where a plain QDateTimeEdit would step through its sections.
        for (int i = 0; i < 8; ++i) {
            visited << QApplication::focusWidget();
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
        }
        dialog->close();
    });
    auto owner = [](QWidget* w) -> QWidget* {
        // The combo boxes' line edits hold the focus for them.
        if (auto* combo = qobject_cast<CompletingComboBox*>(w ? w->parentWidget() : nullptr))
            return combo;
        // Other widgets stand for themselves, and a null focus stays null, which makes the
        // comparison with the expected list fail.
        return w;
    };
    QList<QWidget*> owners;
    for (QWidget* w : visited)
        owners << owner(w);
    const QList<QWidget*> expected = {dialog->SpinNumber, dialog->DateTimePicker1, dialog->EditFrom,
                                      dialog->EditTo,     dialog->CmbCompany,      dialog->CmbClass,
                                      dialog->BtnSave,    dialog->BtnCancel};
    QCOMPARE(owners, expected);
}

// Tickets store the position in these lists, not the name. Inserting or reordering an entry would
// make existing tickets show another company or class, so the order is fixed here along with the
// spelling.
void TestTicketDialog::companyAndClassLists() {
    const QStringList companies = {"Эмирейтс",
                                   "Сингапур Эйрлайнз",
                                   "Катар Эйрвейз",
                                   "Кореан Эйр",
                                   "Япония Эйрлайнз ( JAL )",
                                   "Малайзия Эйрлайнз ( MAS )",
                                   "Тайские авиалинии",
                                   "Галф Эйр",
                                   "Этихад Эйрвэйз",
                                   "Катай Пасифик",
                                   "Турецкие Авиалинии",
                                   "Эйр Астана",
                                   "Азиана Эйрлайнз",
                                   "Драгонэйр",
                                   "Atlasjet Украина",
                                   "Верджин Америка",
                                   "Свис Эйр",
                                   "Люфтганза",
                                   "Финнэйр",
                                   "Эгейские Авиалинии"};
    const QStringList classes = {"Первый", "Бизнес", "Эконом-премиум", "Эконом-комфорт", "Эконом"};
    QCOMPARE(dialog->CmbCompany->count(), companies.size());
    QCOMPARE(dialog->CmbClass->count(), classes.size());
    for (int i = 0; i < companies.size(); ++i) {
        QCOMPARE(dialog->CompanyName(i), companies[i]);
        // Requires that each company name can be written as one line in the ticket code page.
        QVERIFY(CodePage::IsOneLineText(dialog->CompanyName(i)));
    }
    for (int i = 0; i < classes.size(); ++i)
        QCOMPARE(dialog->ClassName(i), classes[i]);
    // Valid company indexes are 0 to 19 and class indexes 0 to 4. Just outside, at -1, 20 and 5,
    // the answer is an empty string and not an error.
    QCOMPARE(dialog->CompanyName(-1), QString());
    QCOMPARE(dialog->CompanyName(20), QString());
    QCOMPARE(dialog->ClassName(5), QString());
}

void TestTicketDialog::startsCleared() {
    // The picker takes the clock during construction, so its value can't be known in advance; it
    // must lie between two readings taken around the constructor.
    const double before = NowDateTime();
    TTicketDialog fresh;
    const double after = NowDateTime();
    QCOMPARE(fresh.SpinNumber->text(), QStringLiteral("1"));
    QVERIFY(fresh.DateTimePicker1->DateTime() >= before);
    QVERIFY(fresh.DateTimePicker1->DateTime() <= after);
    QVERIFY(fresh.EditFrom->text().isEmpty());
    QVERIFY(fresh.EditTo->text().isEmpty());
    QCOMPARE(fresh.CmbCompany->ItemIndex(), 0);
    QCOMPARE(fresh.CmbCompany->currentText(), QStringLiteral("Эмирейтс"));
    QCOMPARE(fresh.CmbClass->ItemIndex(), 0);
    QCOMPARE(fresh.CmbClass->currentText(), QStringLiteral("Первый"));
    // No ticket means that the next successful save creates one.
    QVERIFY(!fresh.Ticket);
}

void TestTicketDialog::builtWhenShownStartsAsAtItsCreation() {
    // These readings enclose the constructor alone. The controls are built at the showing, after a
    // pause of 30 ms, so a picker that read the clock at that moment would exceed `after` and
    // fail.
    const double before = NowDateTime();
    TTicketDialog later{TTicketDialog::BuiltWhenNeeded{}};
    const double after = NowDateTime();
    // The controls come later than the editor: the picker keeps the moment of its creation.
    QTest::qWait(30);
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QCOMPARE(later.objectName(), QStringLiteral("TicketDialog"));
    // The editor from init was built in the ordinary way and serves as the model: both ways of
    // construction must give the same window.
    QCOMPARE(later.windowTitle(), dialog->windowTitle());
    QCOMPARE(later.windowFlags(), dialog->windowFlags());
    QCOMPARE(later.size(), dialog->size());
    QCOMPARE(later.pos(), QPoint(787, 186));
    QCOMPARE(later.font(), dialog->font());
    QCOMPARE(later.SpinNumber->text(), QStringLiteral("1"));
    QCOMPARE(later.focusWidget(), later.SpinNumber);
    QCOMPARE(later.SpinNumber->selectedText(), QStringLiteral("1"));
    QVERIFY(later.DateTimePicker1->DateTime() >= before);
    QVERIFY(later.DateTimePicker1->DateTime() <= after);
    QVERIFY(later.EditFrom->text().isEmpty());
    QVERIFY(later.EditTo->text().isEmpty());
    QCOMPARE(later.CmbCompany->currentText(), QStringLiteral("Эмирейтс"));
    QCOMPARE(later.CmbClass->currentText(), QStringLiteral("Первый"));
    QVERIFY(!later.Ticket);
}

void TestTicketDialog::builtWhenNeededTakesATicketBeforeShowing() {
    // As the Edit command does: the ticket first, then the showing.
    TTicket ticket(At(2024, 3, 3, 13, 5), Bytes(QStringLiteral("Москва")), "Rome", 42, 19, 4);
    // Declared after the ticket, so it is destroyed first and never holds a pointer to a dead
    // ticket.
    TTicketDialog later{TTicketDialog::BuiltWhenNeeded{}};
    // The names must be available before the editor has been shown; the index 19 is the last one
    // in the list.
    QCOMPARE(later.CompanyName(19), QStringLiteral("Эгейские Авиалинии"));
    later.LoadTicket(&ticket);
    QCOMPARE(later.Ticket, &ticket);
    QCOMPARE(later.SpinNumber->text(), QStringLiteral("42"));
    QCOMPARE(later.DateTimePicker1->text(), QStringLiteral("2024-03-03 13:05"));
    QCOMPARE(later.EditFrom->text(), QStringLiteral("Москва"));
    QCOMPARE(later.CmbCompany->currentText(), QStringLiteral("Эгейские Авиалинии"));
    QCOMPARE(later.CmbClass->currentText(), QStringLiteral("Эконом"));
    // Run shows the editor made by init, so this one needs its own queue entry and its own
    // ShowModal.
    answerer->Inspect([&](QWidget* window) {
        QCOMPARE(window, &later);
        QTest::mouseClick(later.BtnSave, Qt::LeftButton);
    });
    QCOMPARE(later.ShowModal(), ModalResults::Ok);
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(ticket.Number, 42);
}

void TestTicketDialog::refusalsComeInOrder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("cabinClass");
    QTest::addColumn<bool>("listedTwin");
    QTest::addColumn<QString>("message");
    // Marks a list that the test leaves untouched, to tell it from an empty string, which erases
    // the list's text.
    const QString keep = QStringLiteral("=");
    // The rows follow the order of the checks: departure point, destination, company, class,
    // duplicate. Most of them break several rules at once, often with a listed twin as well, and a
    // single box must name the first broken rule.
    QTest::newRow("both points blank")
        << ""
        << "" << keep << keep << true << "Не введён пункт отправления!";
    // Spaces and tabs alone count as blank.
    QTest::newRow("departure of spaces and tabs")
        << " \t  \t"
        << "Омск" << keep << keep << false << "Не введён пункт отправления!";
    QTest::newRow("destination blank") << "Москва"
                                       << "   "
                                       << ""
                                       << "" << true << "Не введён пункт назначения!";
    QTest::newRow("company erased, class too") << "Москва"
                                               << "Омск"
                                               << ""
                                               << "" << true << "Не выбрана авиакомпания!";
    QTest::newRow("company begins no airline")
        << "Москва"
        << "Омск"
        << "Аэрофлот" << keep << true << "Не выбрана авиакомпания!";
    // The company text is the beginning of a listed name and is completed, so the company passes
    // and the class is the first thing to be refused.
    QTest::newRow("class begins no class") << "Москва"
                                           << "Омск"
                                           << "Люфт"
                                           << "Люкс" << true << "Не выбран класс салона!";
    QTest::newRow("same number and departure listed")
        << "Москва"
        << "Омск" << keep << keep << true << "Такой билет уже был добавлен!";
}

void TestTicketDialog::refusalsComeInOrder() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, company);
    QFETCH(QString, cabinClass);
    QFETCH(bool, listedTwin);
    QFETCH(QString, message);
    // The twin takes the picker's exact time and the initial number 1, but other points, company
    // aside. The last row, with its points filled in differently, is still refused, so the points
    // don't matter for a duplicate.
    if (listedTwin)
        ListTicket(dialog->DateTimePicker1->DateTime(), QStringLiteral("А"), QStringLiteral("Б"), 1,
                   0, 0);
    bool openAfterRefusal = false;
    const int result = Run(
        [&] {
            PasteInto(dialog->EditFrom, from);
            PasteInto(dialog->EditTo, to);
            if (company != QLatin1String("="))
                TypeInto(dialog->CmbCompany, company);
            if (cabinClass != QLatin1String("="))
                TypeInto(dialog->CmbClass, cabinClass);
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            // Must be read before the click on Cancel, which closes the editor in either case.
            openAfterRefusal = dialog->isVisible();
            QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
        },
        1);
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(result, ModalResults::Cancel);
    QVERIFY(openAfterRefusal);
    QCOMPARE(answerer->Seen().size(), 2);
    const ModalWindowSeen& box = answerer->Seen()[1];
    QCOMPARE(box.Text, message);
    QCOMPARE(box.Caption, QStringLiteral("Ошибка"));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A refused save followed by Cancel leaves no half-made ticket behind, and the unsaved flag
    // stays down.
    QVERIFY(!dialog->Ticket);
    QVERIFY(!TTicket::Modified);
}

void TestTicketDialog::newTicketIsCommittedUntrimmedAndNotListed() {
    // The picker shows the time to the minute only, yet the untouched departure must be saved bit
    // for bit, seconds and milliseconds included.
    const double departure = dialog->DateTimePicker1->DateTime();
    const int result = Run([&] {
        TypeInto(dialog->SpinNumber, QStringLiteral("4321"));
        TypeInto(dialog->EditFrom, QStringLiteral(" Санкт-Петербург "));
        TypeInto(dialog->EditTo, QStringLiteral("Нью-Йорк №1"));
        // Lower case letters are enough: the list completes this to the entry at index 14.
        TypeInto(dialog->CmbCompany, QStringLiteral("atlas"));
        // The text is the full name of class 4, but completion takes the first entry that begins
        // with it, so index 2 is committed.
        TypeInto(dialog->CmbClass, QStringLiteral("Эконом"));
        QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
    });
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(result, ModalResults::Ok);
    TTicket* ticket = dialog->Ticket;
    QVERIFY(ticket);
    // Saving hands over the ticket through dialog->Ticket and leaves the list empty; adding it is
    // the caller's task.
    QVERIFY(!TTicket::First);
    QCOMPARE(ticket->Number, 4321);
    QVERIFY(SameBits(ticket->DepartureTime, departure));
    QCOMPARE(ticket->FromPoint, Bytes(QStringLiteral(" Санкт-Петербург ")));
    // The expected bytes are written out, so the code page itself is tested: the numero sign must
    // become the single byte B9. The literal is split because a hex escape takes in all hex digits
    // that follow, and "\xB91" would be read as one number.
    QCOMPARE(ticket->ToPoint, std::string("\xCD\xFC\xFE-\xC9\xEE\xF0\xEA \xB9"
                                          "1"));
    QCOMPARE(ticket->CompanyIndex, 14);
    QCOMPARE(ticket->ClassIndex, 2);
    QVERIFY(TTicket::Modified);
}

void TestTicketDialog::editedTicketIsOverwrittenInPlace() {
    // Has seconds and milliseconds that the picker doesn't display, so a save that rebuilt the
    // time from the visible text would change the bits.
    const double departure = At(2024, 3, 3, 13, 5, 7, 250);
    ListTicket(1.0, QStringLiteral("А"), QStringLiteral("Б"), 1, 0, 0);
    TTicket* edited =
        ListTicket(departure, QStringLiteral("Рим"), QStringLiteral("Сочи"), 77, 3, 1);
    ListTicket(2.0, QStringLiteral("В"), QStringLiteral("Г"), 2, 0, 0);
    dialog->LoadTicket(edited);
    const int result = Run([&] {
        TypeInto(dialog->EditTo, QStringLiteral("Казань"));
        TypeInto(dialog->CmbCompany, QStringLiteral("Ф"));
        QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
    });
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(result, ModalResults::Ok);
    QCOMPARE(dialog->Ticket, edited);
    // GetAt counts from 1. The edited ticket was added between two others and must still be the
    // second, the same object rather than a replacement.
    QCOMPARE(TTicket::GetAt(2), edited);
    QCOMPARE(edited->Number, 77);
    QVERIFY(SameBits(edited->DepartureTime, departure));
    QCOMPARE(edited->FromPoint, Bytes(QStringLiteral("Рим")));
    QCOMPARE(edited->ToPoint, Bytes(QStringLiteral("Казань")));
    // One letter suffices, as a single company begins with it: index 18.
    QCOMPARE(edited->CompanyIndex, 18);
    QCOMPARE(edited->ClassIndex, 1);
    QVERIFY(TTicket::Modified);
}

// The ticket being edited has its own number and departure, so the search for duplicates must pass
// over it. A save counts as a modification even when no value differs.
void TestTicketDialog::savingAnUnchangedTicketIsAccepted() {
    TTicket* edited = ListTicket(45000.5, QStringLiteral("Рим"), QStringLiteral("Сочи"), 9, 0, 4);
    dialog->LoadTicket(edited);
    const int result = Run([&] { QTest::mouseClick(dialog->BtnSave, Qt::LeftButton); });
    QCOMPARE(result, ModalResults::Ok);
    QVERIFY(answerer->Seen().size() == 1);
    QVERIFY(TTicket::Modified);
    QVERIFY(SameBits(edited->DepartureTime, 45000.5));
    // Loading selects by index. Had the class name gone through completion, 4 would have turned
    // into 2, whose name begins with the same text.
    QCOMPARE(edited->ClassIndex, 4);
}

void TestTicketDialog::duplicateNeedsTheExactDepartureTime_data() {
    QTest::addColumn<double>("otherDeparture");
    QTest::addColumn<bool>("refused");
    const double departure = At(2024, 5, 1, 10, 30, 0, 0);
    QTest::newRow("same instant") << departure << true;
    // One millisecond is about 1.16e-8 of a day. That is enough to make two departures different,
    // so the comparison must be exact, with no tolerance and no rounding to the minute shown.
    QTest::newRow("one millisecond later") << At(2024, 5, 1, 10, 30, 0, 1) << false;
    QTest::newRow("same date, another time") << At(2024, 5, 1, 11, 30) << false;
}

void TestTicketDialog::duplicateNeedsTheExactDepartureTime() {
    QFETCH(double, otherDeparture);
    QFETCH(bool, refused);
    // Must stay equal to the departure in the data function, or the row "same instant" would no
    // longer describe a duplicate.
    const double departure = At(2024, 5, 1, 10, 30, 0, 0);
    // Two tickets as a file may hold them; one of them is edited.
    TTicket* edited = ListTicket(departure, QStringLiteral("А"), QStringLiteral("Б"), 5, 0, 0);
    ListTicket(otherDeparture, QStringLiteral("А"), QStringLiteral("Б"), 5, 0, 0);
    dialog->LoadTicket(edited);
    const int result = Run(
        [&] {
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            // When the save is accepted the editor has already closed and there is nothing left to
            // cancel.
            if (dialog->isVisible())
                QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
        },
        refused ? 1 : 0);
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(result, refused ? ModalResults::Cancel : ModalResults::Ok);
    // value(1) gives a default entry if no box was seen, so a missing refusal shows up as a text
    // mismatch instead of an out of range access.
    if (refused)
        QCOMPARE(answerer->Seen().value(1).Text, QStringLiteral("Такой билет уже был добавлен!"));
    QCOMPARE(TTicket::Modified, !refused);
}

void TestTicketDialog::cancelAfterRefusalsChangesNothing_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("new ticket, Cancel") << false << false;
    QTest::newRow("edited ticket, Cancel") << true << false;
    QTest::newRow("edited ticket, close button") << true << true;
}

// Provokes two refusals, a blank departure point and then an erased class, with valid changes
// typed in between. Neither those changes nor the refusals may reach the ticket, whichever way the
// editor is left.
void TestTicketDialog::cancelAfterRefusalsChangesNothing() {
    QFETCH(bool, editing);
    QFETCH(bool, closeButton);
    TTicket* edited = ListTicket(45000.25, QStringLiteral("Рим"), QStringLiteral("Сочи"), 9, 2, 3);
    // Loading null leaves the fields as init made them, so the first row works on a new ticket
    // while another one is listed.
    dialog->LoadTicket(editing ? edited : nullptr);
    const int result = Run(
        [&] {
            TypeInto(dialog->EditFrom, QString());
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            TypeInto(dialog->EditFrom, QStringLiteral("Париж"));
            TypeInto(dialog->EditTo, QStringLiteral("Омск"));
            TypeInto(dialog->CmbClass, QString());
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            if (closeButton)
                dialog->close();
            else
                QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
        },
        2);
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(result, ModalResults::Cancel);
    QCOMPARE(answerer->Seen().size(), 3);
    QCOMPARE(answerer->Seen()[1].Text, QStringLiteral("Не введён пункт отправления!"));
    QCOMPARE(answerer->Seen()[2].Text, QStringLiteral("Не выбран класс салона!"));
    // Cancel keeps the pointer to the edited ticket; for a new ticket there is none, as no save
    // went through.
    QCOMPARE(dialog->Ticket, editing ? edited : nullptr);
    // First and Last are the same ticket, so nothing was added to the list.
    QCOMPARE(TTicket::First, edited);
    QCOMPARE(TTicket::Last, edited);
    QCOMPARE(edited->FromPoint, Bytes(QStringLiteral("Рим")));
    QCOMPARE(edited->ToPoint, Bytes(QStringLiteral("Сочи")));
    QCOMPARE(edited->ClassIndex, 3);
    QVERIFY(!TTicket::Modified);
}

void TestTicketDialog::enterAndEscapeDoNotCloseTheEditor() {
    bool open = false;
    const int result = Run([&] {
        FillValid();
        // Return is tried in a plain text field and then in a list with a completed text, since
        // the two handle the key in different widgets.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        TypeInto(dialog->CmbClass, QStringLiteral("Б"));
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        open = dialog->isVisible();
        // Tab to Save and press it with Space.
        dialog->CmbClass->setFocus();
        // Save is the next stop after the class list. A button with the focus reacts to Space even
        // though it isn't a default button.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->BtnSave);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Space);
    });
    QVERIFY(open);
    QCOMPARE(result, ModalResults::Ok);
    // The class completed from one letter must survive Return and Escape.
    QCOMPARE(dialog->Ticket->ClassIndex, 1);
}

void TestTicketDialog::numberIsReadAndClampedOnSave_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("committed");
    QTest::addColumn<QString>("shownAfter");
    // The committed number lies between 1 and 1000000. A text that is no whole number ("", "-",
    // "12.5") commits 1 but stays on display as typed, whereas a number outside the range is
    // replaced on display too, so 2000000 becomes 1000000. "007" is in range, so its zeros stay
    // visible while 7 is committed.
    QTest::newRow("emptied") << "" << 1 << "";
    QTest::newRow("zero") << "0" << 1 << "1";
    QTest::newRow("above the bound") << "2000000" << 1000000 << "1000000";
    QTest::newRow("lone minus") << "-" << 1 << "-";
    QTest::newRow("decimal separator") << "12.5" << 1 << "12.5";
    QTest::newRow("leading zeros") << "007" << 7 << "007";
}

void TestTicketDialog::numberIsReadAndClampedOnSave() {
    QFETCH(QString, typed);
    QFETCH(int, committed);
    QFETCH(QString, shownAfter);
    // The row "12.5" types a point, so the separator is set here instead of depending on its
    // default.
    dialog->SpinNumber->DecimalSeparator = QStringLiteral(".");
    const int result = Run([&] {
        FillValid();
        TypeInto(dialog->SpinNumber, typed);
        QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
    });
    QCOMPARE(result, ModalResults::Ok);
    QCOMPARE(dialog->Ticket->Number, committed);
    QCOMPARE(dialog->SpinNumber->text(), shownAfter);
}

void TestTicketDialog::loadedNumberIsClamped_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("committed");
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -40 << 1;
    QTest::newRow("five million") << 5000000 << 1000000;
}

// The clamped number appears as soon as the ticket is loaded, and a plain Save writes it back: a
// ticket with number 0 leaves the editor with number 1 although the user changed nothing.
void TestTicketDialog::loadedNumberIsClamped() {
    QFETCH(int, number);
    QFETCH(int, committed);
    TTicket* edited =
        ListTicket(45000.5, QStringLiteral("Рим"), QStringLiteral("Сочи"), number, 0, 0);
    dialog->LoadTicket(edited);
    QCOMPARE(dialog->SpinNumber->text(), QString::number(committed));
    Run([&] { QTest::mouseClick(dialog->BtnSave, Qt::LeftButton); });
    QCOMPARE(edited->Number, committed);
}

void TestTicketDialog::loadShowsTheTicket() {
    // This ticket lives on the stack and dies before cleanup destroys the editor. Loading null at
    // the end makes the editor let go of it first.
    TTicket ticket(At(2024, 3, 3, 13, 5), Bytes(QStringLiteral("Москва")), "Rome", 42, 19, 4);
    dialog->LoadTicket(&ticket);
    QCOMPARE(dialog->Ticket, &ticket);
    QCOMPARE(dialog->SpinNumber->text(), QStringLiteral("42"));
    QCOMPARE(dialog->DateTimePicker1->text(), QStringLiteral("2024-03-03 13:05"));
    QCOMPARE(dialog->EditFrom->text(), QStringLiteral("Москва"));
    QCOMPARE(dialog->EditTo->text(), QStringLiteral("Rome"));
    QCOMPARE(dialog->CmbCompany->currentText(), QStringLiteral("Эгейские Авиалинии"));
    QCOMPARE(dialog->CmbClass->currentText(), QStringLiteral("Эконом"));
    // None changes only Ticket.
    dialog->LoadTicket(nullptr);
    QVERIFY(!dialog->Ticket);
    // The other fields keep what they showed; emptying them is the job of ClearFields.
    QCOMPARE(dialog->SpinNumber->text(), QStringLiteral("42"));
}

void TestTicketDialog::loadedIndexOutsideItsListChoosesNothing() {
    // The lists have 20 and 5 entries, so company 20 is the first index past its end and class 7
    // lies further out.
    TTicket* edited = ListTicket(45000.5, QStringLiteral("Рим"), QStringLiteral("Сочи"), 3, 20, 7);
    dialog->LoadTicket(edited);
    QCOMPARE(dialog->CmbCompany->ItemIndex(), -1);
    QVERIFY(dialog->CmbCompany->currentText().isEmpty());
    QCOMPARE(dialog->CmbClass->ItemIndex(), -1);
    const int result = Run(
        [&] {
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            // Mends the company, so the second Save gets past that check and stops at the class.
            TypeInto(dialog->CmbCompany, QStringLiteral("э"));
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
        },
        2);
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(result, ModalResults::Cancel);
    QCOMPARE(answerer->Seen()[1].Text, QStringLiteral("Не выбрана авиакомпания!"));
    QCOMPARE(answerer->Seen()[2].Text, QStringLiteral("Не выбран класс салона!"));
    // The out of range index isn't corrected by loading or by a refused save; the ticket keeps it
    // after Cancel.
    QCOMPARE(edited->CompanyIndex, 20);
}

void TestTicketDialog::changingTheDateKeepsTheLoadedTimeOfDay() {
    const double departure = At(2024, 3, 3, 13, 5, 42, 917);
    TTicket* edited = ListTicket(departure, QStringLiteral("Рим"), QStringLiteral("Сочи"), 3, 0, 0);
    dialog->LoadTicket(edited);
    Run([&] {
        QTest::mouseClick(dialog->DateTimePicker1->findChild<QLineEdit*>(), Qt::LeftButton);
        // Keys typed into a date-time field go to its selected section, so the day and then the
        // hour are selected before their digits are typed.
        dialog->DateTimePicker1->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(dialog->DateTimePicker1, QStringLiteral("20"));
        dialog->DateTimePicker1->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(dialog->DateTimePicker1, QStringLiteral("07"));
        QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
    });
    // The whole part of a departure counts days and the fraction is the time of day. Typing day 20
    // must change the whole part to 20 March.
    QCOMPARE(std::trunc(edited->DepartureTime), double(DaysFromDate(2024, 3, 20)));
    DateTimeParts parts;
    QVERIFY(DecodeDateTime(edited->DepartureTime, parts));
    // The hour 07 typed above must have no effect: the save takes the date from the picker but the
    // time of day, 13:05:42.917, from the loaded ticket.
    QCOMPARE(QTime(parts.Hour, parts.Minute, parts.Second, parts.Millisecond),
             QTime(13, 5, 42, 917));
}

void TestTicketDialog::typedClassIsCompleted_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    // Completion ignores case and takes the first entry with that beginning. "эконом-к" passes
    // over index 2 and gives 3, shown in the list's own capitals.
    QTest::newRow("Б") << "Б" << 1 << "Бизнес";
    QTest::newRow("Эконом") << "Эконом" << 2 << "Эконом-премиум";
    QTest::newRow("эконом-к") << "эконом-к" << 3 << "Эконом-комфорт";
}

void TestTicketDialog::typedClassIsCompleted() {
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QString shownWhileOpen;
    Run([&] {
        FillValid();
        TypeInto(dialog->CmbClass, typed);
        // Read before Save, so it proves that the completion happens during typing and not at the
        // save.
        shownWhileOpen = dialog->CmbClass->currentText();
        QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
    });
    QCOMPARE(shownWhileOpen, shown);
    QCOMPARE(dialog->Ticket->ClassIndex, index);
}

// The departure in 1700 is outside what the picker accepts, so LoadTicket throws. It must not stay
// attached to the ticket, or the next Save would overwrite it with whatever the fields hold.
void TestTicketDialog::departureOutsideThePickerGivesUpTheEdit() {
    TTicket* edited =
        ListTicket(At(1700, 1, 1, 12, 0), QStringLiteral("Рим"), QStringLiteral("Сочи"), 55, 0, 0);
    try {
        dialog->LoadTicket(edited);
        QFAIL("no error");
    } catch (const std::exception& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Failed to set calendar date or time"));
    }
    // The null pointer is what turns the next save into the creation of a new ticket.
    QVERIFY(!dialog->Ticket);
    // A later Add creates a new ticket instead of overwriting that one.
    Run([&] {
        FillValid();
        QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
    });
    QVERIFY(dialog->Ticket && dialog->Ticket != edited);
    QCOMPARE(edited->FromPoint, Bytes(QStringLiteral("Рим")));
    QCOMPARE(edited->Number, 55);
}

void TestTicketDialog::textFieldsRefuseWhatTheFileCannotHold_data() {
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    // "Рим" is what the field holds beforehand. Finding it unchanged means the input was refused,
    // and the test derives the expected sign text from that.
    QTest::newRow("typed greek letter") << false << "Αθήνα"
                                        << "Рим";
    QTest::newRow("typed chinese") << false << "北京"
                                   << "Рим";
    // The letters themselves fit the code page; the line break is what gets the paste refused.
    QTest::newRow("pasted two lines") << true << "Москва\r\nОмск"
                                      << "Рим";
    // A paste is refused as a whole: the Cyrillic part before the emoji must not get in either.
    QTest::newRow("pasted emoji") << true << "Москва \U0001F600"
                                  << "Рим";
    QTest::newRow("pasted cyrillic") << true << "Тверь"
                                     << "Тверь";
    // This character is part of the code page, as the byte B9, so it is accepted and appended to
    // the existing text.
    QTest::newRow("typed numero sign") << false << "№"
                                       << "Рим№";
}

void TestTicketDialog::textFieldsRefuseWhatTheFileCannotHold() {
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QStringList signs;
    Run([&] {
        for (QLineEdit* field : {dialog->EditFrom, dialog->EditTo}) {
            TypeInto(field, QStringLiteral("Рим"));
            if (paste) {
                PasteInto(field, input);
            } else {
                // Typing continues after the existing text, so an accepted character gives "Рим№".
                // PasteInto selects the content first, so an accepted paste replaces it.
                QTest::keyClick(field, Qt::Key_End);
                TypeText(field, input);
            }
            // Has to be looked up before the loop clicks into the next field, because the sign
            // disappears when its field is left.
            const auto* sign = qobject_cast<QLabel*>(ShownRefusalSign(field));
            signs << (sign ? sign->text() : QString());
        }
        QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
    });
    // A refusal is explained beside the field, nothing modal.
    const bool refused = shown == QStringLiteral("Рим");
    const QString sign =
        refused ? QStringLiteral("Этот символ нельзя сохранить в файле билетов") : QString();
    // One entry for each of the two fields; an empty string stands for no sign.
    QCOMPARE(signs, QStringList({sign, sign}));
    QCOMPARE(dialog->EditFrom->text(), shown);
    QCOMPARE(dialog->EditTo->text(), shown);
    // Save created a ticket in the refused rows too, so a refusal leaves the field with a text
    // that can be stored.
    QCOMPARE(dialog->Ticket->FromPoint, Bytes(shown));
}

// Where the editor stands: the sign beside it on the right, or on the left when the screen ends.
void TestTicketDialog::refusalSignLeavesTheNextFieldItsClick_data() {
    QTest::addColumn<bool>("atTheRightEdge");
    QTest::newRow("room on the right") << false;
    QTest::newRow("at the screen's right edge") << true;
}

void TestTicketDialog::refusalSignLeavesTheNextFieldItsClick() {
    QFETCH(bool, atTheRightEdge);
    QWidget* sign = nullptr;
    QRect signPlace;
    QStringList covered;
    bool takesInput = true;
    QWidget* clicked = nullptr;
    Run([&] {
        const QRect screen = dialog->screen()->availableGeometry();
        // QRect::right() is one less than the real edge, hence the + 1. On an area from 0 to 1920
        // with a frame 320 wide, 1919 + 1 - 320 = 1600, and the frame ends exactly at the edge.
        dialog->move(atTheRightEdge ? screen.right() + 1 - dialog->frameGeometry().width()
                                    : screen.left(),
                     screen.top());
        TypeInto(dialog->EditFrom, QStringLiteral("Рим"));
        TypeText(dialog->EditFrom, QStringLiteral("α"));
        sign = ShownRefusalSign(dialog->EditFrom);
        if (sign) {
            // Copied while the editor is open; after Run the sign's pointer is merely tested for
            // null and not followed.
            signPlace = sign->geometry();
            // The sign must let clicks through as a window and as a widget and must refuse the
            // focus; one missing property is enough to set this.
            takesInput = !(sign->windowFlags() & Qt::WindowTransparentForInput) ||
                         !sign->testAttribute(Qt::WA_TransparentForMouseEvents) ||
                         sign->focusPolicy() != Qt::NoFocus;
            for (QWidget* control : dialog->findChildren<QWidget*>()) {
                // The sign's geometry is in screen coordinates, so the control's rectangle is
                // mapped there before the two are compared. Controls that can't take the focus,
                // such as labels, may be covered.
                const QRect place(control->mapToGlobal(QPoint(0, 0)), control->size());
                if (control->isVisible() && control->focusPolicy() != Qt::NoFocus &&
                    place.intersects(signPlace))
                    covered << control->objectName();
            }
        }
        // A click where the platform puts it, into the window at the next field, then typing
        // where the keys go.
        const QPoint next = dialog->EditTo->mapTo(dialog.get(), QPoint(8, 8));
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, next);
        clicked = QApplication::focusWidget();
        TypeText(clicked, QStringLiteral("Сочи"));
        QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
    });
    QVERIFY(sign);
    QVERIFY(!takesInput);
    QCOMPARE(covered, QStringList());
    // The sign must stand beside the whole frame, title bar included, and still fit on the screen,
    // on whichever side it is shown.
    QVERIFY(!signPlace.intersects(dialog->frameGeometry()));
    QVERIFY(dialog->screen()->availableGeometry().contains(signPlace));
    QCOMPARE(clicked, dialog->EditTo);
    QCOMPARE(dialog->EditTo->text(), QStringLiteral("Сочи"));
    QCOMPARE(dialog->EditFrom->text(), QStringLiteral("Рим"));
    // Left, the field needs no more explaining.
    QVERIFY(!ShownRefusalSign(dialog->EditFrom));
}

void TestTicketDialog::refusalSignGoesWithTheEditor() {
    bool shown = false;
    Run([&] {
        TypeInto(dialog->EditTo, QStringLiteral("Рим"));
        TypeText(dialog->EditTo, QStringLiteral("北"));
        shown = ShownRefusalSign(dialog->EditTo) != nullptr;
        // The field still has the focus here, so the sign has to vanish because the editor closes
        // and not because the field is left.
        dialog->close();
    });
    QVERIFY(shown);
    QVERIFY(!ShownRefusalSign(dialog->EditTo));
}

void TestTicketDialog::textSetByTheProgramIsCheckedOnSave() {
    const int result = Run(
        [&] {
            FillValid();
            // setText doesn't pass through the checks made on typed and pasted input, so such a
            // text gets as far as Save, which must refuse it with a box. The destination is tried
            // first and then mended, so that the second box can only concern the departure point.
            dialog->EditTo->setText(QStringLiteral("Αθήνα"));
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            dialog->EditTo->setText(QStringLiteral("Омск"));
            // Both letters can be stored, but the point has to be a single line.
            dialog->EditFrom->setText(QStringLiteral("a\nb"));
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
        },
        2);
    QVERIFY(answerer->WaitUntilAnswered());
    QCOMPARE(result, ModalResults::Cancel);
    QCOMPARE(answerer->Seen()[1].Text,
             QStringLiteral("Пункт назначения содержит недопустимые символы!"));
    QCOMPARE(answerer->Seen()[2].Text,
             QStringLiteral("Пункт отправления содержит недопустимые символы!"));
    QVERIFY(!dialog->Ticket);
    QVERIFY(!TTicket::Modified);
}

void TestTicketDialog::clearFieldsStartsANewTicket() {
    TTicket* edited = ListTicket(45000.5, QStringLiteral("Рим"), QStringLiteral("Сочи"), 9, 3, 4);
    dialog->LoadTicket(edited);
    // The loaded departure, day 45000.5, lies in the past, so a picker at or after this reading
    // must have been set anew to the current time.
    const double before = NowDateTime();
    dialog->ClearFields();
    QVERIFY(!dialog->Ticket);
    QCOMPARE(dialog->SpinNumber->text(), QStringLiteral("1"));
    QVERIFY(dialog->DateTimePicker1->DateTime() >= before);
    QVERIFY(dialog->EditFrom->text().isEmpty() && dialog->EditTo->text().isEmpty());
    QCOMPARE(dialog->CmbCompany->ItemIndex(), 0);
    QCOMPARE(dialog->CmbClass->ItemIndex(), 0);
    // ClearFields lets go of the ticket before resetting the fields' meaning for a new one; the
    // listed ticket keeps its own number.
    QCOMPARE(edited->Number, 9);
}

// Creates the QApplication that widgets need and runs the tests. The class with Q_OBJECT is
// defined in a .cpp file, so the generated .moc file has to be included after it.
QTEST_MAIN(TestTicketDialog)
#include "tst_ticketdialog.moc"
