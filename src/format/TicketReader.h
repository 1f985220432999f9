#pragma once

// Loading a ticket file (TTicket::LoadFromFile) with a read window of a given size.

#include "system/FileStamp.h"

#include <cstddef>
#include <string>

// The read window of the program.
constexpr std::size_t ReadWindow = std::size_t{256} * 1024;
// Sanitizer builds read through a tiny window, so that every test and fuzz input also crosses
// window ends at every kind of place.
constexpr std::size_t SmallReadWindow = 64;

// Appends the tickets of the file at `path` and clears Modified, as TTicket::LoadFromFile does;
// the window starts at `windowBytes` (greater than 0). Returns the stamp of the file read. A
// failed allocation ends the load as any failure does, with EOutOfMemory.
FileStamp LoadTicketFile(const std::string& path, std::size_t windowBytes);
