#pragma once

#include <QString>
#include <QStringView>
#include <QWidget>

#include <memory>

class CompletingComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;

namespace Ui {
class SearchDialog;
}

// The modeless search window. It lists the rows of the ticket table whose cell in the chosen
// column equals the value, compared as whole texts; the list is a snapshot that only Find and
// Reset change. It reads the table's cell texts and never touches the ticket list.
//
// A plain window rather than a QDialog: it has no default or cancel button, so Enter in the
// value field starts nothing and Esc does not close it. Hiding it (Close, the close button)
// keeps the chosen field, the value and the results.
class TSearchDialog : public QWidget {
    Q_OBJECT
public:
    explicit TSearchDialog(QWidget* parent = nullptr);
    ~TSearchDialog() override;

    QLabel* Label1;
    CompletingComboBox* CmbField;
    QLabel* Label2;
    QLineEdit* EditValue;
    QPushButton* BtnFind;
    QPushButton* BtnReset;
    QPushButton* BtnClose;
    StringGrid* StringGrid1;

    // The table searched, the main window's; not owned. Null until the first Search command.
    StringGrid* SourceGrid = nullptr;

    void FormCreate();
    // Writes the source grid's row `row` into the last row of the results, every column.
    void CopyRow(int row);
    void BtnResetClick();
    void BtnFindClick();
    void BtnCloseClick();

    // The value as compared: leading and trailing characters of code 32 or less removed.

private:
    QStringView SourceCell(int col, int row) const;
    void ConnectHandlers();

    std::unique_ptr<Ui::SearchDialog> ui;
};

// The one search window of the program, created hidden at start-up.
extern TSearchDialog* SearchDialog;
