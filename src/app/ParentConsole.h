#pragma once

// Where the program's command-line texts go: --help, --version, a wrong command line and the
// faults of a conversion.

#include <QString>

// Writes `text` to standard output, or to standard error for a fault. On Windows a program with
// windows has no console of its own: the text goes to the console of the program that started it
// (cmd, PowerShell), or to the file or pipe that the stream is redirected to, and nowhere where
// there is neither (started from Explorer).
void WriteToTerminal(const QString& text, bool fault);
