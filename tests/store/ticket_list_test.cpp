// The ticket record and the one ticket list: constructors, links, positions, duplicates.

#include "TicketListSupport.h"
#include "store/DateTime.h"
#include "store/TicketUnit.h"

#include <QtTest>

#include <cmath>
#include <limits>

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
    void clearOnEmptyListClearsModified();
    void freedTicketsMakeRoomForNewOnes();
    void clearFreesTenMillionTickets();
};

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

QTEST_GUILESS_MAIN(TicketListTest)
#include "ticket_list_test.moc"
