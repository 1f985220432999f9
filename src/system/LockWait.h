#pragma once

// Waiting for a lock that another program holds on a ticket file. Between two tries the
// installed wait decides whether to go on and paces the tries: a window keeps its event loop
// running and lets the user cancel; with none installed the wait gives up after a few seconds.

#include <chrono>
#include <functional>

struct LockWait {
    // Called between two tries with the time waited so far; returns after a short pause, false
    // to give up.
    std::function<bool(std::chrono::milliseconds waited)> KeepWaiting;
    // Called once when a wait that called KeepWaiting is over, with the lock or without it.
    std::function<void()> Ended;
};

// A wait of at most `limit`, sleeping between the tries.
LockWait BoundedLockWait(std::chrono::milliseconds limit);

// Makes `wait` the wait of every lock taken while it lives; the one before comes back after.
class InstalledLockWait {
public:
    explicit InstalledLockWait(LockWait wait);
    ~InstalledLockWait();
    InstalledLockWait(const InstalledLockWait&) = delete;
    InstalledLockWait& operator=(const InstalledLockWait&) = delete;

private:
    LockWait* Before;
    LockWait Wait;
};

// Runs `tryLock` until it takes the lock, waiting between the tries as the installed wait says.
// A wait that gives up throws the busy file failure.
void WaitForLock(const std::function<bool()>& tryLock);
