#pragma once

// What a kept copy records of the file it protects, in the copy itself: after the old content,
// behind a 1A byte (which ends a ticket file for a reader, so the copy still loads as the old
// list), a few lines of text that end in their own length.

#include "system/OpenFile.h"

#include <cstdint>
#include <optional>
#include <string>

// A content by its length and checksum (ContentSum).
struct ContentMark {
    std::uint64_t Size = 0;
    std::uint64_t Sum = 0;

    bool operator==(const ContentMark&) const = default;
};

struct KeptCopyRecord {
    // The file that the save wrote in place, as the save named it, and which file it was.
    std::string Target;
    FileIdentity File;
    // The content the copy keeps, and the content the save was writing.
    ContentMark Old;
    ContentMark New;
};

// The bytes that follow the old content in the copy.
std::string RecordText(const KeptCopyRecord& record);
// The record at the end of the open copy, or none when the copy holds none that is whole and
// fits its length; the file position is left anywhere.
std::optional<KeptCopyRecord> ReadRecord(OpenFile& copy);
// The mark of the content of `file` from its start to its end; the file position is left at
// the end.
ContentMark MarkOf(OpenFile& file);
