// Making a file's content in a thread of its own while the file it goes into is opened.

#include "system/ContentAhead.h"

#include "system/SyncAhead.h"

#include <system_error>
#include <utility>

namespace {

// How much made content may wait in memory for the file.
constexpr std::size_t MostWaiting = std::size_t{8} << 20;

// A thread takes tens to hundreds of microseconds to start on a machine whose other processors
// sleep, and a megabyte of tickets less than a millisecond to make: only a longer content gains.
constexpr std::uint64_t ShortestAhead = std::uint64_t{2} << 20;

// Thrown through the content to end a making that is no longer wanted.
struct Stopped {};

} // namespace

ContentAhead::ContentAhead(const FileContent& content, std::uint64_t expectedSize)
    : Content(content) {
    if (expectedSize < ShortestAhead)
        return;
    try {
        Maker = std::thread([this] { Make(); });
    } catch (const std::system_error&) {
        // WriteTo makes the content itself
    }
}

ContentAhead::~ContentAhead() {
    Stop();
}

void ContentAhead::Stop() {
    {
        std::lock_guard hold(Guard);
        Stopping = true;
        Changed.notify_all();
    }
    if (Maker.joinable())
        Maker.join();
}

void ContentAhead::Make() {
    std::exception_ptr failure;
    try {
        OpenFile memory(OpenFile::Measuring{
            [this](const char* data, std::size_t count) { Keep(data, count); }});
        Content(memory);
    } catch (const Stopped&) {
        // no longer wanted
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard hold(Guard);
    Made = true;
    Failure = failure;
    Changed.notify_all();
}

void ContentAhead::Keep(const char* data, std::size_t count) {
    if (count == 0)
        return;
    std::unique_lock hold(Guard);
    Changed.wait(hold, [this] { return Stopping || Waiting < MostWaiting; });
    if (Stopping)
        throw Stopped{};
    std::vector<char> piece;
    if (!Spare.empty()) {
        piece = std::move(Spare.back());
        Spare.pop_back();
    }
    hold.unlock();
    piece.assign(data, data + count);
    hold.lock();
    Waiting += count;
    Pieces.push_back(std::move(piece));
    Changed.notify_all();
}

bool ContentAhead::Next(std::vector<std::vector<char>>& pieces, bool& last) {
    std::unique_lock hold(Guard);
    for (std::vector<char>& piece : pieces) {
        piece.clear();
        Spare.push_back(std::move(piece));
    }
    pieces.clear();
    Changed.wait(hold, [this] { return Made || !Pieces.empty(); });
    if (Pieces.empty())
        return false;
    while (!Pieces.empty()) {
        Waiting -= Pieces.front().size();
        pieces.push_back(std::move(Pieces.front()));
        Pieces.pop_front();
    }
    last = Made;
    Changed.notify_all();
    return true;
}

void ContentAhead::WriteTo(OpenFile& file) {
    if (!Maker.joinable()) {
        Content(file);
        return;
    }
    SyncAhead ahead(file.Descriptor());
    std::vector<std::vector<char>> pieces;
    bool last = false;
    while (Next(pieces, last)) {
        std::size_t count = 0;
        for (const std::vector<char>& piece : pieces) {
            file.Write(piece.data(), piece.size());
            count += piece.size();
        }
        ahead.Wrote(count, last);
    }
    Maker.join();
    if (Failure)
        std::rethrow_exception(Failure);
    if (const int error = ahead.Stop())
        file.Fail(error);
}
