// On Windows an in-place save keeps no copy of the old content yet (see DurableSaveWindows.cpp):
// there is never one to find or remove.

#include "store/KeptCopy.h"

std::string FindKeptCopy(const std::string& /*path*/) {
    return {};
}

void DropKeptCopies(const std::string& /*target*/, const struct stat& /*info*/) {}
