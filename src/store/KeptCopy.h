#pragma once

// The copy of a file's old content that is kept while the file is written in place, so that
// neither a failure nor a kill part-way loses it.

#include "store/HiddenFile.h"
#include "store/OpenFile.h"

#include <cstdint>
#include <optional>
#include <string>

class KeptCopy {
public:
    // Copies the content of `file` (the open file at `target`) into the kept copy: beside it
    // when the folder takes new files, else in the user's cache folder. The copy has its name
    // only once it is whole and synced, and stays locked while this object lives. Throws when
    // no copy can be made; the file is untouched then.
    KeptCopy(const OpenFile& file, const std::string& target);

    // Writes the old content back into `file`, cut to its old length and synced; false when
    // that failed, and the copy then stays where Where() says.
    bool PutBack(OpenFile& file);
    // Removes the copy once the file is whole.
    void Drop();
    // Where the copy is, as a sentence for the user.
    std::string Where() const;

private:
    std::string Path;
    std::optional<HiddenFile> Copy;
    std::uint64_t Size = 0;
};

// The copy that an in-place save of the file at `path` left because it was killed or could not
// put the old content back, or empty when there is none.
std::string FindKeptCopy(const std::string& path);
// Removes what FindKeptCopy would find for the file at `target` (the file `identity` that was
// there), now that the file holds a whole list again.
void DropKeptCopies(const std::string& target, const FileIdentity& identity);
