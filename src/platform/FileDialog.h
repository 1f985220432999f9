#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The open and save dialogs of the main window: no filter, no default extension, the toolkit's
// own title (on Windows the system's own words), no question before an existing file is
// replaced, and the open dialog takes a name that does not exist (reading it reports the
// failure). Each starts with the full path it returned last; one that has returned none starts
// in the folder of the latest path any of them returned or UseFolderOf() named, and before any
// in the Documents folder on Windows, the home folder elsewhere. The main window is active again
// after each, and the toolkit keeps no settings for them. On Windows they are Windows' own dialogs,
// shown by the program itself (NativeFileDialog), elsewhere the toolkit's. Tests answer the
// toolkit's dialog (with Qt::AA_DontUseNativeDialogs set); its object name is that of the
// FileDialog.
class FileDialog {
public:
    enum class Kind { Open, Save };

    FileDialog(Kind dialogKind, QString name);

    // Shows the dialog modally over `parent`; true with FileName set to the chosen full path,
    // false when the user cancelled (FileName stays).
    bool Execute(QWidget* parent);

    // A file the program opened without a dialog (the command line, a drop): the dialogs that
    // have no path of their own start in its folder.
    static void UseFolderOf(const QString& path);

    // The toolkit's dialogs keep no settings (no file, no registry key); called before any dialog
    // is made, and again harmlessly.
    static void KeepNoToolkitSettings();

    // Reads what the toolkit's dialog reads when it is first made, to be called while the program
    // waits for its user: the style's pictures that it shows (its buttons, places, folders and
    // files), which the style reads at every size from its files when first asked and then keeps
    // (ToolkitStyle), and its fonts. They were 10 ms of a first dialog's 18 offscreen. Where
    // Windows' own dialogs are shown it reads nothing.
    static void ReadAhead();

    QString FileName;

private:
    // The toolkit's dialog: the chosen path, or none when it was cancelled.
    QString ExecuteToolkitDialog(QWidget* parent) const;
    void Configure(QFileDialog& dialog) const;
    // The folder of the path returned last, or none.
    QString StartFolder() const;

    Kind kind;
    QString objectName;
};
