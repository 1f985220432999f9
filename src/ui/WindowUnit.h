#pragma once

#include "platform/FileDialog.h"
#include "platform/RegionalSettings.h"
#include "store/TicketUnit.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MenuShortcutFilter;
class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QSessionManager;
class QToolButton;
class StringGrid;

namespace Ui {
class Window;
}

// The main window: the ticket table, the menu, the tool bar, the file commands, the editing
// commands and the question before unsaved changes are dropped. Its caption tells whether the
// list is bound to a file: "Тарвело" alone (Save asks for a name) or followed by the file's path.
class TWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TWindow(QWidget* parent = nullptr);
    ~TWindow() override;

    QMenuBar* MainMenu1;
    QMenu* MenuFile;
    QAction* MenuFileNew;
    QAction* MenuFileOpen;
    QAction* MenuFileSave;
    QAction* MenuFileSaveAs;
    QAction* N1;
    QAction* MenuFileExit;
    QMenu* MenuEdit;
    QAction* MenuEditAdd;
    QAction* MenuEditChange;
    QAction* MenuEditDelete;
    QAction* MenuSearch;
    FileDialog SaveDialog1{FileDialog::Kind::Save, QStringLiteral("SaveDialog1")};
    FileDialog OpenDialog1{FileDialog::Kind::Open, QStringLiteral("OpenDialog1")};
    QFrame* ControlBar1;
    QToolButton* btnNew;
    QToolButton* btnOpen;
    QToolButton* btnSave;
    QToolButton* btnSaveAs;
    QToolButton* BtnAdd;
    QToolButton* btnEdit;
    QToolButton* btnDelete;
    QToolButton* btnFind;
    StringGrid* StringGrid1;
    TTextFile TicketFile;
    // List position of the selected ticket; 0 when none is selected.
    std::int32_t SelectedRow = 0;

    // How the table writes departure times; read at start-up and whenever the system announces
    // changed settings.
    RegionalSettings Regional;

    void FormCreate();
    void MenuFileNewClick();
    void MenuFileOpenClick();
    void MenuFileSaveClick();
    void MenuFileSaveAsClick();
    void MenuFileExitClick();
    void MenuEditAddClick();
    void MenuEditChangeClick();
    void MenuEditDeleteClick();
    void MenuSearchClick();
    void FormCloseQuery(bool& canClose);
    void StringGrid1SelectCell(int col, int row, bool& canSelect);

    // What Open does once its dialog named a file: binds the file, shows its path in the caption
    // and reads its tickets into the table; a failed read leaves the window with no file.
    void OpenFile(const QString& path);

    // Whether the desktop session may end: the unsaved-changes question, Cancel refusing.
    bool SessionMayEnd();

    static inline const QString NoFileCaption = QStringLiteral("Тарвело");

Q_SIGNALS:
    // The window closed for good: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TWindowTest;

    void ConnectCommands();
    void FillRow(std::int32_t row, const TTicket& ticket);
    void RefreshGrid();
    bool QuerySave();
    // False when the user cancelled the save dialog.
    bool Save();
    bool SaveAs();
    void BindFile(const QString& path);
    void ReadListNames();
    void CommitDataRequest(QSessionManager& manager);

    std::unique_ptr<Ui::Window> ui;
    MenuShortcutFilter* shortcutFilter;
    // What a rebuild under way reads once: the company and cabin class names and the date-time
    // form; buffers for the texts of one cell.
    std::vector<QString> companyNames;
    std::vector<QString> classNames;
    std::optional<DateTimeFormatter> dateTimeFormat;
    std::u16string decoded;
};

// The main window of the program, created first at start-up.
extern TWindow* Window;
