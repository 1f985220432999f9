#pragma once

// The program's command line, `tarvelo [FILE]`: the ticket file to open at start, if any.

#include <QString>
#include <QStringList>

class TWindow;

// The full path of the ticket file named in `arguments` (the program's name first), or an empty
// text when none is named. --help and --version print their text, and a wrong command line its
// fault, and end the process.
QString TicketFileArgument(const QStringList& arguments);

// Once the message loop runs and `window` is active, opens `path` in it as the Open command opens
// a chosen file; a failed read shows the default error box and leaves the window with no file.
void OpenWhenRunning(TWindow& window, const QString& path);
