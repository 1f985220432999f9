#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The open and save dialogs of the main window: no filter, no default extension, the toolkit's
// own title, no question before an existing file is replaced, and the open dialog takes a name
// that does not exist (reading it reports the failure). Each starts with the full path it
// returned last. Tests answer the real dialog (with Qt::AA_DontUseNativeDialogs set); its
// object name is that of the FileDialog.
class FileDialog {
public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, QString objectName);

    // Shows the dialog modally over `parent`; true with FileName set to the chosen full path,
    // false when the user cancelled (FileName stays).
    bool Execute(QWidget* parent);

    QString FileName;

private:
    void Configure(QFileDialog& dialog) const;
    // The folder of the path returned last, or none.
    QString StartFolder() const;

    Kind kind;
    QString objectName;
};
