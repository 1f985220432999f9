#pragma once

// A file name as the ticket store takes it: the bytes the operating system's file calls name the
// file by; and back, as the window shows it.

#include <QString>

#include <string>

// The bytes of `path`. On Linux a name is any bytes, and the toolkit reads one that is not UTF-8
// (an old KOI8 or CP1251 name) with U+FFFD in place of what it cannot read: such a part of the
// path is taken from the command line's name that reads the same (TakeCommandLineNames), or else
// from the folder's own entry that reads the same, when exactly one does.
std::string StoreFileName(const QString& path);

// The names on the command line, as the bytes the system gave, for StoreFileName: a new file
// named there has no folder entry to take its bytes from.
void TakeCommandLineNames(int argc, const char* const* argv);

// The store's name of a file as the user reads it, with the system's own separators.
QString ShownFileName(const std::string& name);
