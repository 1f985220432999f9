#pragma once

#include "ui_SearchDialogUnit.h"

#include <QWidget>

class FoundTicketsModel;
class StringGrid;

// The modeless search window. It lists the rows of the ticket table whose cell in the chosen
// column equals the value, compared as whole texts; the list is a snapshot that only Find and
// Reset change. It reads the tickets of the table's rows and never changes the list. Its controls
// are those of its form (SearchDialogUnit.ui).
//
// A plain window rather than a QDialog: it has no default or cancel button, so Enter in the
// value field starts nothing and Esc does not close it. Hiding it (Close, the close button)
// keeps the chosen field, the value and the results.
class TSearchDialog : public QWidget, public Ui::SearchDialog {
    Q_OBJECT
public:
    // With its controls.
    explicit TSearchDialog(QWidget* parent = nullptr);
    // As the program creates it at start-up, hidden: its controls are built when it is first
    // shown. Until then the form's members are null; its commands come from its buttons.
    struct BuiltWhenNeeded {};
    explicit TSearchDialog(BuiltWhenNeeded, QWidget* parent = nullptr);
    ~TSearchDialog() override;

    // Shows or hides the window; its controls are built before it first shows.
    void setVisible(bool visible) override;

    // The table searched, the main window's; not owned. Null until the first Search command.
    StringGrid* SourceGrid = nullptr;

    void FormCreate();
    void BtnResetClick();
    void BtnFindClick();
    void BtnCloseClick();

private:
    // Builds the controls unless they are there; showing the window does so first.
    void BuildControls();
    void ConnectHandlers();

    // The results: the header, the tickets found, one empty row.
    FoundTicketsModel* results = nullptr;
    bool controlsBuilt = false;
};

// The one search window of the program, created hidden at start-up.
extern TSearchDialog* SearchDialog;
