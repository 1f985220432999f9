#pragma once

// Syncing a file that is being written while the rest of it is still being made.

#include <condition_variable>
#include <mutex>
#include <thread>

// Most of the sync that ends a large save is the disk flushing its own cache, which starting the
// write-back early does not shorten. A thread of its own therefore syncs the file's data each time
// more of it has been written, so that the last sync finds little left. Only a head start: the
// save's own sync still decides. The system reports a failed write-back to one sync only, so a
// failure seen here is kept for Stop. Linux only; elsewhere the save's own sync does all the work.
class SyncAhead {
public:
    // `descriptor` is the open file's, which stays open until Stop; below 0 (no file), or a file
    // in memory (tmpfs, ramfs), where a sync has nothing to wait for, nothing is synced.
    explicit SyncAhead(int descriptor);
    SyncAhead(const SyncAhead&) = delete;
    SyncAhead& operator=(const SyncAhead&) = delete;
    ~SyncAhead() { Stop(); }

    // Whether syncing ahead (and starting the write-back early) can shorten the last sync.
    bool Pays() const { return Descriptor >= 0; }
    // More of the file has been written. The thread is started the first time; where none can be
    // had, the last sync does all the work.
    void MoreWritten();
    // Ends the thread once it has synced what was written before the last MoreWritten; returns
    // the error of a sync that failed, or 0.
    int Stop();

private:
    void Run();

    const int Descriptor;
    std::mutex Guard;
    std::condition_variable Wake;
    std::thread Worker;
    bool Pending = false;
    bool Stopping = false;
    bool Refused = false;
    int Error = 0;
};
