#pragma once

// The stamp of a file whose status the store already holds.

#include "store/FileStamp.h"

#include <sys/stat.h>

FileStamp StampOf(const struct stat& info);
