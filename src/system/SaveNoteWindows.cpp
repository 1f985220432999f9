// The note of a save's hidden files, on Windows: none is kept there (a killed save's hidden files
// are found by looking through the folder, RemoveStaleFiles), so this only fills the calls.

#include "system/SaveNote.h"

SaveNote::SaveNote(const std::string&, const std::function<bool(const std::string&)>&,
                   ClosingLater* later)
    : Later(later) {}

SaveNote::~SaveNote() = default;

void SaveNote::Add(const std::string&, const std::string&) {}

bool IsSaveNoteName(const std::string&) {
    return false;
}

void RemoveKilledSaveFiles(const std::string&, const std::function<bool(const std::string&)>&) {}
