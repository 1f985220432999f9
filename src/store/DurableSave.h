#pragma once

// Replacing a file so that neither a failure nor a crash at any moment destroys what it held.

#include "store/OpenFile.h"

#include <functional>
#include <string>

// Puts the whole new content into the open file it is given; throws on failure.
using FileContent = std::function<void(OpenFile&)>;

// Writes `content` as the file at `path`: into a new file beside it that is synced and renamed
// over it, the folder synced after. A symbolic link stays a link and its target gets the content;
// the file keeps its permission bits, and its owner and group where the process may set them; a
// new file gets 0666 less the umask. The failures of opening come before anything is written: a
// folder that is missing, a file that may not be written or is no regular file. On any failure
// the file is as it was, and no other file is left behind.
void SaveFileDurably(const std::string& path, const FileContent& content);
