#pragma once

// Where the tickets of the list stand: every few tickets one is noted with its position, so the
// ticket at any position is a short walk along Next from the nearest noted one before it.

#include <cstdint>
#include <vector>

class TTicket;

class PositionIndex {
public:
    constexpr PositionIndex() = default;

    std::int64_t Count() const { return Total; }
    // The ticket at a position from 1 to Count().
    TTicket* At(std::int64_t position) const;

    // After a ticket was linked in at the end; on failure nothing has changed.
    void Appended(TTicket* ticket);
    // After the ticket at `position` was unlinked; its Next still names the ticket after it.
    void Removed(const TTicket* ticket, std::int64_t position) noexcept;
    void Clear() noexcept;

private:
    // At most this many steps from a noted ticket to any other: a walk of up to 31 tickets,
    // which mostly lie next to each other in memory, against a few bytes per 32 tickets.
    static constexpr std::int64_t Spacing = 32;

    // Noted tickets and their positions, in list order; the first ticket is always noted. A
    // removal only shortens the distances between them, an append notes every Spacing-th ticket.
    std::vector<TTicket*> Noted;
    std::vector<std::int64_t> Positions;
    std::int64_t Total = 0;
};
