// The ticket record and the one ticket list: constructors, links, positions, duplicates.

#include "TicketListSupport.h"
#include "datetime/DateTime.h"
#include "store/TicketUnit.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

class TicketListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { TTicket::Clear(); }
    void cleanup() { TTicket::Clear(); }

    void newTicketDepartsNow();
    void ticketWithValuesKeepsThemUnchanged();
    void setFieldsLeavesLinksAndFlagAlone();
    void addAppendsAndMarksModified();
    void getAt_data();
    void getAt();
    void getAtOnEmptyList();
    void deleteAt_data();
    void deleteAt();
    void addAfterDeletingLast();
    void exists_data();
    void exists();
    void existsComparesDoublesAsTheyAre_data();
    void existsComparesDoublesAsTheyAre();
    void existsFollowsEdits_data();
    void existsFollowsEdits();
    void existsFollowsDeletes_data();
    void existsFollowsDeletes();
    void existsAgreesWithAWalkThroughChanges();
    void existsOnALargeList();
    void positionsAfterDeletes_data();
    void positionsAfterDeletes();
    void clearOnEmptyListClearsModified();
    void freedTicketsMakeRoomForNewOnes();
    void clearFreesTenMillionTickets();
    void holderIsToldBeforeATicketChangesOrGoes_data();
    void holderIsToldBeforeATicketChangesOrGoes();
    void holderLetGoOfIsToldNothing();
    void nextHolderTakesOverOnceTheOneBeforeCopied();
};

namespace {

// Notes what the list tells it, and what each ticket it is told of still held then.
class NotingHolder : public TicketHolder {
public:
    void Releasing(const TTicket& ticket) noexcept override {
        Told.push_back(ticket.Number);
        Seen.push_back(ticket.FromPoint);
    }
    void ReleasingAll() noexcept override { ++ToldAll; }

    std::vector<std::int32_t> Told;
    std::vector<std::string> Seen;
    int ToldAll = 0;
};

} // namespace

void TicketListTest::newTicketDepartsNow() {
    const double before = NowDateTime();
    TTicket ticket;
    const double after = NowDateTime();
    QVERIFY(ticket.DepartureTime >= before);
    QVERIFY(ticket.DepartureTime <= after);
    // Whole milliseconds: the value is a day count plus a millisecond count of the day.
    const double ms = ticket.DepartureTime * 86'400'000.0;
    QVERIFY(std::fabs(ms - std::round(ms)) < 0.01);
    QVERIFY(ticket.FromPoint.empty());
    QVERIFY(ticket.ToPoint.empty());
    QCOMPARE(ticket.Number, 0);
    QCOMPARE(ticket.CompanyIndex, 0);
    QCOMPARE(ticket.ClassIndex, 0);
    QVERIFY(ticket.Next == nullptr);
    QVERIFY(TTicket::First == nullptr);
    QCOMPARE(TTicket::Modified, false);
}

void TicketListTest::ticketWithValuesKeepsThemUnchanged() {
    const std::string from = "  \xcc\xee\xf1\xea\xe2\xe0 "; // blanks are kept, no trimming
    const TTicket ticket(-1.25, from, "", -7, 25, std::numeric_limits<std::int32_t>::min());
    QCOMPARE(ticket.DepartureTime, -1.25);
    QCOMPARE(ticket.FromPoint, from);
    QCOMPARE(ticket.ToPoint, std::string());
    QCOMPARE(ticket.Number, -7);
    QCOMPARE(ticket.CompanyIndex, 25);
    QCOMPARE(ticket.ClassIndex, std::numeric_limits<std::int32_t>::min());
    QVERIFY(ticket.Next == nullptr);
    QCOMPARE(TTicket::Modified, false);
}

void TicketListTest::setFieldsLeavesLinksAndFlagAlone() {
    const auto tickets = AddNumbered(2);
    TTicket::Modified = false;
    tickets[0]->SetFields(42536.75, "A ", " B", 99, 3, 4);
    QCOMPARE(tickets[0]->DepartureTime, 42536.75);
    QCOMPARE(tickets[0]->FromPoint, std::string("A "));
    QCOMPARE(tickets[0]->ToPoint, std::string(" B"));
    QCOMPARE(tickets[0]->Number, 99);
    QCOMPARE(tickets[0]->CompanyIndex, 3);
    QCOMPARE(tickets[0]->ClassIndex, 4);
    QCOMPARE(tickets[0]->Next, tickets[1]);
    QCOMPARE(TTicket::Modified, false);
    QCOMPARE(ListNumbers(), (QList<qint32>{99, 2}));
}

void TicketListTest::addAppendsAndMarksModified() {
    auto* first = new TTicket(1, "", "", 1, 0, 0);
    TTicket::Add(first);
    QCOMPARE(TTicket::First, first);
    QCOMPARE(TTicket::Last, first);
    QCOMPARE(TTicket::Modified, true);

    TTicket::Modified = false; // as after a save
    auto* second = new TTicket(2, "", "", 2, 0, 0);
    TTicket::Add(second);
    QCOMPARE(TTicket::Modified, true);
    QCOMPARE(TTicket::First, first);
    QCOMPARE(first->Next, second);
    QCOMPARE(TTicket::Last, second);
    QCOMPARE(ListNumbers(), (QList<qint32>{1, 2}));
}

void TicketListTest::getAt_data() {
    QTest::addColumn<qint32>("position");
    QTest::addColumn<int>("expectedNumber"); // 0: no ticket
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("middle") << 2 << 2;
    QTest::newRow("last") << 3 << 3;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("minus one") << -1 << 0;
    QTest::newRow("lowest") << std::numeric_limits<qint32>::min() << 0;
    QTest::newRow("one past the end") << 4 << 0;
    QTest::newRow("highest") << std::numeric_limits<qint32>::max() << 0;
}

void TicketListTest::getAt() {
    QFETCH(qint32, position);
    QFETCH(int, expectedNumber);
    AddNumbered(3);
    TTicket::Modified = false;
    const TTicket* found = TTicket::GetAt(position);
    QCOMPARE(found ? found->Number : 0, expectedNumber);
    QCOMPARE(TTicket::Modified, false);
    QCOMPARE(ListNumbers(), (QList<qint32>{1, 2, 3}));
}

void TicketListTest::getAtOnEmptyList() {
    for (const qint32 position : {-1, 0, 1, 2})
        QVERIFY(TTicket::GetAt(position) == nullptr);
}

void TicketListTest::deleteAt_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<qint32>("position");
    QTest::addColumn<QList<qint32>>("remaining");
    QTest::addColumn<bool>("removes");
    QTest::newRow("only ticket") << 1 << 1 << QList<qint32>{} << true;
    QTest::newRow("first of three") << 3 << 1 << QList<qint32>{2, 3} << true;
    QTest::newRow("middle of three") << 3 << 2 << QList<qint32>{1, 3} << true;
    QTest::newRow("last of three") << 3 << 3 << QList<qint32>{1, 2} << true;
    QTest::newRow("zero") << 3 << 0 << QList<qint32>{1, 2, 3} << false;
    QTest::newRow("negative") << 3 << -1 << QList<qint32>{1, 2, 3} << false;
    QTest::newRow("one past the end") << 3 << 4 << QList<qint32>{1, 2, 3} << false;
    QTest::newRow("far past the end") << 3 << 5 << QList<qint32>{1, 2, 3} << false;
    QTest::newRow("highest") << 3 << std::numeric_limits<qint32>::max() << QList<qint32>{1, 2, 3}
                             << false;
    QTest::newRow("empty list") << 0 << 1 << QList<qint32>{} << false;
}

void TicketListTest::deleteAt() {
    QFETCH(int, count);
    QFETCH(qint32, position);
    QFETCH(QList<qint32>, remaining);
    QFETCH(bool, removes);
    AddNumbered(count);
    for (const bool before : {false, true}) {
        TTicket::Modified = before;
        TTicket::DeleteAt(position);
        QCOMPARE(ListNumbers(), remaining); // also checks First, Last and the end of the chain
        QCOMPARE(TTicket::Modified, removes || before);
        if (removes)
            break;
    }
}

void TicketListTest::addAfterDeletingLast() {
    AddNumbered(3);
    TTicket::DeleteAt(3);
    QCOMPARE(TTicket::Last->Number, 2);
    TTicket::Add(new TTicket(0, "", "", 4, 0, 0));
    QCOMPARE(TTicket::GetAt(3)->Number, 4);
    QCOMPARE(ListNumbers(), (QList<qint32>{1, 2, 4}));

    TTicket::DeleteAt(1);
    TTicket::DeleteAt(1);
    TTicket::DeleteAt(1);
    QVERIFY(TTicket::First == nullptr);
    QVERIFY(TTicket::Last == nullptr);
    TTicket::Add(new TTicket(0, "", "", 5, 0, 0));
    QCOMPARE(ListNumbers(), (QList<qint32>{5}));
}

void TicketListTest::exists_data() {
    QTest::addColumn<qint32>("number");
    QTest::addColumn<double>("departure");
    QTest::addColumn<int>("leaveOut"); // 1-based position of the ticket left out, 0 for none
    QTest::addColumn<bool>("expected");
    const double noon = 42536.5;
    const double oneMs = 1.0 / 86'400'000.0;
    // The list: 10 at noon, 20 at noon, 10 at noon again, 30 at noon + 1 ms.
    QTest::newRow("duplicate, none left out") << 10 << noon << 0 << true;
    QTest::newRow("only match left out") << 20 << noon << 2 << false;
    QTest::newRow("second match remains") << 10 << noon << 1 << true;
    QTest::newRow("other match remains") << 10 << noon << 3 << true;
    QTest::newRow("one millisecond earlier") << 30 << noon << 0 << false;
    QTest::newRow("exact millisecond") << 30 << noon + oneMs << 0 << true;
    QTest::newRow("same time, other number") << 40 << noon << 0 << false;
    QTest::newRow("same number, other day") << 20 << noon + 1 << 0 << false;
}

void TicketListTest::exists() {
    QFETCH(qint32, number);
    QFETCH(double, departure);
    QFETCH(int, leaveOut);
    QFETCH(bool, expected);
    const double noon = 42536.5;
    TTicket::Add(new TTicket(noon, "", "", 10, 0, 0));
    TTicket::Add(new TTicket(noon, "", "", 20, 0, 0));
    TTicket::Add(new TTicket(noon, "", "", 10, 0, 0));
    TTicket::Add(new TTicket(noon + 1.0 / 86'400'000.0, "", "", 30, 0, 0));
    TTicket::Modified = false;
    QCOMPARE(TTicket::Exists(number, departure, TTicket::GetAt(leaveOut)), expected);
    QCOMPARE(TTicket::Modified, false);
}

namespace {

constexpr double Noon = 42536.5;
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The duplicate test as a walk of the list, the rule the index answers by.
bool ExistsByWalk(std::int32_t number, double departure, const TTicket* leaveOut) {
    for (const TTicket* t : ListWalk())
        if (t->Number == number && t->DepartureTime == departure && t != leaveOut)
            return true;
    return false;
}

} // namespace

void TicketListTest::existsComparesDoublesAsTheyAre_data() {
    QTest::addColumn<QList<double>>("departures"); // of tickets numbered 10
    QTest::addColumn<double>("departure");
    QTest::addColumn<int>("leaveOut"); // position; 0 none, -1 a ticket equal to the first, unlisted
    QTest::addColumn<bool>("expected");
    QTest::newRow("-0.0 equals 0.0") << QList<double>{0.0} << -0.0 << 0 << true;
    QTest::newRow("0.0 equals -0.0") << QList<double>{-0.0} << 0.0 << 0 << true;
    QTest::newRow("-0.0 and 0.0 are two equal tickets")
        << QList<double>{0.0, -0.0} << 0.0 << 1 << true;
    QTest::newRow("a NaN equals no NaN") << QList<double>{NaN} << NaN << 0 << false;
    QTest::newRow("a NaN equals no time") << QList<double>{NaN, NaN} << 0.0 << 0 << false;
    QTest::newRow("nothing equals a NaN") << QList<double>{0.0} << NaN << 0 << false;
    QTest::newRow("the smallest step apart")
        << QList<double>{Noon} << std::nextafter(Noon, 0.0) << 0 << false;
    QTest::newRow("left out by identity, not by its fields")
        << QList<double>{Noon} << Noon << -1 << true;
    QTest::newRow("one of three equal left out")
        << QList<double>{Noon, Noon, Noon} << Noon << 2 << true;
}

void TicketListTest::existsComparesDoublesAsTheyAre() {
    QFETCH(QList<double>, departures);
    QFETCH(double, departure);
    QFETCH(int, leaveOut);
    QFETCH(bool, expected);
    for (const double d : departures)
        TTicket::Add(new TTicket(d, "", "", 10, 0, 0));
    const TTicket unlisted(departures.front(), "", "", 10, 0, 0);
    const TTicket* left = leaveOut < 0 ? &unlisted : TTicket::GetAt(leaveOut);
    QCOMPARE(TTicket::Exists(10, departure, left), expected);
    QCOMPARE(TTicket::Exists(11, departure, left), false);
}

void TicketListTest::existsFollowsEdits_data() {
    // The list: A is 10 at noon, B is 20 at noon, C is 10 at noon. An edit changes one ticket;
    // then the three questions are asked, each leaving out the ticket edited.
    QTest::addColumn<int>("edited"); // position
    QTest::addColumn<qint32>("number");
    QTest::addColumn<double>("departure");
    QTest::addColumn<bool>("askedBefore"); // whether the list was asked before the edit
    QTest::addColumn<bool>("tenAtNoon");
    QTest::addColumn<bool>("twentyAtNoon");
    QTest::addColumn<bool>("asEdited");
    for (const bool asked : {false, true}) {
        const char* when = asked ? ", asked before" : "";
        QTest::addRow("A to another number%s", when)
            << 1 << 30 << Noon << asked << true << true << false;
        QTest::addRow("B onto A's number%s", when)
            << 2 << 10 << Noon << asked << true << false << true;
        QTest::addRow("A to another day%s", when)
            << 1 << 10 << Noon + 1 << asked << true << true << false;
        QTest::addRow("A unchanged%s", when) << 1 << 10 << Noon << asked << true << true << true;
        QTest::addRow("A to -0.0%s", when) << 1 << 10 << -0.0 << asked << true << true << false;
        QTest::addRow("A to NaN%s", when) << 1 << 10 << NaN << asked << true << true << false;
    }
}

void TicketListTest::existsFollowsEdits() {
    QFETCH(int, edited);
    QFETCH(qint32, number);
    QFETCH(double, departure);
    QFETCH(bool, askedBefore);
    QFETCH(bool, tenAtNoon);
    QFETCH(bool, twentyAtNoon);
    QFETCH(bool, asEdited);
    TTicket::Add(new TTicket(Noon, "", "", 10, 0, 0));
    TTicket::Add(new TTicket(Noon, "", "", 20, 0, 0));
    TTicket::Add(new TTicket(Noon, "", "", 10, 0, 0));
    if (askedBefore)
        QVERIFY(TTicket::Exists(10, Noon, nullptr));
    TTicket* ticket = TTicket::GetAt(edited);
    ticket->SetFields(departure, "", "", number, 0, 0);
    QCOMPARE(TTicket::Exists(10, Noon, ticket), tenAtNoon);
    QCOMPARE(TTicket::Exists(20, Noon, ticket), twentyAtNoon);
    QCOMPARE(TTicket::Exists(number, departure, ticket), asEdited);
    QCOMPARE(TTicket::Exists(number, departure, nullptr), departure == departure); // not NaN
}

void TicketListTest::existsFollowsDeletes_data() {
    // The list: 10 at noon, 20 at noon, 10 at noon, 10 at noon.
    QTest::addColumn<QList<qint32>>("deleted"); // positions, one after another
    QTest::addColumn<int>("leaveOut");          // position after the deletes, 0 for none
    QTest::addColumn<bool>("tenAtNoon");
    QTest::addColumn<bool>("twentyAtNoon");
    QTest::newRow("the only 20") << QList<qint32>{2} << 0 << true << false;
    QTest::newRow("one of three 10s") << QList<qint32>{1} << 0 << true << true;
    QTest::newRow("two 10s, the last left out") << QList<qint32>{1, 2} << 2 << false << true;
    QTest::newRow("two 10s, the 20 left out") << QList<qint32>{1, 2} << 1 << true << false;
    QTest::newRow("every ticket") << QList<qint32>{1, 1, 1, 1} << 0 << false << false;
}

void TicketListTest::existsFollowsDeletes() {
    QFETCH(QList<qint32>, deleted);
    QFETCH(int, leaveOut);
    QFETCH(bool, tenAtNoon);
    QFETCH(bool, twentyAtNoon);
    for (const qint32 number : {10, 20, 10, 10})
        TTicket::Add(new TTicket(Noon, "", "", number, 0, 0));
    QVERIFY(TTicket::Exists(20, Noon, nullptr));
    for (const qint32 position : deleted)
        TTicket::DeleteAt(position);
    const TTicket* left = TTicket::GetAt(leaveOut);
    QCOMPARE(TTicket::Exists(10, Noon, left), tenAtNoon);
    QCOMPARE(TTicket::Exists(20, Noon, left), twentyAtNoon);
}

void TicketListTest::existsAgreesWithAWalkThroughChanges() {
    // Adds, edits, deletes and clears at random over a few keys that collide often, -0.0 and NaN
    // among them, and enough tickets for the index to fill up and be built anew; after every
    // change each key is asked with every ticket left out in turn.
    const double departures[] = {Noon, Noon + 1, 0.0, -0.0, NaN};
    std::mt19937 random(17);
    auto anyNumber = [&] { return static_cast<std::int32_t>(random() % 3); };
    auto anyDeparture = [&] { return departures[random() % std::size(departures)]; };
    for (int step = 0; step < 3000; ++step) {
        const std::vector<TTicket*> tickets = ListWalk();
        const auto count = static_cast<std::int32_t>(tickets.size());
        switch (random() % 8) {
        case 0:
        case 1:
        case 2:
            TTicket::Add(new TTicket(anyDeparture(), "", "", anyNumber(), 0, 0));
            break;
        case 3:
        case 4:
            if (count > 0)
                TTicket::GetAt(1 + static_cast<std::int32_t>(random() % count))
                    ->SetFields(anyDeparture(), "", "", anyNumber(), 0, 0);
            break;
        case 5:
        case 6:
            TTicket::DeleteAt(static_cast<std::int32_t>(random() % (count + 2)));
            break;
        default:
            if (random() % 50 == 0)
                TTicket::Clear();
            break;
        }
        if (random() % 4 != 0)
            continue; // sometimes several changes before the next question
        std::vector<const TTicket*> leftOut(tickets.begin(), tickets.end());
        leftOut.push_back(nullptr);
        for (const std::int32_t number : {0, 1, 2})
            for (const double departure : departures)
                for (const TTicket* left : leftOut)
                    if (TTicket::Exists(number, departure, left) !=
                        ExistsByWalk(number, departure, left))
                        QFAIL(qPrintable(QStringLiteral("step %1: %2 at %3")
                                             .arg(step)
                                             .arg(number)
                                             .arg(departure)));
    }
}

void TicketListTest::existsOnALargeList() {
    constexpr std::int32_t count = 400'000;
    for (std::int32_t i = 1; i <= count; ++i)
        TTicket::Add(new TTicket(Noon + i / 86'400'000.0, "", "", i % 1000, 0, 0));
    for (const std::int32_t i : {1, count / 2, count}) {
        const TTicket* ticket = TTicket::GetAt(i);
        QCOMPARE(ticket->Number, i % 1000);
        QVERIFY(TTicket::Exists(ticket->Number, ticket->DepartureTime, nullptr));
        QVERIFY(!TTicket::Exists(ticket->Number, ticket->DepartureTime, ticket));
        QVERIFY(!TTicket::Exists(ticket->Number + 1, ticket->DepartureTime, nullptr));
    }
    const double last = TTicket::Last->DepartureTime;
    TTicket::DeleteAt(count);
    QVERIFY(!TTicket::Exists(count % 1000, last, nullptr));
    for (std::int32_t i = 1; i <= count / 8; ++i) // past the room the index had
        TTicket::Add(new TTicket(-i, "", "", 0, 0, 0));
    QVERIFY(TTicket::Exists(0, -1.0, nullptr));
    QVERIFY(TTicket::Exists(999, Noon + 999 / 86'400'000.0, nullptr));
}

void TicketListTest::positionsAfterDeletes_data() {
    // A list of 100 tickets numbered 1 to 100; the list notes where every 32nd ticket stands.
    QTest::addColumn<QList<qint32>>("deleted"); // positions, one after another
    QTest::newRow("first") << QList<qint32>{1};
    QTest::newRow("a noted ticket") << QList<qint32>{33};
    QTest::newRow("the ticket before a noted one") << QList<qint32>{32};
    QTest::newRow("a noted ticket and the one after it") << QList<qint32>{33, 33};
    QTest::newRow("the last") << QList<qint32>{100};
    QTest::newRow("the last again and again") << QList<qint32>{100, 99, 98, 97};
    QTest::newRow("a run across two noted tickets") << QList<qint32>(70, 20);
    QTest::newRow("the front half") << QList<qint32>(50, 1);
    QTest::newRow("every other") << [] {
        QList<qint32> odd;
        for (qint32 p = 1; p <= 50; ++p)
            odd.push_back(p);
        return odd;
    }();
    QTest::newRow("all") << QList<qint32>(100, 1);
}

void TicketListTest::positionsAfterDeletes() {
    QFETCH(QList<qint32>, deleted);
    AddNumbered(100);
    QList<qint32> expected;
    for (qint32 n = 1; n <= 100; ++n)
        expected.push_back(n);
    for (const qint32 position : deleted) {
        TTicket::DeleteAt(position);
        expected.remove(position - 1);
    }
    // Appended tickets take the following positions.
    for (qint32 n = 101; n <= 140; ++n) {
        TTicket::Add(new TTicket(0, "", "", n, 0, 0));
        expected.push_back(n);
    }
    QCOMPARE(ListNumbers(), expected);
    const std::vector<TTicket*> walk = ListWalk();
    for (std::size_t i = 0; i < walk.size(); ++i)
        QCOMPARE(TTicket::GetAt(static_cast<std::int32_t>(i + 1)), walk[i]);
    QVERIFY(TTicket::GetAt(static_cast<std::int32_t>(walk.size() + 1)) == nullptr);
    for (const qint32 position : {0, static_cast<qint32>(walk.size() + 1)}) {
        TTicket::DeleteAt(position);
        QCOMPARE(ListNumbers(), expected);
    }
}

void TicketListTest::clearOnEmptyListClearsModified() {
    TTicket::Modified = true;
    TTicket::Clear();
    QVERIFY(TTicket::First == nullptr);
    QVERIFY(TTicket::Last == nullptr);
    QCOMPARE(TTicket::Modified, false);
}

void TicketListTest::freedTicketsMakeRoomForNewOnes() {
    // Enough tickets to need memory in many pieces; those deleted are replaced by new ones whose
    // fields must not disturb or be disturbed by the tickets around them.
    constexpr int count = 30'000;
    QList<qint32> expected;
    for (int i = 1; i <= count; ++i) {
        TTicket::Add(new TTicket(i, "from " + std::to_string(i), "to", i, 0, 0));
        if (i % 1000 != 0)
            expected.push_back(i);
    }
    for (int number = count; number >= 1000; number -= 1000)
        TTicket::DeleteAt(number); // from the back, so each is still at the position of its number
    QCOMPARE(ListNumbers(), expected);
    for (int i = count + 1; i <= count + 40; ++i) {
        TTicket::Add(new TTicket(i, "from " + std::to_string(i), "to", i, 0, 0));
        expected.push_back(i);
    }
    QCOMPARE(ListNumbers(), expected);
    for (const TTicket* t : ListWalk()) {
        QCOMPARE(t->FromPoint, "from " + std::to_string(t->Number));
        QCOMPARE(t->DepartureTime, static_cast<double>(t->Number));
    }
}

void TicketListTest::clearFreesTenMillionTickets() {
    for (int i = 0; i < 10'000'000; ++i)
        TTicket::Add(new TTicket(0, "", "", i, 0, 0));
    TTicket::Clear(); // a recursive free would overflow the stack long before the end
    QVERIFY(TTicket::First == nullptr);
    QVERIFY(TTicket::Last == nullptr);
    QCOMPARE(TTicket::Modified, false);
}

void TicketListTest::holderIsToldBeforeATicketChangesOrGoes_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("edit") << 0;
    QTest::newRow("delete") << 1;
    QTest::newRow("a chain freed") << 2;
    QTest::newRow("a ticket of no list freed") << 3;
}

// Each is told with the ticket as it was, before it changes or is freed.
void TicketListTest::holderIsToldBeforeATicketChangesOrGoes() {
    QFETCH(int, change);
    AddNumbered(3);
    NotingHolder holder;
    TTicket::BeginHold(holder);
    switch (change) {
    case 0:
        TTicket::GetAt(2)->SetFields(1, "elsewhere", "to", 20, 1, 1);
        break;
    case 1:
        TTicket::DeleteAt(2);
        break;
    case 2: {
        auto* chain = new TTicket(0, "from", "", 7, 0, 0);
        chain->Next = new TTicket(0, "from", "", 8, 0, 0);
        TTicket::FreeChain(chain);
        break;
    }
    default:
        delete new TTicket(0, "from", "", 9, 0, 0);
    }
    const std::vector<std::vector<std::int32_t>> told = {{2}, {2}, {7, 8}, {9}};
    QCOMPARE(holder.Told, told[static_cast<std::size_t>(change)]);
    for (const std::string& from : holder.Seen)
        QCOMPARE(from, std::string("from"));
    QCOMPARE(holder.ToldAll, 0);

    // Clear tells it once for the whole list, and then no more of each ticket freed.
    holder.Told.clear();
    TTicket::Clear();
    QCOMPARE(holder.ToldAll, 1);
    QVERIFY(holder.Told.empty());
    AddNumbered(1);
    TTicket::DeleteAt(1);
    QVERIFY(holder.Told.empty());
}

void TicketListTest::holderLetGoOfIsToldNothing() {
    AddNumbered(2);
    NotingHolder holder;
    TTicket::BeginHold(holder);
    TTicket::EndHold(holder);
    TTicket::GetAt(1)->SetFields(1, "", "", 5, 0, 0);
    TTicket::DeleteAt(2);
    TTicket::Clear();
    QVERIFY(holder.Told.empty());
    QCOMPARE(holder.ToldAll, 0);
}

void TicketListTest::nextHolderTakesOverOnceTheOneBeforeCopied() {
    AddNumbered(2);
    NotingHolder first;
    NotingHolder second;
    TTicket::BeginHold(first);
    TTicket::BeginHold(first); // a holder beginning again copies nothing
    QCOMPARE(first.ToldAll, 0);
    TTicket::BeginHold(second);
    QCOMPARE(first.ToldAll, 1);
    TTicket::EndHold(first); // no longer the holder: changes nothing
    TTicket::DeleteAt(1);
    QVERIFY(first.Told.empty());
    QCOMPARE(second.Told, std::vector<std::int32_t>{1});
    TTicket::EndHold(second);
}

QTEST_GUILESS_MAIN(TicketListTest)
#include "ticket_list_test.moc"
