#include "ui/SearchDialogUnit.h"

#include "ui_SearchDialogUnit.h"

#include "platform/CodePage.h"
#include "platform/FormFont.h"
#include "platform/FormGeometry.h"
#include "platform/Guard.h"
#include "platform/StringGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <stdexcept>
#include <string>

TSearchDialog* SearchDialog = nullptr;

namespace {

constexpr QRect OuterGeometry(570, 15, 1093, 480);
constexpr int ResultColumns = 6;
constexpr int FirstColWidth = 50;
constexpr int ColWidth = 200;
constexpr int HeaderRow = 0;
constexpr int FirstTicketRow = 1;

const char16_t* const HeaderTexts[ResultColumns] = {u"Рейс", u"Дата",         u"Откуда",
                                                    u"Куда", u"Авиакомпания", u"Класс"};

// The field list's index is the column read; no chosen field reads column -1, which fails as
// an out-of-range list index.
class EListError : public std::out_of_range {
public:
    explicit EListError(int index)
        : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}
};

} // namespace

TSearchDialog::TSearchDialog(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::SearchDialog>()) {
    setFont(FormFont());
    ui->setupUi(this);
    Label1 = ui->Label1;
    CmbField = ui->CmbField;
    Label2 = ui->Label2;
    EditValue = ui->EditValue;
    BtnFind = ui->BtnFind;
    BtnReset = ui->BtnReset;
    BtnClose = ui->BtnClose;
    StringGrid1 = ui->StringGrid1;

    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Enter and Space press the button that has the focus; no button answers Enter elsewhere.
    for (QPushButton* button : {BtnFind, BtnReset, BtnClose})
        button->setAutoDefault(true);
    EditValue->setMaxLength(std::numeric_limits<int>::max());
    StringGrid1->SetColCount(ResultColumns);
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
    StringGrid1->SetColWidth(0, FirstColWidth);
    for (int col = 1; col < ResultColumns; ++col)
        StringGrid1->SetColWidth(col, ColWidth);
    for (int col = 0; col < ResultColumns; ++col)
        StringGrid1->SetCells(col, HeaderRow, QStringView(HeaderTexts[col]));
}

QStringView TSearchDialog::SourceCell(int col, int row) const {
    if (!SourceGrid)
        return {};
    if (col < 0 || col >= SourceGrid->ColCount())
        throw EListError(col);
    return SourceGrid->CellView(col, row);
}

void TSearchDialog::CopyRow(int row) {
    for (int col = 0; col < StringGrid1->ColCount(); ++col)
        StringGrid1->SetCells(col, StringGrid1->RowCount() - 1, SourceCell(col, row));
}

void TSearchDialog::BtnResetClick() {
    StringGridUpdate update(*StringGrid1);
    StringGrid1->SetRowCount(FirstTicketRow + 1);
    CopyRow(SourceGrid ? SourceGrid->RowCount() - 1 : 0);
}

void TSearchDialog::BtnFindClick() {
    StringGridUpdate update(*StringGrid1);
    BtnResetClick();
    if (!SourceGrid)
        return;
    const int rowCount = SourceGrid->RowCount();
    // Neither the field nor the value can change while the rows are compared.
    const int column = CmbField->ItemIndex();
    const QString value = CodePage::Trimmed(EditValue->text());
    for (int row = FirstTicketRow; row <= rowCount - 2; ++row) {
        // The cells hold Windows-1251 texts decoded one to one (each byte a character of its
        // own), so equal strings are equal bytes. Encoding the value instead would turn a
        // character outside the code page into byte 1A and let it match any other such one.
        if (SourceCell(column, row) == value) {
            CopyRow(row);
            StringGrid1->SetRowCount(StringGrid1->RowCount() + 1);
        }
    }
    CopyRow(rowCount - 1);
}

void TSearchDialog::BtnCloseClick() {
    close();
}
