#pragma once

// Where the program's command-line texts go: --help, --version and a wrong command line.

#include <QCommandLineParser>
#include <QStringList>

// QCommandLineParser::process(): reads `arguments`; --help and --version print their text and
// end the process, and so does a wrong command line with its fault. On Windows a program with
// windows has no console of its own, and Qt would show the text in a message box: here it goes
// to the console of the program that started it (cmd, PowerShell), or to the file or pipe that
// standard output or error is redirected to, and nowhere where there is neither (started from
// Explorer).
void ProcessCommandLine(QCommandLineParser& parser, const QStringList& arguments);
