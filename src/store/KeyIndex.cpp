// The duplicate test's hash index of the list's tickets.

#include "store/KeyIndex.h"
#include "store/TicketUnit.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Tickets that share a key stand in one slot as a group. A file may hold a million equal tickets,
// and one slot each would make every insert probe past all of them. The group need not know its
// members: the test only asks whether a ticket other than the one left out has the key, which
// is true whenever two do; when one is left, the XOR of all members' addresses is that one's.
struct KeyIndex::Group {
    Key Shared;
    std::size_t Count;
    std::uintptr_t Members;
};

namespace {

// A tag byte: 0 for an empty slot, otherwise Used, Grouped for a group's slot, and six bits of
// the entry's hash.
constexpr std::uint8_t Used = 0x80;
constexpr std::uint8_t Grouped = 0x40;
constexpr std::uint8_t HashBits = 0x3F;

constexpr std::size_t NotFound = static_cast<std::size_t>(-1);
constexpr std::size_t SmallestCapacity = 16;

// The slots may be filled to 7/8: a probe walks the tags, a byte each, and reads a ticket only
// when its tag matches, so long runs stay cheap.
constexpr bool Overfull(std::size_t used, std::size_t capacity) {
    return used * 8 > capacity * 7;
}

std::uint64_t Mix(std::uint64_t h) {
    // The finaliser of MurmurHash3: every input bit reaches every output bit.
    h ^= h >> 33;
    h *= 0xFF51'AFD7'ED55'8CCDULL;
    h ^= h >> 33;
    h *= 0xC4CE'B9FE'1A85'EC53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t Hash(std::int32_t number, double departure) {
    // -0.0 == 0.0, so both must hash alike.
    const double departureValue = departure == 0 ? 0.0 : departure;
    const auto numberBits = static_cast<std::uint32_t>(number);
    return Mix(std::bit_cast<std::uint64_t>(departureValue) ^
               (std::uint64_t{numberBits} << 32 | numberBits));
}

// The home slot takes the hash's high bits and the tag low ones, so the two do not repeat each
// other. Scaling the hash to the capacity lets the capacity be any size.
std::size_t HomeIn(std::uint64_t hash, std::size_t capacity) {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * capacity) >> 64);
}

std::uint8_t Tag(std::uint64_t hash) {
    return static_cast<std::uint8_t>(Used | (hash & HashBits));
}

std::size_t Distance(std::size_t from, std::size_t to, std::size_t capacity) {
    return to >= from ? to - from : to + capacity - from;
}

std::uintptr_t Address(const TTicket* ticket) {
    return reinterpret_cast<std::uintptr_t>(ticket);
}

} // namespace

void KeyIndex::Build(const TTicket* first, std::size_t count) {
    Clear();
    // A quarter more slots than tickets: room for about 9 % more tickets before the index is
    // full, at 11 bytes a ticket. Overfull never holds for these.
    const std::size_t capacity = std::max(SmallestCapacity, count + count / 4 + 1);
    try {
        Tags.assign(capacity, 0);
        Slots.assign(capacity, nullptr);
        // The list is walked in memory order, but each ticket's slot is anywhere: the slots of
        // the next few tickets are fetched while this one is placed.
        constexpr std::size_t Ahead = 8;
        const TTicket* fetching = first;
        for (std::size_t i = 0; i < Ahead && fetching; ++i, fetching = fetching->Next)
            Prefetch(*fetching);
        for (const TTicket* placing = first; placing; placing = placing->Next) {
            if (fetching) {
                Prefetch(*fetching);
                fetching = fetching->Next;
            }
            Enter(placing, {placing->Number, placing->DepartureTime});
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void KeyIndex::Prefetch(const TTicket& ticket) const {
    const std::size_t home = HomeIn(Hash(ticket.Number, ticket.DepartureTime), Slots.size());
    __builtin_prefetch(&Tags[home]);
    __builtin_prefetch(&Slots[home]);
}

bool KeyIndex::Insert(const TTicket* ticket, std::int32_t number, double departure) {
    if (Overfull(Entries + 1, Slots.size()))
        return false;
    Enter(ticket, {number, departure});
    return true;
}

void KeyIndex::Enter(const TTicket* ticket, Key key) {
    if (std::isnan(key.Departure))
        return; // equal to no departure, its own included
    const std::uint64_t hash = Hash(key.Number, key.Departure);
    const std::size_t slot = Find(key, hash);
    if (slot == NotFound) {
        Place(ticket, Tag(hash), hash);
        ++Entries;
    } else if (Group* group = GroupAt(slot)) {
        ++group->Count;
        group->Members ^= Address(ticket);
    } else {
        const auto* other = static_cast<const TTicket*>(Slots[slot]);
        Slots[slot] = new Group{key, 2, Address(other) ^ Address(ticket)};
        Tags[slot] |= Grouped;
    }
}

void KeyIndex::Remove(const TTicket* ticket, std::int32_t number, double departure) noexcept {
    if (std::isnan(departure))
        return;
    const std::size_t slot = Find({number, departure}, Hash(number, departure));
    Group* group = GroupAt(slot);
    if (group) {
        group->Members ^= Address(ticket);
        if (--group->Count > 0)
            return;
        delete group;
    }
    Vacate(slot);
}

bool KeyIndex::Contains(std::int32_t number, double departure, const TTicket* leaveOut) const {
    if (Slots.empty() || std::isnan(departure))
        return false;
    const std::size_t slot = Find({number, departure}, Hash(number, departure));
    if (slot == NotFound)
        return false;
    if (const Group* group = GroupAt(slot))
        return group->Count > 1 || group->Members != Address(leaveOut);
    return Slots[slot] != leaveOut;
}

void KeyIndex::Clear() noexcept {
    for (std::size_t slot = 0; slot < Slots.size(); ++slot)
        delete GroupAt(slot);
    std::vector<std::uint8_t>().swap(Tags);
    std::vector<const void*>().swap(Slots);
    Entries = 0;
}

KeyIndex::Group* KeyIndex::GroupAt(std::size_t slot) const {
    if ((Tags[slot] & Grouped) == 0)
        return nullptr;
    // The groups are the index's own, made by Enter.
    return const_cast<Group*>(static_cast<const Group*>(Slots[slot]));
}

KeyIndex::Key KeyIndex::KeyAt(std::size_t slot) const {
    if (const Group* group = GroupAt(slot))
        return group->Shared;
    const auto* ticket = static_cast<const TTicket*>(Slots[slot]);
    return {ticket->Number, ticket->DepartureTime};
}

std::size_t KeyIndex::Find(Key key, std::uint64_t hash) const {
    if (Slots.empty())
        return NotFound;
    const std::uint8_t tag = Tag(hash);
    for (std::size_t slot = HomeIn(hash, Slots.size()); Tags[slot] != 0; slot = After(slot)) {
        if ((Tags[slot] & ~Grouped) != tag)
            continue;
        const Key held = KeyAt(slot);
        if (held.Number == key.Number && held.Departure == key.Departure)
            return slot;
    }
    return NotFound;
}

void KeyIndex::Place(const void* entry, std::uint8_t tag, std::uint64_t hash) {
    std::size_t slot = HomeIn(hash, Slots.size());
    while (Tags[slot] != 0)
        slot = After(slot);
    Tags[slot] = tag;
    Slots[slot] = entry;
}

void KeyIndex::Vacate(std::size_t slot) noexcept {
    // Backward shift: each entry of the run after the hole moves into it unless the hole lies
    // before the entry's home, so that no probe meets an empty slot before its entry.
    std::size_t hole = slot;
    for (std::size_t next = After(slot); Tags[next] != 0; next = After(next)) {
        const Key key = KeyAt(next);
        const std::size_t home = HomeIn(Hash(key.Number, key.Departure), Slots.size());
        if (Distance(home, next, Slots.size()) >= Distance(hole, next, Slots.size())) {
            Tags[hole] = Tags[next];
            Slots[hole] = Slots[next];
            hole = next;
        }
    }
    Tags[hole] = 0;
    Slots[hole] = nullptr;
    --Entries;
}
