#include "ui/WindowUnit.h"

#include "ui_WindowUnit.h"

#include "platform/CodePageTable.h"
#include "platform/CompletingComboBox.h"
#include "platform/DialogFrame.h"
#include "platform/FormFont.h"
#include "platform/FormGeometry.h"
#include "platform/Guard.h"
#include "platform/MenuShortcutFilter.h"
#include "platform/ModalForm.h"
#include "platform/StringGrid.h"
#include "ui/SearchDialogUnit.h"
#include "ui/TicketDialogUnit.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QShortcut>

#include <array>

TWindow* Window = nullptr;

namespace {

constexpr int ColumnCount = 6;
const std::array<QString, ColumnCount> HeaderTexts{"Рейс", "Дата",         "Откуда",
                                                   "Куда", "Авиакомпания", "Класс"};

// Frame included; the table keeps its margins to the client area whatever the frame takes.
const QRect OuterGeometry(158, 204, 1085, 480);

// Decimal digits of a number, with a minus sign when negative; returns the length.
int NumberText(std::int32_t number, char16_t (&out)[12]) {
    char16_t reversed[12];
    int length = 0;
    auto magnitude = static_cast<std::uint32_t>(number);
    if (number < 0)
        magnitude = 0u - magnitude;
    do {
        reversed[length++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    int at = 0;
    if (number < 0)
        out[at++] = u'-';
    while (length > 0)
        out[at++] = reversed[--length];
    return at;
}

QStringView NameAt(const std::vector<QString>& names, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return {};
    return names[static_cast<std::size_t>(index)];
}

} // namespace

TWindow::TWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::Window>()) {
    // The tool bar pictures live in the ui library; a static library's resources need a call.
    Q_INIT_RESOURCE(icons);
    setFont(FormFont());
    ui->setupUi(this);
    MainMenu1 = ui->MainMenu1;
    MenuFile = ui->MenuFile;
    MenuFileNew = ui->MenuFileNew;
    MenuFileOpen = ui->MenuFileOpen;
    MenuFileSave = ui->MenuFileSave;
    MenuFileSaveAs = ui->MenuFileSaveAs;
    N1 = ui->N1;
    MenuFileExit = ui->MenuFileExit;
    MenuEdit = ui->MenuEdit;
    MenuEditAdd = ui->MenuEditAdd;
    MenuEditChange = ui->MenuEditChange;
    MenuEditDelete = ui->MenuEditDelete;
    MenuSearch = ui->MenuSearch;
    ControlBar1 = ui->ControlBar1;
    btnNew = ui->btnNew;
    btnOpen = ui->btnOpen;
    btnSave = ui->btnSave;
    btnSaveAs = ui->btnSaveAs;
    BtnAdd = ui->BtnAdd;
    btnEdit = ui->btnEdit;
    btnDelete = ui->btnDelete;
    btnFind = ui->btnFind;
    StringGrid1 = ui->StringGrid1;

    // The grid is drawn after the tool bar, as it was created after it.
    StringGrid1->raise();
    SetOuterGeometry(this, OuterGeometry);
    StringGrid1->SetColCount(ColumnCount);
    StringGrid1->SetRowCount(2);

    Regional = SystemRegionalSettings();
    shortcutFilter = new MenuShortcutFilter(this);
    ConnectCommands();
    FormCreate();
}

TWindow::~TWindow() {
    if (::Window == this)
        ::Window = nullptr;
}

void TWindow::ConnectCommands() {
    const std::array<std::pair<QAction*, void (TWindow::*)()>, 9> menu{{
        {MenuFileNew, &TWindow::MenuFileNewClick},
        {MenuFileOpen, &TWindow::MenuFileOpenClick},
        {MenuFileSave, &TWindow::MenuFileSaveClick},
        {MenuFileSaveAs, &TWindow::MenuFileSaveAsClick},
        {MenuFileExit, &TWindow::MenuFileExitClick},
        {MenuEditAdd, &TWindow::MenuEditAddClick},
        {MenuEditChange, &TWindow::MenuEditChangeClick},
        {MenuEditDelete, &TWindow::MenuEditDeleteClick},
        {MenuSearch, &TWindow::MenuSearchClick},
    }};
    for (const auto& [action, handler] : menu)
        connect(action, &QAction::triggered, this,
                guarded([this, handler = handler] { (this->*handler)(); }));
    // A tool button runs its menu item's command.
    const std::array<std::pair<QToolButton*, QAction*>, 8> tools{{
        {btnNew, MenuFileNew},
        {btnOpen, MenuFileOpen},
        {btnSave, MenuFileSave},
        {btnSaveAs, MenuFileSaveAs},
        {BtnAdd, MenuEditAdd},
        {btnEdit, MenuEditChange},
        {btnDelete, MenuEditDelete},
        {btnFind, MenuSearch},
    }};
    for (const auto& [button, action] : tools)
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
    StringGrid1->OnSelectCell = [this](int col, int row, bool& canSelect) {
        RunGuarded([&] { StringGrid1SelectCell(col, row, canSelect); });
    };
    // F10 opens the menu, as in the common desktops; Alt alone is the toolkit's own.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { MainMenu1->setActiveAction(MenuFile->menuAction()); });
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { CommitDataRequest(manager); });
}

// --- the ticket table ------------------------------------------------------------------------

void TWindow::FormCreate() {
    StringGrid1->SetColWidth(0, 50);
    for (int col = 1; col < ColumnCount; ++col)
        StringGrid1->SetColWidth(col, 200);
    for (int col = 0; col < ColumnCount; ++col)
        StringGrid1->SetCells(col, 0, HeaderTexts[static_cast<std::size_t>(col)]);
    SelectedRow = 0;
}

void TWindow::ReadListNames() {
    companyNames.clear();
    classNames.clear();
    if (!TicketDialog)
        return;
    for (int i = 0; i < TicketDialog->CmbCompany->count(); ++i)
        companyNames.push_back(TicketDialog->CompanyName(i));
    for (int i = 0; i < TicketDialog->CmbClass->count(); ++i)
        classNames.push_back(TicketDialog->ClassName(i));
}

void TWindow::FillRow(std::int32_t row, const TTicket& ticket) {
    char16_t number[12];
    const int length = NumberText(ticket.Number, number);
    StringGrid1->SetCells(0, row, QStringView(number, length));
    if (!dateTimeFormat)
        dateTimeFormat.emplace(Regional);
    StringGrid1->SetCells(1, row, dateTimeFormat->Format(ticket.DepartureTime, decoded));
    const CodePageTable& codePage = CodePageTable::Instance();
    StringGrid1->SetCells(2, row, codePage.Decode(ticket.FromPoint, decoded));
    StringGrid1->SetCells(3, row, codePage.Decode(ticket.ToPoint, decoded));
    StringGrid1->SetCells(4, row, NameAt(companyNames, ticket.CompanyIndex));
    StringGrid1->SetCells(5, row, NameAt(classNames, ticket.ClassIndex));
}

void TWindow::RefreshGrid() {
    {
        StringGridUpdate update(*StringGrid1);
        ReadListNames();
        dateTimeFormat.emplace(Regional);
        StringGrid1->SetRowCount(2);
        for (const TTicket* ticket = TTicket::First; ticket; ticket = ticket->Next) {
            FillRow(StringGrid1->RowCount() - 1, *ticket);
            StringGrid1->SetRowCount(StringGrid1->RowCount() + 1);
        }
        const int last = StringGrid1->RowCount() - 1;
        for (int col = 0; col < ColumnCount; ++col)
            StringGrid1->SetCells(col, last, {});
    }
    StringGrid1->SetRow(StringGrid1->RowCount() - 1);
    SelectedRow = 0;
}

void TWindow::StringGrid1SelectCell(int /*col*/, int row, bool& /*canSelect*/) {
    SelectedRow = row < StringGrid1->RowCount() - 1 ? row : 0;
}

// --- the file commands -----------------------------------------------------------------------

void TWindow::BindFile(const QString& path) {
    TicketFile.Assign(QFile::encodeName(path).toStdString());
    setWindowTitle(NoFileCaption + QStringLiteral(" - ") + path);
}

bool TWindow::QuerySave() {
    if (!TTicket::Modified)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Закрытие файла"),
                    QStringLiteral("Текущий файл был изменён. Сохранить?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (ExecMessageBox(box)) {
    case QMessageBox::Yes:
        // Cancelling the save dialog keeps the changes: the caller must not drop them.
        return Save();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TWindow::MenuFileNewClick() {
    if (!QuerySave())
        return;
    setWindowTitle(NoFileCaption);
    TTicket::Clear();
    RefreshGrid();
}

void TWindow::MenuFileOpenClick() {
    if (!QuerySave())
        return;
    if (!OpenDialog1.Execute(this))
        return;
    OpenFile(OpenDialog1.FileName);
}

void TWindow::OpenFile(const QString& path) {
    BindFile(path);
    TTicket::Clear();
    try {
        TTicket::LoadFromFile(TicketFile);
    } catch (...) {
        // The list holds part of the file at most: a later Save must not write it over the file.
        setWindowTitle(NoFileCaption);
        RefreshGrid();
        throw;
    }
    RefreshGrid();
}

bool TWindow::Save() {
    if (windowTitle() == NoFileCaption)
        return SaveAs();
    TTicket::SaveToFile(TicketFile);
    return true;
}

bool TWindow::SaveAs() {
    if (!SaveDialog1.Execute(this))
        return false;
    BindFile(SaveDialog1.FileName);
    TTicket::SaveToFile(TicketFile);
    return true;
}

void TWindow::MenuFileSaveClick() {
    Save();
}

void TWindow::MenuFileSaveAsClick() {
    SaveAs();
}

void TWindow::MenuFileExitClick() {
    close();
}

void TWindow::FormCloseQuery(bool& canClose) {
    canClose = QuerySave();
}

void TWindow::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    RunGuarded([&] {
        bool allowed = true;
        FormCloseQuery(allowed);
        canClose = allowed;
    });
    event->setAccepted(canClose);
    if (canClose)
        Q_EMIT Closed();
}

bool TWindow::SessionMayEnd() {
    bool mayEnd = false;
    RunGuarded([&] { mayEnd = QuerySave(); });
    return mayEnd;
}

void TWindow::CommitDataRequest(QSessionManager& manager) {
    if (!manager.allowsInteraction())
        return;
    const bool mayEnd = SessionMayEnd();
    manager.release();
    if (!mayEnd)
        manager.cancel();
}

void TWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        Regional = SystemRegionalSettings();
    QMainWindow::changeEvent(event);
}

// --- the editing commands --------------------------------------------------------------------

void TWindow::MenuEditAddClick() {
    if (TicketDialog->ShowModal() == ModalResults::Ok && TicketDialog->Ticket) {
        TTicket::Add(TicketDialog->Ticket);
        RefreshGrid();
    }
    TicketDialog->ClearFields();
}

void TWindow::MenuEditChangeClick() {
    if (SelectedRow <= 0)
        return;
    TTicket* ticket = TTicket::GetAt(SelectedRow);
    if (!ticket)
        return;
    TicketDialog->LoadTicket(ticket);
    if (TicketDialog->ShowModal() == ModalResults::Ok) {
        RefreshGrid();
        TTicket::Modified = true;
    }
    TicketDialog->ClearFields();
}

void TWindow::MenuEditDeleteClick() {
    if (SelectedRow <= 0)
        return;
    TTicket::DeleteAt(SelectedRow);
    RefreshGrid();
}

// --- search ----------------------------------------------------------------------------------

void TWindow::MenuSearchClick() {
    if (!SearchDialog)
        return;
    SearchDialog->show();
    SearchDialog->raise();
    SearchDialog->activateWindow();
    SearchDialog->SourceGrid = StringGrid1;
}
