#pragma once

// The stamp of a file whose status the store already holds.

#include "system/FileStamp.h"

#include <sys/stat.h>

class OpenFile;

FileStamp StampOf(const struct stat& info);
// The stamp of an open file as it was when opened or last refreshed.
FileStamp StampOf(const OpenFile& file);
