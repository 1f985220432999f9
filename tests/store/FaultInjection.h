#pragma once

// Failures of chosen system calls, for the tests of what a save leaves behind when one fails.
//
// The test executable defines write, fsync, fdatasync, close, posix_fallocate, ftruncate, rename
// and unlink itself (and opendir, only counted), so the store's calls reach these first; they
// pass every call on to the C library unless a plan is armed and the call is the one it names:
//
//     Faults::Arm({Faults::Call::Write, 2, EIO, IdentityOf(path)});  // the 2nd write to the file
//     Save(path);
//     Faults::Disarm();

#include <QString>

#include <cstdint>

namespace Faults {

enum class Call { Write, Fsync, FolderFsync, DataSync, Close, Fallocate, Truncate, Rename, Unlink };

struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0; // 0: any regular file (for Rename and Unlink: any name of one)
};

struct Plan {
    Call Which = Call::Write;
    int Nth = 1;   // the first matching call that fails
    int Error = 0; // errno (a result for Fallocate); 0 with Write: the write takes no byte
    FileIdentity File;
    bool Onwards = false; // every matching call from the nth on fails, not only the nth
    bool Kill = false;    // the process is killed (SIGKILL) at the call, before it is made
};

void Arm(const Plan& plan);
void Disarm();
// How many matching calls there were since the plan was armed.
int Seen();
// How many folders were opened for reading their names (opendir) since the program started.
int FoldersOpened();

FileIdentity IdentityOf(const QString& path);

} // namespace Faults
