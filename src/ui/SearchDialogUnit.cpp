#include "ui/SearchDialogUnit.h"

#include "platform/CodePage.h"
#include "platform/FormFont.h"
#include "platform/FormGeometry.h"
#include "platform/Guard.h"
#include "platform/StringGrid.h"
#include "ui/TicketTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <stdexcept>
#include <string>

TSearchDialog* SearchDialog = nullptr;

namespace {

constexpr QRect OuterGeometry(570, 15, 1093, 480);
constexpr int FirstTicketRow = 1;

// The field list's index is the column read; no chosen field reads column -1, which fails as
// an out-of-range list index.
class EListError : public std::out_of_range {
public:
    explicit EListError(int index)
        : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}
};

} // namespace

TSearchDialog::TSearchDialog(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setFont(FormFont());
    setupUi(this);

    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Enter and Space press the button that has the focus; no button answers Enter elsewhere.
    for (QPushButton* button : {BtnFind, BtnReset, BtnClose})
        button->setAutoDefault(true);
    EditValue->setMaxLength(std::numeric_limits<int>::max());
    StringGrid1->SetRowCount(FirstTicketRow + 1);
    StringGrid1->SetSelection(StringGrid::SelectionKind::Block);
    // The first control of the tab order has the focus when the window first shows; the toolkit
    // would pick the first one created.
    StringGrid1->setFocus();
    SetOuterGeometry(this, OuterGeometry);
    ConnectHandlers();
    FormCreate();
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

QStringView TSearchDialog::SourceCell(int col, int row, std::u16string& buffer,
                                      std::size_t limit) const {
    if (col < 0 || col >= SourceGrid->ColCount())
        throw EListError(col);
    return SourceGrid->CellText(col, row, buffer, limit);
}

void TSearchDialog::CopyRow(int row) {
    found.push_back(row);
}

void TSearchDialog::ShowFound() {
    StringGridUpdate update(*StringGrid1);
    StringGrid1->SetCellSource(SourceGrid ? SourceGrid->Snapshot(found) : nullptr);
    StringGrid1->SetRowCount(FirstTicketRow + static_cast<int>(found.size()) + 1);
}

void TSearchDialog::BtnResetClick() {
    found.clear();
    ShowFound();
}

void TSearchDialog::BtnFindClick() {
    BtnResetClick();
    if (!SourceGrid)
        return;
    const int rowCount = SourceGrid->RowCount();
    // Neither the field nor the value can change while the rows are compared.
    const int column = CmbField->ItemIndex();
    const QString value = CodePage::Trimmed(EditValue->text());
    std::u16string buffer;
    // A text longer than the value cannot equal it: one character more tells it apart.
    const auto enough = static_cast<std::size_t>(value.size()) + 1;
    for (int row = FirstTicketRow; row <= rowCount - 2; ++row) {
        // The cells hold Windows-1251 texts decoded one to one (each byte a character of its
        // own), so equal strings are equal bytes. Encoding the value instead would turn a
        // character outside the code page into byte 1A and let it match any other such one.
        if (SourceCell(column, row, buffer, enough) == value)
            CopyRow(row);
    }
    ShowFound();
}

void TSearchDialog::BtnCloseClick() {
    close();
}
