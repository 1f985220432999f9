#pragma once

// Symbolic links in the last part of a path, followed as the kernel follows them.

#include <string>

// The file that `path` names once the symbolic links in its last part are followed, so that a
// save replaces the file a link points to and the link stays. A link in a folder that everyone
// may write and that keeps others' files (the sticky bit, as /tmp) is followed only when it
// belongs to the user or to the folder's owner: a link planted there by someone else is refused
// with "File access denied", as the kernel refuses it.
std::string FollowLinks(const std::string& path);
