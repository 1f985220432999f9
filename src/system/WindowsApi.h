#pragma once

// The Windows API for the store's Windows file layer, and the few helpers every part of it uses.

// <windows.h> declares a function OpenFile, which would hide the store's class of that name.
#define OpenFile WindowsOpenFile
#include <windows.h>
#undef OpenFile

#include "system/InOutError.h"

#include <string>

// Paths are UTF-8 inside the program; Windows takes them as UTF-16 at its wide-character edge.
std::wstring WidePath(const std::string& path);

// The failure for `error` (a GetLastError() value) met while opening, reading, writing or
// replacing `path`.
EInOutError WindowsError(DWORD error, const std::string& path);
