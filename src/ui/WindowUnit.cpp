#include "ui/WindowUnit.h"

#include "platform/CompletingComboBox.h"
#include "platform/DialogFrame.h"
#include "platform/FileName.h"
#include "platform/FormFont.h"
#include "platform/FormGeometry.h"
#include "platform/Guard.h"
#include "platform/MenuShortcutFilter.h"
#include "platform/ModalForm.h"
#include "platform/PngPicture.h"
#include "platform/StringGrid.h"
#include "system/KeptCopy.h"
#include "ui/SearchDialogUnit.h"
#include "ui/TicketDialogUnit.h"
#include "ui/TicketTableModel.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSessionManager>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <array>
#include <new>

TWindow* Window = nullptr;

namespace {

// Frame included; the table keeps its margins to the client area whatever the frame takes.
const QRect OuterGeometry(158, 204, 1085, 480);

} // namespace

TWindow::TWindow(QWidget* parent)
    : QMainWindow(parent) {
    // The tool bar pictures live in the ui library; a static library's resources need a call.
    Q_INIT_RESOURCE(icons);
    setFont(FormFont());
    setupUi(this);
    UseBarFontInMenus(MainMenu1);
    ShowToolPictures();

    // The grid is drawn after the tool bar, as it was created after it.
    StringGrid1->raise();
    SetOuterGeometry(this, OuterGeometry);

    Regional = SystemRegionalSettings();
    setAcceptDrops(true);
    Tickets = new TicketTableModel(Regional, this);
    StringGrid1->setModel(Tickets);
    shortcutFilter = new MenuShortcutFilter(this);
    ConnectCommands();
    FormCreate();
}

TWindow::~TWindow() {
    if (::Window == this)
        ::Window = nullptr;
}

void TWindow::ShowToolPictures() {
    const std::array<std::pair<QToolButton*, const char*>, 8> pictures{{
        {btnNew, "new"},
        {btnOpen, "open"},
        {btnSave, "save"},
        {btnSaveAs, "saveas"},
        {BtnAdd, "add"},
        {btnEdit, "edit"},
        {btnDelete, "delete"},
        {btnFind, "find"},
    }};
    for (const auto& [button, name] : pictures)
        button->setIcon(PngIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name))));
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
    // The table's context menu: copy, and the Edit menu's commands.
    StringGrid1->ContextActions = {MenuEditAdd, MenuEditChange, MenuEditDelete};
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
    SetUpTicketColumns(*StringGrid1);
    SelectedRow = 0;
}

void TWindow::RefreshGrid() {
    Tickets->Refresh(Regional);
    StringGrid1->SetRow(StringGrid1->RowCount() - 1);
    SelectedRow = 0;
}

void TWindow::StringGrid1SelectCell(int /*col*/, int row, bool& /*canSelect*/) {
    SelectedRow = row < StringGrid1->RowCount() - 1 ? row : 0;
}

// --- the file commands -----------------------------------------------------------------------

void TWindow::BindFile(const QString& path) {
    TicketFile.Assign(StoreFileName(path));
    fileBound = true;
    ShowCaption();
}

void TWindow::UnbindFile() {
    fileBound = false;
    ShowCaption();
}

void TWindow::ShowCaption() {
    setWindowTitle(fileBound
                       ? NoFileCaption + QStringLiteral(" - ") + ShownFileName(TicketFile.Path())
                       : NoFileCaption);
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
    UnbindFile();
    Tickets->Clear();
    RefreshGrid();
}

void TWindow::MenuFileOpenClick() {
    if (!QuerySave())
        return;
    if (!OpenDialog1.Execute(this))
        return;
    OpenFile(OpenDialog1.FileName);
}

QString TWindow::DroppedFile(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    return QFileInfo(urls.front().toLocalFile()).absoluteFilePath();
}

void TWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TWindow::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(*event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The program that dragged the file waits until the drop ends: the question and the reading
    // come after it.
    QTimer::singleShot(0, this, guarded([this, path] { OpenDroppedFile(path); }));
}

void TWindow::OpenDroppedFile(const QString& path) {
    if (!QuerySave())
        return;
    // As after the open dialog returned this name, which it now starts with.
    OpenDialog1.FileName = path;
    FileDialog::UseFolderOf(path);
    OpenFile(path);
}

void TWindow::OpenFile(const QString& path) {
    BindFile(path);
    Tickets->Clear();
    try {
        LoadBoundFile();
    } catch (...) {
        // The list holds part of the file at most: a later Save must not write it over the file.
        UnbindFile();
        ShowListAfterFailure();
        throw;
    }
    RefreshGrid();
}

void TWindow::LoadBoundFile() {
    const std::string copy = FindKeptCopy(TicketFile.Path());
    if (copy.empty() ||
        !AskYesNo(QStringLiteral("Открытие файла"),
                  QStringLiteral("Сохранение этого файла было прервано, и он может быть неполным. "
                                 "Открыть сохранённую копию его прежнего содержимого?"),
                  QMessageBox::Yes)) {
        Tickets->LoadFromFile(TicketFile);
        return;
    }
    TTextFile kept;
    kept.Assign(copy);
    Tickets->LoadFromFile(kept);
    // The file itself still holds what the interrupted save left: the list is not saved in it.
    TicketFile.Seen = StampOf(TicketFile.Path());
    TTicket::Modified = true;
}

void TWindow::ShowListAfterFailure() {
    try {
        RefreshGrid();
    } catch (const std::bad_alloc&) {
        // Not even the table's index fits beside the list: the table and the list must agree, so
        // the list goes.
        Tickets->Clear();
        RefreshGrid();
    }
}

bool TWindow::AskYesNo(const QString& caption, const QString& question,
                       QMessageBox::StandardButton defaultButton) {
    QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setDefaultButton(defaultButton);
    return ExecMessageBox(box) == QMessageBox::Yes;
}

bool TWindow::Save() {
    if (!fileBound)
        return SaveAs();
    // Someone else wrote the file since it was read or saved here: their work is not replaced
    // unasked. No keeps the list and its changes.
    if (TicketFile.ChangedOnDisk() &&
        !AskYesNo(QStringLiteral("Сохранение файла"),
                  QStringLiteral("Файл изменён другой программой. Заменить его?"), QMessageBox::No))
        return false;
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
    if (TicketDialog->ShowModal() == ModalResults::Ok && TicketDialog->NewTicket) {
        Tickets->Add(std::move(TicketDialog->NewTicket));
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
        Tickets->TicketChanged(SelectedRow);
        RefreshGrid();
        TTicket::Modified = true;
    }
    TicketDialog->ClearFields();
}

void TWindow::MenuEditDeleteClick() {
    if (SelectedRow <= 0)
        return;
    Tickets->DeleteAt(SelectedRow);
    RefreshGrid();
}

// --- search ----------------------------------------------------------------------------------

void TWindow::MenuSearchClick() {
    if (!SearchDialog)
        return;
    // A minimised window comes back as it was before, maximised or not.
    SearchDialog->setWindowState(SearchDialog->windowState() & ~Qt::WindowMinimized);
    SearchDialog->show();
    SearchDialog->raise();
    SearchDialog->activateWindow();
    SearchDialog->SourceGrid = StringGrid1;
}
