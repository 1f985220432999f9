#pragma once

// Writing a file over its old content, for the files that cannot be replaced by a new one.

#include "system/FileContent.h"
#include "system/FileStamp.h"
#include "system/OpenFile.h"

#include <string>

class SaveNote;

// Writes `content` over the content of `file` (the open, locked file at `target`). The new size
// is reserved and the old content copied aside first (KeptCopy), so a failure puts the old
// content back and a kill leaves the copy for the next Open to offer; the file is never left
// cut. A copy beside the file is noted in `note` first (SaveNote). Returns the file's stamp after
// the write.
FileStamp SaveInPlace(OpenFile& file, const std::string& target, const FileContent& content,
                      SaveNote* note = nullptr);
