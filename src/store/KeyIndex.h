#pragma once

// The tickets of the list by flight number and departure time, so that the duplicate test needs
// no walk. Two keys are equal exactly as the walk compares them: the numbers equal and the two
// doubles equal under ==, so -0.0 meets 0.0 and a NaN departure meets nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

class TTicket;

class KeyIndex {
public:
    constexpr KeyIndex() = default;
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;
    ~KeyIndex() { Clear(); }

    // Whether the index holds the list; only then may it be asked or changed.
    bool Ready() const { return !Slots.empty(); }
    // Indexes `first` and the tickets after it along Next (`count` of them) anew, with room for
    // some more. On failure the index is empty and not ready.
    void Build(const TTicket* first, std::size_t count);
    // Adds a ticket under a number and departure. False, with nothing changed, when the index is
    // full and must be built anew; throws only for a lack of memory, with nothing changed.
    bool Insert(const TTicket* ticket, std::int32_t number, double departure);
    // Takes a ticket out from under the number and departure it was inserted with.
    void Remove(const TTicket* ticket, std::int32_t number, double departure) noexcept;
    // Whether a ticket other than `leaveOut` (which may be null) has this number and departure.
    bool Contains(std::int32_t number, double departure, const TTicket* leaveOut) const;
    // Empties the index, which is then not ready.
    void Clear() noexcept;

private:
    struct Key {
        std::int32_t Number;
        double Departure;
    };
    struct Group;

    Group* GroupAt(std::size_t slot) const;
    Key KeyAt(std::size_t slot) const;
    std::size_t Find(Key key, std::uint64_t hash) const;
    std::size_t After(std::size_t slot) const { return slot + 1 == Slots.size() ? 0 : slot + 1; }
    void Prefetch(const TTicket& ticket) const;
    void Enter(const TTicket* ticket, Key key);
    void Place(const void* entry, std::uint8_t tag, std::uint64_t hash);
    void Vacate(std::size_t slot) noexcept;

    // Open addressing with linear probing. A slot holds a ticket, or the group of the tickets
    // that share one key; its tag byte tells which, and holds six bits of the entry's hash, so
    // that a probe reads a ticket only when the tag matches.
    std::vector<std::uint8_t> Tags;
    std::vector<const void*> Slots;
    std::size_t Entries = 0;
};
