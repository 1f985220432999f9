#include "ui/SearchDialogUnit.h"

#include "platform/CodePage.h"
#include "platform/FormFont.h"
#include "platform/FormGeometry.h"
#include "platform/Guard.h"
#include "platform/StringGrid.h"
#include "store/TicketUnit.h"
#include "ui/FoundTickets.h"
#include "ui/TicketNames.h"
#include "ui/TicketTableModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

TSearchDialog* SearchDialog = nullptr;

namespace {

constexpr QRect OuterGeometry(570, 15, 1093, 480);

// The field list's index is the column read; no chosen field reads column -1, which fails as
// an out-of-range list index.
class EListError : public std::out_of_range {
public:
    explicit EListError(int index)
        : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}
};

// Copies the tickets of the table's rows, first to last, whose `matches` holds: the rows are
// the list's tickets in list order. Each is copied while it is at hand.
template <class Match> void CopyTicketsWhere(FoundTickets& found, Match matches) {
    for (const TTicket* ticket = TTicket::First; ticket; ticket = ticket->Next)
        if (matches(*ticket))
            found.Append(*ticket);
}

// The number whose decimal text, as the table writes it, is `value`: no sign but a minus, no
// leading zeros. None for any other text, which no number's cell holds.
std::optional<std::int32_t> NumberWritten(const QString& value) {
    bool read = false;
    const int number = value.toInt(&read);
    if (!read || QString::number(number) != value)
        return std::nullopt;
    return number;
}

// Which of a list's indices show as `value`; an index outside the list shows as the empty text.
auto NameMatch(const QStringList& names, const QString& value) {
    std::vector<bool> shows;
    for (const QString& name : names)
        shows.push_back(name == value);
    return [shows, outside = value.isEmpty()](std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < shows.size()
                   ? static_cast<bool>(shows[static_cast<std::size_t>(index)])
                   : outside;
    };
}

// Each column compared as its cells are written, without writing them: the points as the list's
// code-page bytes, the numbers and names as what they stand for, the dates once per day.
void CopyTicketsShowing(const TicketTableModel& table, int column, const QString& value,
                        FoundTickets& found) {
    switch (column) {
    case NumberColumn: {
        const std::optional<std::int32_t> number = NumberWritten(value);
        return CopyTicketsWhere(found,
                                [&](const TTicket& t) { return number && t.Number == *number; });
    }
    case DateColumn: {
        DateTimeTextMatch date(*table.DateForm(), value);
        return CopyTicketsWhere(found,
                                [&](const TTicket& t) { return date.Matches(t.DepartureTime); });
    }
    case FromColumn:
    case ToColumn: {
        // A character outside the code page is in no ticket.
        const std::optional<std::string> bytes = CodePage::ExactBytes(value);
        if (!bytes)
            return;
        const auto& point = column == FromColumn ? &TTicket::FromPoint : &TTicket::ToPoint;
        return CopyTicketsWhere(found, [&](const TTicket& t) { return t.*point == *bytes; });
    }
    case CompanyColumn: {
        const auto company = NameMatch(TicketNames::Companies(), value);
        return CopyTicketsWhere(found, [&](const TTicket& t) { return company(t.CompanyIndex); });
    }
    case ClassColumn: {
        const auto cabinClass = NameMatch(TicketNames::Classes(), value);
        return CopyTicketsWhere(found, [&](const TTicket& t) { return cabinClass(t.ClassIndex); });
    }
    default:
        throw EListError(column);
    }
}

} // namespace

TSearchDialog::TSearchDialog(QWidget* parent)
    : TSearchDialog(BuiltWhenNeeded{}, parent) {
    BuildControls();
}

TSearchDialog::TSearchDialog(BuiltWhenNeeded, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , Ui::SearchDialog() {
    setFont(FormFont());
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TSearchDialog::BuildControls() {
    if (controlsBuilt)
        return;
    controlsBuilt = true;
    setupUi(this);
    // Enter and Space press the button that has the focus; no button answers Enter elsewhere.
    for (QPushButton* button : {BtnFind, BtnReset, BtnClose})
        button->setAutoDefault(true);
    EditValue->setMaxLength(std::numeric_limits<int>::max());
    results = new FoundTicketsModel(this);
    StringGrid1->setModel(results);
    StringGrid1->SetSelection(StringGrid::SelectionKind::Block);
    // The first control of the tab order has the focus when the window first shows; the toolkit
    // would pick the first one created.
    StringGrid1->setFocus();
    SetOuterGeometry(this, OuterGeometry);
    ConnectHandlers();
    FormCreate();
}

void TSearchDialog::setVisible(bool visible) {
    if (visible)
        BuildControls();
    QWidget::setVisible(visible);
}

TSearchDialog::~TSearchDialog() {
    if (::SearchDialog == this)
        ::SearchDialog = nullptr;
}

void TSearchDialog::ConnectHandlers() {
    connect(BtnFind, &QPushButton::clicked, this, guarded([this] { BtnFindClick(); }));
    connect(BtnReset, &QPushButton::clicked, this, guarded([this] { BtnResetClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, guarded([this] { BtnCloseClick(); }));
}

void TSearchDialog::FormCreate() {
    SetUpTicketColumns(*StringGrid1);
}

void TSearchDialog::BtnResetClick() {
    results->Reset();
}

void TSearchDialog::BtnFindClick() {
    const auto* table =
        SourceGrid ? qobject_cast<const TicketTableModel*>(SourceGrid->model()) : nullptr;
    // With no ticket no cell is read, so not even a missing field fails.
    if (!table || table->TicketCount() == 0) {
        results->Reset();
        return;
    }
    const int column = CmbField->ItemIndex();
    const QString value = CodePage::Trimmed(EditValue->text());
    // The results are let go first, so a Find that fails shows none.
    results->ShowFound(
        [&](FoundTickets& found) { CopyTicketsShowing(*table, column, value, found); },
        table->DateForm());
}

void TSearchDialog::BtnCloseClick() {
    close();
}
