#pragma once

// The failures of the ticket file as the program reports them: the operating system's errno
// turned into the runtime's codes and messages.

#include "system/InOutError.h"

#include <string>

// The failure for `error` (an errno value) met while opening, reading or writing `path`.
EInOutError OsError(int error, const std::string& path);
// A file that is not there: "File not found" in a folder that exists, else "Invalid filename".
EInOutError MissingFile(const std::string& path);
EInOutError InvalidFilename();
EInOutError TooManyOpenFiles();
// Any other failure of the system, by its code: "I/O error <code>".
EInOutError OtherIoError(int code);
// A file that may not be opened as asked, or that is no regular file.
EInOutError AccessDenied();
// A lock that another program held for longer than the wait for it: code 32, as Windows says of
// a file in use by another program.
EInOutError FileBusy();
// An integer or real field that holds no number of its kind.
EInOutError InvalidNumber();
// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);
// Whether the folder that would hold `path` exists.
bool FolderExists(const std::string& path);
