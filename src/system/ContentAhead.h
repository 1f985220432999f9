#pragma once

// Making a file's content in a thread of its own while the file it goes into is opened.

#include "system/FileContent.h"
#include "system/OpenFile.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// A save spends a while opening, locking and preparing its new file before the first byte can
// go in. A long content is made in the meantime, on another processor, in pieces kept in memory,
// and written as it comes once the file is ready, so that the disk takes the first pieces while
// the rest is made. At most a few megabytes wait in memory: beyond that the making waits for the
// writing. The content must not touch what only the calling thread may (windows, a terminal).
class ContentAhead {
public:
    // Starts making `content` (which stays valid while this lives), of about `expectedSize`
    // bytes. A short content, which would wait longer for the thread to start than it takes to
    // be made, is made by WriteTo, as is one where no thread can be had.
    ContentAhead(const FileContent& content, std::uint64_t expectedSize);
    ContentAhead(const ContentAhead&) = delete;
    ContentAhead& operator=(const ContentAhead&) = delete;
    // Stops the making where it is (the save goes another way or failed) and waits for it.
    ~ContentAhead();

    // Writes the whole content into `file`, at once what is made and the rest as it comes, each
    // piece synced ahead (SyncAhead). Once only. Throws what the making or the writing threw.
    void WriteTo(OpenFile& file);

private:
    void Make();
    // Takes a piece the content gave; waits while too much is waiting to be written.
    void Keep(const char* data, std::size_t count);
    // The pieces made since the last call (those in `pieces` are done with); false once the
    // content is all written. `last` once the making has ended.
    bool Next(std::vector<std::vector<char>>& pieces, bool& last);
    void Stop();

    const FileContent& Content;
    std::mutex Guard;
    std::condition_variable Changed;
    std::thread Maker;
    std::deque<std::vector<char>> Pieces;
    // Pieces already written, whose memory the next ones take.
    std::vector<std::vector<char>> Spare;
    std::size_t Waiting = 0;
    bool Made = false;
    bool Stopping = false;
    std::exception_ptr Failure;
};
