#pragma once

// Names of files in folders, as the save's hidden files and kept copies use them: the few calls
// that differ between POSIX systems and Windows.

#include "system/InOutError.h"
#include "system/OpenFile.h"

#include <cstddef>
#include <string>
#include <vector>

#include <fcntl.h>

// The longest name one folder entry takes, on the usual file systems of both.
inline constexpr std::size_t MaxNameLength = 255;

#ifdef _WIN32
inline constexpr const char* PathSeparators = "/\\";
// Making a symbolic link takes a privilege on Windows: a name in a shared folder is no trap.
inline constexpr int NoFollow = 0;
#else
inline constexpr const char* PathSeparators = "/";
inline constexpr int NoFollow = O_NOFOLLOW;
#endif

// The last part of `path`.
std::string NameOf(const std::string& path);

// Whether opening a new file failed only because its name is taken already.
bool NameTaken(const EInOutError& failure);
// Whether opening a new file failed because its name or its whole path is longer than the
// system takes.
bool NameTooLong(const EInOutError& failure);
// Gives the file at `from` the name `to` in the same folder, replacing what had that name; the
// file may be open (OpenFile lets it be renamed). Throws the failure.
void RenameOver(const std::string& from, const std::string& to);
// Removes the name `path`; a name that cannot be removed stays.
void RemoveName(const std::string& path);
// Whether `path` still names `file` itself, no link followed.
bool StillNames(const std::string& path, const OpenFile& file);
// Whether the file belongs to the user who runs the program.
bool IsOwnFile(const OpenFile& file);
// Whether the folder that holds `path` is the user's own and no one else may put names into it:
// only there may a file keep a predictable companion.
bool FolderIsPrivate(const std::string& path);
// The names in `folder`, hidden ones included; none when it cannot be read.
std::vector<std::string> NamesIn(const std::string& folder);

// Makes `folder` and the folders above it that are missing, for the user alone.
void MakeFolders(const std::string& folder);
// Removes `folder` when it is an empty folder (not a link to one); anything else stays.
void RemoveEmptyFolder(const std::string& folder);
// Makes a rename in the folder of `path` reach the disk, where the system lets a folder be
// synced; best effort.
void SyncFolderOf(const std::string& path);
// The program's folder in the user's own cache ($XDG_CACHE_HOME/tarvelo, ~/.cache/tarvelo;
// %LOCALAPPDATA%\tarvelo on Windows); empty when there is none.
std::string UserCacheFolder();
