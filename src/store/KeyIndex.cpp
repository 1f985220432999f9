// The duplicate test's hash index of the list's tickets.

#include "store/KeyIndex.h"
#include "store/TicketUnit.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Tickets that share a key stand in one slot as a group. A file may hold a million equal tickets,
// and one slot each would make every insert probe past all of them. The group need not know its
// members: the test only asks whether a ticket other than the one left out has the key, which
// is true whenever two do; when one is left, the XOR of all members' addresses is that one.
struct KeyIndex::Group {
    Key Shared;
    std::size_t Count;
    std::uintptr_t Members;
};

namespace {

constexpr std::uintptr_t GroupBit = 1; // tickets and groups are at least 8-byte aligned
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
    return static_cast<std::uint8_t>(0x80 | (hash & 0x7F));
}

std::size_t Distance(std::size_t from, std::size_t to, std::size_t capacity) {
    return to >= from ? to - from : to + capacity - from;
}

bool IsGroup(std::uintptr_t entry) {
    return (entry & GroupBit) != 0;
}

const TTicket* TicketOf(std::uintptr_t entry) {
    return reinterpret_cast<const TTicket*>(entry);
}

} // namespace

void KeyIndex::Build(const TTicket* first, std::size_t count) {
    Clear();
    // Room for 40 % more tickets before the index is full and built anew; Overfull never holds
    // for these.
    const std::size_t capacity = std::max(SmallestCapacity, count + count / 5 * 2 + 1);
    try {
        Tags = ZeroedArray<std::uint8_t>(capacity);
        Slots = ZeroedArray<std::uintptr_t>(capacity);
        // The list is walked in memory order, but each ticket's slot is anywhere: the slots of
        // the next few tickets are fetched while this one is placed.
        constexpr std::size_t Ahead = 8;
        const TTicket* placing = first;
        const TTicket* fetching = first;
        for (std::size_t i = 0; i < Ahead && fetching; ++i, fetching = fetching->Next)
            Prefetch(*fetching);
        for (; placing; placing = placing->Next) {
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
    if (Overfull(Used + 1, Slots.size()))
        return false;
    Enter(ticket, {number, departure});
    return true;
}

void KeyIndex::Enter(const TTicket* ticket, Key key) {
    if (std::isnan(key.Departure))
        return; // equal to no departure, its own included
    const std::uint64_t hash = Hash(key.Number, key.Departure);
    if (const std::size_t slot = Find(key, hash); slot != NotFound) {
        Join(slot, ticket, key);
        return;
    }
    Place(reinterpret_cast<std::uintptr_t>(ticket), hash);
    ++Used;
}

void KeyIndex::Join(std::size_t slot, const TTicket* ticket, Key key) {
    const auto self = reinterpret_cast<std::uintptr_t>(ticket);
    std::uintptr_t& entry = Slots[slot];
    if (IsGroup(entry)) {
        Group* group = GroupOf(entry);
        ++group->Count;
        group->Members ^= self;
    } else {
        entry = reinterpret_cast<std::uintptr_t>(new Group{key, 2, entry ^ self}) | GroupBit;
    }
}

void KeyIndex::Remove(const TTicket* ticket, std::int32_t number, double departure) noexcept {
    if (std::isnan(departure))
        return;
    const Key key{number, departure};
    const std::size_t slot = Find(key, Hash(key.Number, key.Departure));
    std::uintptr_t& entry = Slots[slot];
    if (!IsGroup(entry)) {
        Vacate(slot);
        return;
    }
    Group* group = GroupOf(entry);
    group->Members ^= reinterpret_cast<std::uintptr_t>(ticket);
    if (--group->Count == 1) {
        entry = group->Members;
        delete group;
    }
}

bool KeyIndex::Contains(std::int32_t number, double departure, const TTicket* leaveOut) const {
    if (Slots.empty() || std::isnan(departure))
        return false;
    const std::size_t slot = Find({number, departure}, Hash(number, departure));
    if (slot == NotFound)
        return false;
    const std::uintptr_t entry = Slots[slot];
    return IsGroup(entry) || TicketOf(entry) != leaveOut; // a group has two tickets at least
}

void KeyIndex::Clear() noexcept {
    for (const std::uintptr_t entry : Slots)
        if (IsGroup(entry))
            delete GroupOf(entry);
    Tags = {};
    Slots = {};
    Used = 0;
}

KeyIndex::Group* KeyIndex::GroupOf(std::uintptr_t entry) {
    return reinterpret_cast<Group*>(entry & ~GroupBit);
}

KeyIndex::Key KeyIndex::KeyOf(std::uintptr_t entry) {
    if (IsGroup(entry))
        return GroupOf(entry)->Shared;
    return {TicketOf(entry)->Number, TicketOf(entry)->DepartureTime};
}

std::uint64_t KeyIndex::HashOf(std::uintptr_t entry) {
    const Key key = KeyOf(entry);
    return Hash(key.Number, key.Departure);
}

std::size_t KeyIndex::Find(Key key, std::uint64_t hash) const {
    const std::uint8_t tag = Tag(hash);
    for (std::size_t slot = HomeIn(hash, Slots.size()); Tags[slot] != 0; slot = After(slot)) {
        if (Tags[slot] != tag)
            continue;
        const Key held = KeyOf(Slots[slot]);
        if (held.Number == key.Number && held.Departure == key.Departure)
            return slot;
    }
    return NotFound;
}

void KeyIndex::Place(std::uintptr_t entry, std::uint64_t hash) {
    std::size_t slot = HomeIn(hash, Slots.size());
    while (Tags[slot] != 0)
        slot = After(slot);
    Tags[slot] = Tag(hash);
    Slots[slot] = entry;
}

void KeyIndex::Vacate(std::size_t slot) noexcept {
    // Backward shift: each entry of the run after the hole moves into it unless the hole lies
    // before the entry's home, so that no probe meets an empty slot before its entry.
    std::size_t hole = slot;
    for (std::size_t next = After(slot); Tags[next] != 0; next = After(next)) {
        const std::size_t home = HomeIn(HashOf(Slots[next]), Slots.size());
        if (Distance(home, next, Slots.size()) >= Distance(hole, next, Slots.size())) {
            Tags[hole] = Tags[next];
            Slots[hole] = Slots[next];
            hole = next;
        }
    }
    Tags[hole] = 0;
    Slots[hole] = 0;
    --Used;
}
