#include "ui/SearchDialogUnit.h"

#include "platform/CodePage.h"
#include "platform/FormFont.h"
#include "platform/FormGeometry.h"
#include "platform/Guard.h"
#include "platform/StringGrid.h"
#include "ui/FoundTickets.h"
#include "ui/TicketColumns.h"
#include "ui/TicketTableModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstddef>
#include <limits>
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

// The tickets of the table's rows, first to last, whose cell in `column` shows as `value`: the
// rows are the list's tickets in list order.
void CopyTicketsShowing(const TicketTableModel& table, int column, const QString& value,
                        FoundTickets& found) {
    if (column < 0 || column >= TicketColumnCount())
        throw EListError(column);
    TicketColumns[static_cast<std::size_t>(column)].Find(value, *table.DateForm(), found);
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
    for (const TicketColumn& column : TicketColumns)
        CmbField->addItem(column.SearchName.toString());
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
