#pragma once

// Replacing a file so that neither a failure nor a crash at any moment destroys what it held.

#include "system/FileContent.h"
#include "system/FileStamp.h"

#include <string>

// Writes `content` as the file at `path`: into a new file beside it that is synced and renamed
// over it, the folder synced after (best effort: the rename has happened). A symbolic link stays
// a link and its target gets the content (links followed as the kernel follows them, see
// FollowLinks); the file keeps its permission bits, owner, group and extended attributes; a new
// file gets 0666 less the umask. Where the file cannot be replaced without losing one of these,
// has several hard links, or lies in a folder that takes no new file, it is written in place
// (SaveInPlace); a new file whose hidden companion's path would be too long is written under
// its own name. Two saves of one file wait for each other. The failures of opening come before
// anything is written: a folder that is missing, a file that may not be written or is no regular
// file. On any failure the file is as it was and the save's own files are removed; hidden files
// that killed saves left beside the file are removed too. Returns the stamp of the file written.
FileStamp SaveFileDurably(const std::string& path, const FileContent& content);
