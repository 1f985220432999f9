#pragma once

// What a file has besides its content, handed on to the file that replaces it.

#include "system/OpenFile.h"

// Gives `replacement` the owner, group, permission bits and extended attributes of `old` (the
// user's attributes and the access lists). False when one of them cannot be kept, so that the
// old file must be written in place instead; throws when the permission bits cannot be set.
bool TakeOverAttributes(const OpenFile& old, OpenFile& replacement);
