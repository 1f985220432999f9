// Syncing a file that is being written while the rest of it is still being made.

#include "system/SyncAhead.h"

#include <cerrno>
#include <system_error>

#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
constexpr bool Syncs = true;

// Whether the file lies on a disk: a file system in memory has no write-back to start early.
bool OnDisk(int descriptor) {
    struct statfs info {};
    return ::fstatfs(descriptor, &info) != 0 ||
           (info.f_type != TMPFS_MAGIC && info.f_type != RAMFS_MAGIC);
}

// Only the data and what is needed to read it back: the save's own sync does the rest.
int SyncData(int descriptor) {
    while (::fdatasync(descriptor) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}
#else
constexpr bool Syncs = false;

bool OnDisk(int) {
    return false;
}

int SyncData(int) {
    return 0;
}
#endif

} // namespace

SyncAhead::SyncAhead(int descriptor)
    : Descriptor(Syncs && descriptor >= 0 && OnDisk(descriptor) ? descriptor : -1) {}

void SyncAhead::MoreWritten() {
    if (!Syncs || Descriptor < 0)
        return;
    std::lock_guard hold(Guard);
    if (!Worker.joinable() && !Refused) {
        try {
            Worker = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            Refused = true;
        }
    }
    Pending = true;
    Wake.notify_one();
}

int SyncAhead::Stop() {
    {
        std::lock_guard hold(Guard);
        Stopping = true;
        Wake.notify_one();
    }
    if (Worker.joinable())
        Worker.join();
    return Error;
}

void SyncAhead::Run() {
    std::unique_lock hold(Guard);
    for (;;) {
        Wake.wait(hold, [this] { return Pending || Stopping; });
        if (!Pending)
            return; // stopped, and every sync asked for is done
        Pending = false;
        hold.unlock();
        const int error = SyncData(Descriptor);
        hold.lock();
        if (error != 0) {
            Error = error;
            return;
        }
    }
}
