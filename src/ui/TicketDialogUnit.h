#pragma once

#include "platform/ModalForm.h"
#include "store/TicketUnit.h"
#include "ui_TicketDialogUnit.h"

#include <QString>

#include <memory>

class QShowEvent;

// The ticket editor: shows one ticket in six controls, tests them on Save and either refuses
// with an error box, staying open, or writes them into the ticket it was given (or into a new
// one, which the caller appends to the list). It also holds the company and cabin class lists
// that a ticket's indices refer to. Its controls (Label1 to Label6, SpinNumber,
// DateTimePicker1, EditFrom, EditTo, CmbCompany, CmbClass, BtnSave, BtnCancel) are those of
// its form.
class TTicketDialog : public ModalDialog, public Ui::TicketDialog {
    Q_OBJECT
public:
    // With its controls, in the cleared state.
    explicit TTicketDialog(QWidget* parent = nullptr);
    // As the program creates it at start-up, hidden: its controls are built when it is first
    // shown or given a ticket, in the cleared state of its creation (the picker at the moment of
    // this constructor). Until then the form's members are null.
    struct BuiltWhenNeeded {};
    explicit TTicketDialog(BuiltWhenNeeded, QWidget* parent = nullptr);
    ~TTicketDialog() override;

    // Shows or hides the editor; its controls are built before it first shows.
    void setVisible(bool visible) override;

    // The ticket being edited; none while a new one is typed; after a successful Save of a new
    // ticket, that ticket, not yet in the list.
    TTicket* Ticket = nullptr;
    // The new ticket of a successful Save, until the main window's Add takes it into the list;
    // ClearFields frees one that nobody took.
    std::unique_ptr<TTicket> NewTicket;

    // Shows `ticket` (none: only Ticket changes). A departure time the picker cannot show fails
    // with "Failed to set calendar date or time"; the editor is then cleared, Ticket none.
    void LoadTicket(TTicket* ticket);
    void ClearFields();
    // The refusal box: caption "Ошибка", error icon, OK; the dialog then stays open.
    void ShowError(const QString& text);
    void BtnSaveClick();

    // Names by a ticket's indices; an index outside its list reads as an empty name.
    QString CompanyName(int index) const;
    QString ClassName(int index) const;

protected:
    // Every showing starts in the number field with its text selected.
    void showEvent(QShowEvent* event) override;

private:
    // Builds the controls unless they are there; showing the editor and every function above
    // that reads them do so first.
    void BuildControls();
    void FitToContents();
    void Commit();
    void ClearFieldsAt(double departure);

    // When the editor was created: the picker's time until the first ClearFields.
    double createdAt;
    bool controlsBuilt = false;
};

// The one ticket editor of the program, created at start-up.
extern TTicketDialog* TicketDialog;
