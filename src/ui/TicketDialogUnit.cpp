#include "ui/TicketDialogUnit.h"

#include "datetime/DateTime.h"
#include "platform/CodePage.h"
#include "platform/DialogFrame.h"
#include "platform/FormFont.h"
#include "platform/FormGeometry.h"
#include "platform/RefusalSign.h"
#include "store/TicketUnit.h"
#include "ui/TicketNames.h"

#include <QLayout>
#include <QMessageBox>

#include <limits>

TTicketDialog* TicketDialog = nullptr;

namespace {

constexpr int ClientWidth = 318;
constexpr int ClientHeight = 300;
constexpr int Left = 787;
constexpr int Top = 186;
constexpr std::int32_t LowestNumber = 1;
constexpr std::int32_t HighestNumber = 1'000'000;

} // namespace

TTicketDialog::TTicketDialog(QWidget* parent)
    : TTicketDialog(BuiltWhenNeeded{}, parent) {
    BuildControls();
}

TTicketDialog::TTicketDialog(BuiltWhenNeeded, QWidget* parent)
    : ModalDialog(parent)
    , Ui::TicketDialog()
    , createdAt(NowDateTime()) {
    setFont(FormFont());
}

void TTicketDialog::BuildControls() {
    if (controlsBuilt)
        return;
    controlsBuilt = true;
    setupUi(this);
    CmbCompany->addItems(TicketNames::Companies());
    CmbClass->addItems(TicketNames::Classes());

    SetCloseOnlyFrame(this);
    SpinNumber->SetMinValue(LowestNumber);
    SpinNumber->SetMaxValue(HighestNumber);
    SpinNumber->SetIncrement(1);
    for (QLineEdit* edit : {EditFrom, EditTo}) {
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setValidator(new OneLineTextValidator(edit));
        SignRefusedInput(edit, QStringLiteral("Этот символ нельзя сохранить в файле билетов"));
    }
    FitToContents();
    move(Left, Top);
    KeepOnScreen(this);

    SetButtonResult(BtnSave, ModalResults::Ok, [this] { BtnSaveClick(); });
    SetButtonResult(BtnCancel, ModalResults::Cancel);
    ClearFieldsAt(createdAt);
}

TTicketDialog::~TTicketDialog() {
    if (::TicketDialog == this)
        ::TicketDialog = nullptr;
}

void TTicketDialog::FitToContents() {
    // The designed size where the font allows it: the label column as wide as its longest label
    // and three pixels from the controls, the controls as wide as the picker's date. A font that
    // needs more room widens or lengthens the window until nothing is cut. The user never
    // resizes it.
    setFixedSize(QSize(ClientWidth, ClientHeight).expandedTo(layout()->totalMinimumSize()));
}

void TTicketDialog::setVisible(bool visible) {
    if (visible)
        BuildControls();
    ModalDialog::setVisible(visible);
}

void TTicketDialog::showEvent(QShowEvent* event) {
    SpinNumber->setFocus(Qt::OtherFocusReason);
    SpinNumber->selectAll();
    ModalDialog::showEvent(event);
}

void TTicketDialog::LoadTicket(TTicket* ticket) {
    if (!ticket) {
        Ticket = nullptr;
        return;
    }
    // Built first: a first build clears the fields.
    BuildControls();
    Ticket = ticket;
    SpinNumber->SetValue(ticket->Number);
    try {
        DateTimePicker1->SetDateTime(ticket->DepartureTime);
    } catch (...) {
        // The edit is given up: a later Add must start from a cleared editor, not this ticket.
        ClearFields();
        throw;
    }
    // A text longer than its field shows its beginning.
    EditFrom->setText(CodePage::ToQString(ticket->FromPoint));
    EditFrom->setCursorPosition(0);
    EditTo->setText(CodePage::ToQString(ticket->ToPoint));
    EditTo->setCursorPosition(0);
    CmbCompany->SetItemIndex(ticket->CompanyIndex);
    CmbClass->SetItemIndex(ticket->ClassIndex);
}

void TTicketDialog::ClearFields() {
    BuildControls();
    ClearFieldsAt(NowDateTime());
}

void TTicketDialog::ClearFieldsAt(double departure) {
    DateTimePicker1->SetDateTime(departure);
    EditFrom->clear();
    EditTo->clear();
    SpinNumber->SetValue(LowestNumber);
    CmbCompany->SetItemIndex(0);
    CmbClass->SetItemIndex(0);
    Ticket = nullptr;
    NewTicket.reset();
}

void TTicketDialog::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok, this);
    box.setWindowModality(Qt::ApplicationModal);
    ExecMessageBox(box);
    ModalResult = ModalResults::None;
}

void TTicketDialog::BtnSaveClick() {
    BuildControls();
    const QString from = EditFrom->text();
    const QString to = EditTo->text();
    if (CodePage::Trimmed(from).isEmpty())
        return ShowError(QStringLiteral("Не введён пункт отправления!"));
    if (CodePage::Trimmed(to).isEmpty())
        return ShowError(QStringLiteral("Не введён пункт назначения!"));
    if (CmbCompany->ItemIndex() < 0)
        return ShowError(QStringLiteral("Не выбрана авиакомпания!"));
    if (CmbClass->ItemIndex() < 0)
        return ShowError(QStringLiteral("Не выбран класс салона!"));
    if (TTicket::Exists(SpinNumber->Value(), DateTimePicker1->DateTime(), Ticket))
        return ShowError(QStringLiteral("Такой билет уже был добавлен!"));
    // The fields refuse such text as it is typed, but a text set by the program bypasses them;
    // it would not read back from the ticket file as it was written.
    if (!CodePage::IsOneLineText(from))
        return ShowError(QStringLiteral("Пункт отправления содержит недопустимые символы!"));
    if (!CodePage::IsOneLineText(to))
        return ShowError(QStringLiteral("Пункт назначения содержит недопустимые символы!"));
    Commit();
}

void TTicketDialog::Commit() {
    const std::int32_t number = SpinNumber->Value();
    const double departure = DateTimePicker1->DateTime();
    const std::string from = CodePage::ToBytes(EditFrom->text());
    const std::string to = CodePage::ToBytes(EditTo->text());
    const std::int32_t company = CmbCompany->ItemIndex();
    const std::int32_t cabinClass = CmbClass->ItemIndex();
    if (!Ticket) {
        NewTicket = std::make_unique<TTicket>(departure, from, to, number, company, cabinClass);
        Ticket = NewTicket.get();
    } else
        Ticket->SetFields(departure, from, to, number, company, cabinClass);
    TTicket::Modified = true;
}

// The lists the two boxes were filled from, so that a name is known before they are built.
QString TTicketDialog::CompanyName(int index) const {
    return TicketNames::NameAt(TicketNames::Companies(), index);
}

QString TTicketDialog::ClassName(int index) const {
    return TicketNames::NameAt(TicketNames::Classes(), index);
}
