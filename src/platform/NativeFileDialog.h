#pragma once

// Windows' own open and save dialog (Windows only), shown through the system's interface rather
// than the toolkit's: the toolkit's dialog writes its state under a registry key of its own each
// time it closes, and this one keeps none.

#include <QString>

class QWidget;

struct NativeFileDialogRequest {
    bool Save = false;
    QString Title;
    // The folder it starts in, and the name it shows there (none: an empty name field).
    QString Folder;
    QString FileName;
};

struct NativeFileDialogAnswer {
    enum Outcome { Chosen, Cancelled, Unavailable };
    Outcome Result = Unavailable;
    // The full path chosen, with forward slashes, when Chosen.
    QString Path;
};

// Shows the dialog modally over the window of `owner` (none: over no window) and waits for it;
// Unavailable when the system cannot make it.
NativeFileDialogAnswer ShowNativeFileDialog(const NativeFileDialogRequest& request, QWidget* owner);
