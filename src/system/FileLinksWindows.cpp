// Links in the last part of a path, on Windows: making a symbolic link takes a privilege there,
// and the system follows the few there are as it opens the file; a path names its file.

#include "system/FileLinks.h"

std::string FollowLinks(const std::string& path) {
    return path;
}
