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
    // With its controls, hidden.
    explicit TSearchDialog(QWidget* parent = nullptr);
    ~TSearchDialog() override;

    // The table searched, the main window's; not owned. Null until the first Search command.
    StringGrid* SourceGrid = nullptr;

    void FormCreate();
    void BtnResetClick();
    void BtnFindClick();
    void BtnCloseClick();

private:
    void ConnectHandlers();

    // The results: the header, the tickets found, one empty row.
    FoundTicketsModel* results = nullptr;
};

// The one search window of the program, created hidden at start-up.
extern TSearchDialog* SearchDialog;
