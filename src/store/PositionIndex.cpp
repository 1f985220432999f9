// The list's positions, noted every few tickets.

#include "store/PositionIndex.h"
#include "store/TicketUnit.h"

#include <algorithm>
#include <iterator>

namespace {

// The index of the last noted position at or before `position`; the first ticket is noted at 1.
std::size_t NotedBefore(const std::vector<std::int64_t>& positions, std::int64_t position) {
    const auto after = std::upper_bound(positions.begin(), positions.end(), position);
    return static_cast<std::size_t>(std::distance(positions.begin(), after)) - 1;
}

} // namespace

TTicket* PositionIndex::At(std::int64_t position) const {
    const std::size_t noted = NotedBefore(Positions, position);
    TTicket* ticket = Noted[noted];
    for (std::int64_t at = Positions[noted]; at < position; ++at)
        ticket = ticket->Next;
    return ticket;
}

void PositionIndex::Appended(TTicket* ticket) {
    if (Positions.empty() || Total + 1 - Positions.back() >= Spacing) {
        Noted.push_back(ticket);
        try {
            Positions.push_back(Total + 1);
        } catch (...) {
            Noted.pop_back();
            throw;
        }
    }
    ++Total;
}

void PositionIndex::Removed(const TTicket* ticket, std::int64_t position) noexcept {
    const std::size_t noted = NotedBefore(Positions, position);
    for (std::size_t later = noted + 1; later < Positions.size(); ++later)
        --Positions[later];
    --Total;
    if (Positions[noted] != position)
        return;
    // The removed ticket was noted: the one after it takes its place, unless it was the last or
    // is noted itself.
    const std::size_t next = noted + 1;
    if (ticket->Next && (next == Positions.size() || Positions[next] != position)) {
        Noted[noted] = ticket->Next;
        return;
    }
    Noted.erase(Noted.begin() + static_cast<std::ptrdiff_t>(noted));
    Positions.erase(Positions.begin() + static_cast<std::ptrdiff_t>(noted));
}

void PositionIndex::Clear() noexcept {
    std::vector<TTicket*>().swap(Noted);
    std::vector<std::int64_t>().swap(Positions);
    Total = 0;
}
