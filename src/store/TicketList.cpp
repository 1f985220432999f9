// The one ticket list: its state and its operations, and the ticket that departs now.

#include "store/DateTime.h"
#include "store/TicketUnit.h"

#include <utility>

TTicket* TTicket::First = nullptr;
TTicket* TTicket::Last = nullptr;
bool TTicket::Modified = false;

TTicket::TTicket()
    : TTicket(NowDateTime(), std::string(), std::string(), 0, 0, 0) {}

void TTicket::SetFields(double departure, const std::string& from, const std::string& to,
                        std::int32_t number, std::int32_t company, std::int32_t cls) {
    DepartureTime = departure;
    FromPoint = from;
    ToPoint = to;
    Number = number;
    CompanyIndex = company;
    ClassIndex = cls;
}

void TTicket::Clear() {
    if (First)
        FreeChain(First);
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

TTicket* TTicket::GetAt(std::int32_t position) {
    std::int64_t count = 1;
    for (TTicket* t = First; t; t = t->Next, ++count)
        if (count == position)
            return t;
    return nullptr;
}

void TTicket::DeleteAt(std::int32_t position) {
    if (!First)
        return;
    if (position == 1) {
        TTicket* victim = First;
        First = victim->Next;
        if (victim == Last)
            Last = nullptr;
        delete victim;
        Modified = true;
        return;
    }
    if (position < 1)
        return;
    TTicket* before = First;
    for (std::int32_t count = 1; before && count < position - 1; ++count)
        before = before->Next;
    if (!before || !before->Next)
        return;
    TTicket* victim = before->Next;
    before->Next = victim->Next;
    if (victim == Last)
        Last = before;
    delete victim;
    Modified = true;
}

bool TTicket::Exists(std::int32_t number, double departure, const TTicket* leaveOut) {
    for (const TTicket* t = First; t; t = t->Next)
        if (t->Number == number && t->DepartureTime == departure && t != leaveOut)
            return true;
    return false;
}
