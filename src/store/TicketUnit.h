#pragma once

// The ticket record, the one program-wide ticket list and the ticket file.
//
// The list is a singly linked chain of tickets whose state is three class-level variables
// (First, Last, Modified); its operations are static members of TTicket. Beside the chain the
// list keeps two indexes of its own (TicketList.cpp), so that Exists, GetAt and DeleteAt need no
// walk. Texts are the bytes of the Windows-1251 code page and are never converted here.

#include "system/FileStamp.h"
#include "system/InOutError.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

// A real field whose value lies beyond the range of double.
class EOverflow : public std::exception {
public:
    const char* what() const noexcept override { return "Floating point overflow"; }
};

// A failed allocation while a file was read.
class EOutOfMemory : public std::exception {
public:
    const char* what() const noexcept override { return "Out of memory"; }
};

// A text-file variable: remembers the path it is bound to; the file operations open and close
// the file themselves.
class TTextFile {
public:
    void Assign(const std::string& path) {
        BoundPath = path;
        Seen = {};
    }
    const std::string& Path() const { return BoundPath; }
    // Whether the file was written by someone else since it was last read or written through
    // this variable.
    bool ChangedOnDisk() const { return FileChangedSince(Seen, BoundPath); }

    // The file as the last load or save through this variable left it.
    FileStamp Seen;

private:
    std::string BoundPath;
};

class TTicket;

// What keeps pointers to tickets of the list in place of copies of them (the search window's
// results). While it holds, the list tells it before any ticket changes or is freed, so that it
// copies that ticket first if it is one of its own. One holder at a time: a new one takes over
// once the one before has copied what it held.
class TicketHolder {
public:
    // `ticket` is about to change or go: if the holder holds it, it copies it now and no longer
    // reads it. It must not fail (it is called from the ticket's destructor): a copy that finds no
    // memory shows as empty. Constant time, on the whole.
    virtual void Releasing(const TTicket& ticket) noexcept = 0;
    // Every ticket of the list is about to go: the holder copies each it holds.
    virtual void ReleasingAll() noexcept = 0;

protected:
    ~TicketHolder() = default;
};

class TTicket {
public:
    double DepartureTime;
    std::string FromPoint;
    std::string ToPoint;
    std::int32_t Number;
    std::int32_t CompanyIndex;
    std::int32_t ClassIndex;

private:
    // Whether the ticket is in the list, so SetFields knows to move it in the list's index. It
    // sits in the padding before Next, so a ticket takes no more memory for it.
    bool Listed = false;

public:
    TTicket* Next;

    static TTicket* First;
    static TTicket* Last;
    static bool Modified;

    // Departs now (local time, to the millisecond), empty texts, zeros, not linked.
    TTicket();
    TTicket(double departure, std::string from, std::string to, std::int32_t number,
            std::int32_t company, std::int32_t cls);
    TTicket(const TTicket&) = delete;
    TTicket& operator=(const TTicket&) = delete;
    // A held ticket is copied by its holder first.
    ~TTicket() {
        if (Holder)
            Holder->Releasing(*this);
    }

    // Tickets come from large blocks rather than one heap allocation each (see TicketMemory.cpp);
    // `new TTicket` and `delete ticket` are used as usual.
    static void* operator new(std::size_t size);
    static void operator delete(void* ticket, std::size_t size) noexcept;

    // Overwrites the six data fields; leaves Next, the list and Modified alone. A ticket of the
    // list changes its number and departure only through here, which keeps Exists up to date.
    void SetFields(double departure, const std::string& from, const std::string& to,
                   std::int32_t number, std::int32_t company, std::int32_t cls);

    // Appends a ticket that is in no list (its Next must be null) and sets Modified. Only a lack
    // of memory makes it fail, and then the list is unchanged and the ticket still the caller's.
    static void Add(TTicket* ticket);
    // Frees every ticket, empties the list and clears Modified.
    static void Clear();
    // Frees `ticket` and every ticket after it along Next; works for chains of any length.
    static void FreeChain(TTicket* ticket);
    // How many tickets the list holds; the list keeps the count.
    static std::int32_t Count();
    // The ticket at a 1-based position, or null. A walk of a few dozen tickets at most: the list
    // notes where every 32nd ticket stands.
    static TTicket* GetAt(std::int32_t position);
    // Removes and frees the ticket at a 1-based position and sets Modified; no ticket there
    // changes nothing. Costs as much as GetAt.
    static void DeleteAt(std::int32_t position);
    // Whether a ticket other than `leaveOut` has this number and exactly this departure time
    // (doubles equal under ==). Constant time: the list keeps its tickets in a hash index.
    static bool Exists(std::int32_t number, double departure, const TTicket* leaveOut);

    // Makes `holder` the one that keeps pointers to tickets of the list: SetFields, Clear and the
    // ticket's destructor (so DeleteAt and FreeChain) tell it before they change or free a
    // ticket. A holder before it copies what it held first.
    static void BeginHold(TicketHolder& holder);
    // `holder` holds no ticket any more, unless another holder has taken over since.
    static void EndHold(const TicketHolder& holder) noexcept;

    // Writes the whole list into the bound file, replacing its contents, and clears Modified.
    // The list goes into a new file beside it that then takes its place, so on failure the file
    // is as it was, and the list and Modified are unchanged. Only regular files are written.
    static void SaveToFile(TTextFile& file);
    // Appends the tickets of the bound file and clears Modified. On failure the tickets read
    // completely stay appended and the one being read is dropped. Only regular files are read:
    // a pipe, device or socket is refused at once.
    static void LoadFromFile(TTextFile& file);

private:
    static TicketHolder* Holder;
};

// A million tickets take 96 MB; nothing more may go into a ticket but into its padding.
static_assert(sizeof(void*) != 8 || sizeof(TTicket) == 96);

// Defined here, since the file reader makes every ticket of a file through it.
inline TTicket::TTicket(double departure, std::string from, std::string to, std::int32_t number,
                        std::int32_t company, std::int32_t cls)
    : DepartureTime(departure)
    , FromPoint(std::move(from))
    , ToPoint(std::move(to))
    , Number(number)
    , CompanyIndex(company)
    , ClassIndex(cls)
    , Next(nullptr) {}
