#pragma once

#include "ui_SearchDialogUnit.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <string>
#include <vector>

class StringGrid;

// The modeless search window. It lists the rows of the ticket table whose cell in the chosen
// column equals the value, compared as whole texts; the list is a snapshot that only Find and
// Reset change. It reads the table's cell texts and never touches the ticket list. Its controls
// are those of its form (SearchDialogUnit.ui).
//
// A plain window rather than a QDialog: it has no default or cancel button, so Enter in the
// value field starts nothing and Esc does not close it. Hiding it (Close, the close button)
// keeps the chosen field, the value and the results.
class TSearchDialog : public QWidget, public Ui::SearchDialog {
    Q_OBJECT
public:
    explicit TSearchDialog(QWidget* parent = nullptr);
    ~TSearchDialog() override;

    // The table searched, the main window's; not owned. Null until the first Search command.
    StringGrid* SourceGrid = nullptr;

    void FormCreate();
    // Takes the source grid's row `row` as the next row of the results.
    void CopyRow(int row);
    void BtnResetClick();
    void BtnFindClick();
    void BtnCloseClick();

private:
    QStringView SourceCell(int col, int row, std::u16string& buffer, std::size_t limit) const;
    // The results: the header, the rows taken, one empty row.
    void ShowFound();
    void ConnectHandlers();

    std::vector<int> found;
};

// The one search window of the program, created hidden at start-up.
extern TSearchDialog* SearchDialog;
