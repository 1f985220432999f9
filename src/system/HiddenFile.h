#pragma once

// The hidden files a save writes beside the file it replaces.

#include "system/OpenFile.h"

#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

class SaveNote;

// A new file under a hidden name beside `target` (".name.xxxxxxxx" and `suffix`) with a random
// part, created exclusively, so that no one can take the name before it; locked for as long as
// it is open, so that a later save can tell a file that a live save writes from one that a
// killed save left. Removed again unless renamed. The name is no longer than the target's own
// (the name part is shortened), so that it fits wherever the target's path fits, except for
// names shorter than the random part.
class HiddenFile {
public:
    // Where the folder takes no new file, or the name would make the path too long, Made() is
    // false; other failures are thrown. A new file gets `mode` less the umask. With a `note`, each
    // name is noted there before the file is made, so that a kill leaves nothing unnoted.
    HiddenFile(const std::string& target, mode_t mode, const std::string& suffix = {},
               SaveNote* note = nullptr);
    HiddenFile(const HiddenFile&) = delete;
    HiddenFile& operator=(const HiddenFile&) = delete;
    ~HiddenFile();

    bool Made() const { return Content.has_value(); }
    OpenFile& File() { return *Content; }
    // Gives the file the name `name` (in the same folder), replacing what had that name.
    void RenameOver(const std::string& name);
    // The file's own name, for a call that gives the file another name itself (then Moved).
    const std::string& Name() const { return Path; }
    // The file has left its hidden name: it is no longer removed.
    void Moved() { Renamed = true; }
    // Removes the file now.
    void Discard();

private:
    std::string Path;
    std::optional<OpenFile> Content;
    bool Renamed = false;
};

// Removes the file at `path` when it is the user's own regular file and no one holds it locked.
void RemoveUnheld(const std::string& path);

// The end of the name of a kept copy's hidden file.
inline const std::string KeptSuffix = ".kept";

// Whether `path` names a hidden file of `target` (in its folder) that may be removed once no
// live save holds it: a save's hidden file, or a kept copy that `isNeeded` says no index names.
bool IsStaleFileOf(const std::string& path, const std::string& target,
                   const std::function<bool(const std::string&)>& isNeeded);

// Removes the hidden files of `target` that saves killed part-way left behind: those that no
// live save holds locked. A kept copy (a name that ends in KeptSuffix) goes only where
// `isNeeded` says that no index names it. Lists the whole folder: only for the user's cache, and
// where no note (SaveNote) can be kept.
void RemoveStaleFiles(const std::string& target,
                      const std::function<bool(const std::string&)>& isNeeded);
