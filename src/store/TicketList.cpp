// The one ticket list: its state and its operations, and the ticket that departs now.

#include "datetime/DateTime.h"
#include "store/KeyIndex.h"
#include "store/ListIndexes.h"
#include "store/PositionIndex.h"
#include "store/TicketUnit.h"

#include <cstddef>
#include <new>
#include <string>

TTicket* TTicket::First = nullptr;
TTicket* TTicket::Last = nullptr;
bool TTicket::Modified = false;
TicketHolder* TTicket::Holder = nullptr;

namespace {

// Kept with the chain by every operation that links, unlinks or re-keys a ticket. Constant-
// initialised, so a ticket added during another file's static set-up finds them ready.
constinit PositionIndex Positions;
// Built at the end of a file's load, or by the first Exists after the list was emptied or the
// index dropped; kept from then on, and dropped when it fills up or a change finds no memory
// for it.
constinit KeyIndex Keys;

// Enters a ticket of the list under its key, or drops the index.
void KeepKey(const TTicket* ticket) noexcept {
    try {
        if (Keys.Insert(ticket, ticket->Number, ticket->DepartureTime))
            return;
    } catch (const std::bad_alloc&) {
    }
    Keys.Clear();
}

// Builds the key index over the whole list unless it is kept already; throws bad_alloc without
// the memory for it.
void EnsureKeys() {
    if (!Keys.Ready())
        Keys.Build(TTicket::First, static_cast<std::size_t>(Positions.Count()));
}

} // namespace

TTicket::TTicket()
    : TTicket(NowDateTime(), std::string(), std::string(), 0, 0, 0) {}

void TTicket::SetFields(double departure, const std::string& from, const std::string& to,
                        std::int32_t number, std::int32_t company, std::int32_t cls) {
    if (Holder)
        Holder->Releasing(*this);
    const bool rekeyed =
        Listed && Keys.Ready() && !(number == Number && departure == DepartureTime);
    if (rekeyed)
        Keys.Remove(this, Number, DepartureTime);
    DepartureTime = departure;
    Number = number;
    if (rekeyed)
        KeepKey(this);
    FromPoint = from;
    ToPoint = to;
    CompanyIndex = company;
    ClassIndex = cls;
}

void TTicket::Add(TTicket* ticket) {
    Positions.Appended(ticket); // the only step that can fail, and it changes nothing then
    ticket->Listed = true;
    if (Last)
        Last->Next = ticket;
    else
        First = ticket;
    Last = ticket;
    Modified = true;
    if (Keys.Ready())
        KeepKey(ticket);
}

void TTicket::Clear() {
    if (Holder) {
        TicketHolder* holder = Holder;
        holder->ReleasingAll();
        EndHold(*holder);
    }
    if (First)
        FreeChain(First);
    Keys.Clear();
    Positions.Clear();
    First = nullptr;
    Last = nullptr;
    Modified = false;
}

void TTicket::FreeChain(TTicket* ticket) {
    // A loop, not recursion: a list of millions of tickets must not exhaust the stack.
    while (ticket) {
        TTicket* next = ticket->Next;
        delete ticket;
        ticket = next;
    }
}

std::int32_t TTicket::Count() {
    return static_cast<std::int32_t>(Positions.Count());
}

TTicket* TTicket::GetAt(std::int32_t position) {
    if (position < 1 || position > Positions.Count())
        return nullptr;
    return Positions.At(position);
}

void TTicket::DeleteAt(std::int32_t position) {
    if (position < 1 || position > Positions.Count())
        return;
    TTicket* before = position == 1 ? nullptr : Positions.At(position - 1);
    TTicket* victim = before ? before->Next : First;
    if (Keys.Ready())
        Keys.Remove(victim, victim->Number, victim->DepartureTime);
    (before ? before->Next : First) = victim->Next;
    if (victim == Last)
        Last = before;
    Positions.Removed(victim, position);
    delete victim;
    Modified = true;
}

void IndexListForDuplicates() noexcept {
    try {
        EnsureKeys();
    } catch (const std::bad_alloc&) {
    }
}

bool TTicket::Exists(std::int32_t number, double departure, const TTicket* leaveOut) {
    EnsureKeys();
    return Keys.Contains(number, departure, leaveOut);
}

void TTicket::BeginHold(TicketHolder& holder) {
    if (Holder && Holder != &holder)
        Holder->ReleasingAll();
    Holder = &holder;
}

void TTicket::EndHold(const TicketHolder& holder) noexcept {
    if (Holder == &holder)
        Holder = nullptr;
}
