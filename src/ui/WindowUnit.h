#pragma once

#include "platform/FileDialog.h"
#include "platform/RegionalSettings.h"
#include "store/TicketUnit.h"
#include "ui_WindowUnit.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <memory>

class MenuShortcutFilter;
class QMimeData;
class QSessionManager;
class TicketTableModel;

// The main window: the ticket table, the menu, the tool bar, the file commands, the editing
// commands and the question before unsaved changes are dropped. The window is bound to a file
// (TicketFile) or to none, and its caption says which: "Тарвело" alone (Save asks for a name) or
// followed by the file's path. Its controls are those of its form (WindowUnit.ui).
class TWindow : public QMainWindow, public Ui::Window {
    Q_OBJECT
public:
    explicit TWindow(QWidget* parent = nullptr);
    ~TWindow() override;

    FileDialog SaveDialog1{FileDialog::Kind::Save, QStringLiteral("SaveDialog1")};
    FileDialog OpenDialog1{FileDialog::Kind::Open, QStringLiteral("OpenDialog1")};
    TTextFile TicketFile;
    // List position of the selected ticket; 0 when none is selected.
    std::int32_t SelectedRow = 0;

    // How the table writes departure times; read at start-up and whenever the system announces
    // changed settings, taken by the table at its next rebuild.
    RegionalSettings Regional;
    // The table's rows, over the ticket list; the editing and file commands change the list
    // through it.
    TicketTableModel* Tickets;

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

    // A file dropped on the window: opened as File > Open opens it when its dialog names it (the
    // unsaved-changes question first).
    void OpenDroppedFile(const QString& path);
    // The full path of the one local file that `data` carries, or an empty text.
    static QString DroppedFile(const QMimeData& data);

    // Whether the desktop session may end: the unsaved-changes question, Cancel refusing.
    bool SessionMayEnd();

    static inline const QString NoFileCaption = QStringLiteral("Тарвело");

Q_SIGNALS:
    // The window closed for good: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TestWindow;

    // The tool bar's pictures, from the resources.
    void ShowToolPictures();
    void ConnectCommands();
    // After every change of the list: the table in the date-time form of now, its empty last row
    // current, no ticket selected. The rows themselves changed with the list.
    void RefreshGrid();
    bool QuerySave();
    // The bound file's tickets, or those of the copy that an interrupted save kept of it, as the
    // user chooses.
    void LoadBoundFile();
    // After a failed load: the table shows the tickets read, or the list is emptied when even
    // that takes more memory than there is.
    void ShowListAfterFailure();
    bool AskYesNo(const QString& caption, const QString& question,
                  QMessageBox::StandardButton defaultButton);
    // False when the user cancelled the save dialog or kept a file that someone else changed.
    bool Save();
    bool SaveAs();
    // The file that Save writes, or none; the caption follows.
    void BindFile(const QString& path);
    void UnbindFile();
    void ShowCaption();
    void CommitDataRequest(QSessionManager& manager);

    MenuShortcutFilter* shortcutFilter;
    // Whether TicketFile names the file that Save writes.
    bool fileBound = false;
};

// The main window of the program, created first at start-up.
extern TWindow* Window;
