#pragma once

#include "system/OpenFile.h"

#include <functional>

// Puts the whole new content of a file into the open file it is given, through Write; throws on
// failure. It may run more than once for one save and gives the same bytes each time.
using FileContent = std::function<void(OpenFile&)>;
