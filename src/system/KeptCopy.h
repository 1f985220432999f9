#pragma once

// The copy of a file's old content that is kept while the file is written in place, so that
// neither a failure nor a kill part-way loses it.
//
// The copy records whom it protects (KeptCopyRecord): the file's path and identity, the old
// content's length and checksum, and those of the content the save writes. Its name has a random
// part; a small index in the user's cache, named by the file's identity, says where it is, so that
// finding it lists no folder.

#include "system/HiddenFile.h"
#include "system/KeptCopyRecord.h"
#include "system/OpenFile.h"

#include <cstdint>
#include <optional>
#include <string>

class SaveNote;

class KeptCopy {
public:
    // Keeps the old content of `file` (the open, locked file at `target`) before `next` is
    // written over it: beside the file when its folder is the user's own alone and takes new
    // files, else in the user's cache folder. While an interrupted save's copy is pending for a
    // file that is neither its old nor its new content, that copy's old content is kept again,
    // never the damaged file. The copy counts only once it is whole and synced and the index
    // names it, and stays locked while this object lives. Throws when no copy can be made; the
    // file is untouched then. Each file made for the copy is noted in `note` before it is made.
    KeptCopy(const OpenFile& file, const std::string& target, const ContentMark& next,
             SaveNote* note = nullptr);

    // Writes the old content back into `file`, cut to its old length and synced; false when
    // that failed, and the copy then stays where Where() says.
    bool PutBack(OpenFile& file);
    // Removes the copy once the file is whole.
    void Drop();
    // Where the copy is, as a sentence for the user.
    std::string Where() const;

private:
    // The constructor's work once the index's name is known; on a failure the caller removes
    // what it made.
    void Keep(const OpenFile& file, const std::string& target, const ContentMark& next,
              SaveNote* note);

    std::string Path;
    std::string Index;
    std::optional<HiddenFile> Copy;
    std::uint64_t Size = 0;
};

// The copy that an in-place save of the file at `path` left because it was killed or could not
// put the old content back, or empty when there is none: only while the file holds neither the
// old content nor the whole new one. A copy that is no longer needed, or that belongs to a file
// that is gone (another file now has its identity), is removed here.
std::string FindKeptCopy(const std::string& path);
// Whether the kept copy at `path` is one that an index names (or a live save is making), so
// that it is not removed as a killed save's leftover.
bool IsKeptCopyInUse(const std::string& path);
// Removes the copy kept for the file `identity`, now that a whole list has replaced it.
void DropKeptCopies(const FileIdentity& identity);
