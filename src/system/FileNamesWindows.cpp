// Names of files in folders, on Windows.

#include "system/FileNames.h"

#include "system/FileErrors.h"
#include "system/WindowsApi.h"

#include <algorithm>

namespace {

std::string Utf8(const wchar_t* wide) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.pop_back(); // the terminating zero
    return text;
}

} // namespace

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of(PathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool NameTaken(const EInOutError& failure) {
    return failure.ErrorCode == ERROR_FILE_EXISTS || failure.ErrorCode == ERROR_ALREADY_EXISTS;
}

bool NameTooLong(const EInOutError& failure) {
    return failure.ErrorCode == ERROR_FILENAME_EXCED_RANGE;
}

void RenameOver(const std::string& from, const std::string& to) {
    // The rename is on the disk when the call returns: a folder cannot be synced on Windows.
    if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw WindowsError(::GetLastError(), to);
}

void RemoveName(const std::string& path) {
    ::DeleteFileW(WidePath(path).c_str());
}

bool StillNames(const std::string& path, const OpenFile& file) {
    try {
        return OpenFile(path, O_RDONLY).Identity() == file.Identity();
    } catch (const EInOutError&) {
        return false;
    }
}

// Who may remove a file is the folder's security settings' matter: the user's own folders
// hold the user's own files.
bool IsOwnFile(const OpenFile& /*file*/) {
    return true;
}

// Who may add names to a folder is its security settings' matter, which the kept copy does
// not read: its name is random there as everywhere.
bool FolderIsPrivate(const std::string& /*path*/) {
    return true;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(WidePath(folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(Utf8(entry.cFileName));
    while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

void MakeFolders(const std::string& folder) {
    // The parts above the last may be a drive or a server's share, which cannot be made: only
    // the whole folder's failure counts.
    for (auto slash = folder.find_first_of(PathSeparators); slash != std::string::npos;
         slash = folder.find_first_of(PathSeparators, slash + 1))
        if (slash > 0)
            ::CreateDirectoryW(WidePath(folder.substr(0, slash)).c_str(), nullptr);
    if (!::CreateDirectoryW(WidePath(folder).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        throw WindowsError(::GetLastError(), folder + "\\");
}

void RemoveEmptyFolder(const std::string& folder) {
    // RemoveDirectoryW takes only an empty folder, but a junction or a link to a folder it removes
    // however full the folder behind it is: such a name was put there by someone else.
    const std::wstring wide = WidePath(folder);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        ::RemoveDirectoryW(wide.c_str());
}

// RenameOver writes the rename through to the disk itself.
void SyncFolderOf(const std::string& /*path*/) {}

std::string UserCacheFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return {};
    // In the form the program's paths have (the toolkit's), so that a name made in it reads as one.
    std::string cache = Utf8(folder);
    std::replace(cache.begin(), cache.end(), '\\', '/');
    return cache + "/tarvelo";
}
