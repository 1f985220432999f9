#pragma once

// The note in the user's cache that names the hidden files a save is making.

#include "system/OpenFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A save notes each hidden file before it makes it, and removes the note when it ends, so that
// only a killed save leaves a note. The next save of the file (or an Open of it) reads the note
// and removes what it names: no folder is listed to find a killed save's leftovers, however many
// files the folder holds; an Open clears the notes of all killed saves (ForgetCopiesOfGoneFiles
// looks through the cache then). The note is named by the file's path, and locked for as long as
// the save runs, so that two saves of one new file wait for each other here and a live save's note
// is never taken for a killed one's.
class SaveNote {
public:
    // Takes the note of `target`, first removing the hidden files that a killed save of it named
    // there (those no live save holds; a kept copy only where `isNeeded` says no index needs it).
    // Without a cache folder the note is off, and Noted() false.
    // Once removed, the note is closed through `later` where it is given.
    SaveNote(const std::string& target, const std::function<bool(const std::string&)>& isNeeded,
             ClosingLater* later = nullptr);
    SaveNote(const SaveNote&) = delete;
    SaveNote& operator=(const SaveNote&) = delete;
    // Removes the note: the save's own files are renamed or removed by then.
    ~SaveNote();

    // Whether a killed save would be found through this note.
    bool Noted() const { return Note.has_value(); }
    // Notes `path`, a hidden file about to be made beside `target` (the saved file, or a kept
    // copy's place in the cache).
    void Add(const std::string& target, const std::string& path);

private:
    std::string Path;
    ClosingLater* Later;
    std::optional<OpenFile> Note;
    std::uint64_t Written = 0;
    // What a killed save noted that is still there: the file it was made for, and its path.
    std::vector<std::pair<std::string, std::string>> Carried;
};

// Whether `name` (in the user's cache folder) is a save's note.
bool IsSaveNoteName(const std::string& name);
// Removes what the killed save whose note is at `note` left, as the next save of its file would
// (that file may be gone), and the note once it names nothing more; nothing while a live save
// holds the note.
void RemoveKilledSaveFiles(const std::string& note,
                           const std::function<bool(const std::string&)>& isNeeded);
