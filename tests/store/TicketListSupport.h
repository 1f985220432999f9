#pragma once

// Helpers for tests of the ticket list: building a list and checking its links.

#include "store/TicketUnit.h"

#include <QtTest>

#include <cstdint>
#include <vector>

// Appends `count` tickets numbered 1..count and returns them in list order.
inline std::vector<TTicket*> AddNumbered(int count) {
    std::vector<TTicket*> tickets;
    for (int i = 1; i <= count; ++i) {
        auto* t = new TTicket(40000.0 + i, "from", "to", i, 0, 0);
        TTicket::Add(t);
        tickets.push_back(t);
    }
    return tickets;
}

// The tickets met walking from First, after checking that First, Last and the final Next agree.
inline std::vector<TTicket*> ListWalk() {
    std::vector<TTicket*> met;
    for (TTicket* t = TTicket::First; t; t = t->Next)
        met.push_back(t);
    if (met.empty()) {
        if (TTicket::Last != nullptr)
            qFatal("Last is set on an empty list");
    } else if (TTicket::Last != met.back()) {
        qFatal("Last is not the ticket at the end of the chain");
    }
    return met;
}

inline QList<qint32> ListNumbers() {
    QList<qint32> numbers;
    for (const TTicket* t : ListWalk())
        numbers.push_back(t->Number);
    return numbers;
}
