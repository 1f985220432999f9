#pragma once

#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

// The open and save dialogs of the main window: no filter, no default extension, the toolkit's
// own title, no question before an existing file is replaced, and the open dialog takes a name
// that does not exist (reading it reports the failure). Each starts with the full path it
// returned last. Tests answer the real dialog (with Qt::AA_DontUseNativeDialogs set); its
// object name is that of the FileDialog.
//
// A dialog the user accepted is kept, hidden, and shown again next time. The toolkit's dialog
// writes its state (folder history, view) to the user's settings file as it is destroyed and
// waits until the disk has it (two syncs), which on a busy disk held the reading of the chosen
// file up for tens of milliseconds and at times far longer; kept, it writes when the FileDialog
// goes, and the next use is not built again. A cancelled dialog goes at once, so that the next
// one starts afresh, without what was typed into the cancelled one.
class FileDialog {
public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, QString objectName);
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Shows the dialog modally over `parent`; true with FileName set to the chosen full path,
    // false when the user cancelled (FileName stays).
    bool Execute(QWidget* parent);

    QString FileName;

private:
    // The kept dialog if it belongs to `parent`, or a new one.
    QFileDialog& DialogOver(QWidget* parent);
    void Configure(QFileDialog& dialog) const;
    // The folder of the path returned last, or none.
    QString StartFolder() const;
    void StartWithLastPath(QFileDialog& dialog) const;
    void Drop();

    Kind kind;
    QString objectName;
    // Null until a dialog is accepted, and once its parent is gone.
    QPointer<QFileDialog> kept;
};
