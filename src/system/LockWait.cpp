// Waiting for a lock that another program holds on a ticket file.

#include "system/LockWait.h"

#include "system/FileErrors.h"

#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Another save of a ticket file takes well under this; a program that keeps its lock for longer
// must not hang a conversion on the command line.
LockWait WithoutWindow = BoundedLockWait(10s);
LockWait* Current = &WithoutWindow;

} // namespace

LockWait BoundedLockWait(std::chrono::milliseconds limit) {
    return {[limit](std::chrono::milliseconds waited) {
                std::this_thread::sleep_for(5ms);
                return waited < limit;
            },
            {}};
}

InstalledLockWait::InstalledLockWait(LockWait wait)
    : Before(Current)
    , Wait(std::move(wait)) {
    Current = &Wait;
}

InstalledLockWait::~InstalledLockWait() {
    Current = Before;
}

void WaitForLock(const std::function<bool()>& tryLock) {
    if (tryLock())
        return;
    LockWait& wait = *Current;
    const auto start = std::chrono::steady_clock::now();
    // Ended is told however the wait ends, also by a failure of a try.
    struct EndOfWait {
        LockWait& Wait;
        ~EndOfWait() {
            if (Wait.Ended)
                Wait.Ended();
        }
    } end{wait};
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (!wait.KeepWaiting(waited))
            throw FileBusy();
        if (tryLock())
            return;
    }
}
