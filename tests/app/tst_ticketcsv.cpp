#include "app/TicketCsv.h"
#include "store/TicketUnit.h"
#include "support/DateTimeValues.h"
#include "support/TicketFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace {

const QByteArray Header = "\xEF\xBB\xBF"
                          "Рейс;Дата;Откуда;Куда;Авиакомпания;Класс\r\n";

void AddTicket(double departure, const std::string& from, const std::string& to, int number,
               int company, int cls) {
    TTicket::Add(new TTicket(departure, from, to, number, company, cls));
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Москва, Дубай in the code page.
const std::string Moscow = "\xcc\xee\xf1\xea\xe2\xe0";
const std::string Dubai = "\xc4\xf3\xe1\xe0\xe9";

} // namespace

class TestTicketCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { TTicket::Clear(); }
    void cleanup() { TTicket::Clear(); }

    void writesTheTicketsAsTheTableShowsThem();
    void quotesWhatASpreadsheetWouldSplitOrTrim_data();
    void quotesWhatASpreadsheetWouldSplitOrTrim();
    void readsBackEveryFieldToTheMillisecond();
    void readsWhatASpreadsheetWrites_data();
    void readsWhatASpreadsheetWrites();
    void refusesLinesByTheEditorsRules_data();
    void refusesLinesByTheEditorsRules();
    void reportsEveryRefusedLineAndTakesNone();
    void refusesADepartureNoTableCanHold();
    void roundTripOfWholeSecondsGivesTheSameBytes();
    void refusedImportWritesNothing();
};

void TestTicketCsv::writesTheTicketsAsTheTableShowsThem() {
    AddTicket(At(2016, 6, 15, 12, 53, 1, 756), Moscow, Dubai, 77, 4, 2);
    // An index outside its list is an empty name, as in the table.
    AddTicket(At(2024, 3, 3, 13, 5), "A", "B", 1000000, 20, -1);
    const TicketCsv::Table table = TicketCsv::ListToCsv();
    QVERIFY(table.Refusals.empty());
    QCOMPARE(table.Csv, Header + "77;2016-06-15 12:53:01.756;Москва;Дубай;"
                                 "Япония Эйрлайнз ( JAL );Эконом-премиум\r\n"
                                 "1000000;2024-03-03 13:05:00.000;A;B;;\r\n");
}

void TestTicketCsv::quotesWhatASpreadsheetWouldSplitOrTrim_data() {
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << QByteArray("a b") << QByteArray("a b");
    QTest::newRow("separator") << QByteArray("a;b") << QByteArray("\"a;b\"");
    QTest::newRow("quote") << QByteArray("a\"b") << QByteArray("\"a\"\"b\"");
    QTest::newRow("leading blank") << QByteArray(" a") << QByteArray("\" a\"");
    QTest::newRow("trailing tab") << QByteArray("a\t") << QByteArray("\"a\t\"");
}

void TestTicketCsv::quotesWhatASpreadsheetWouldSplitOrTrim() {
    QFETCH(QByteArray, point);
    QFETCH(QByteArray, field);
    AddTicket(At(2020, 1, 1), point.toStdString(), "x", 1, 0, 0);
    const QByteArray csv = TicketCsv::ListToCsv().Csv;
    QCOMPARE(csv.mid(Header.size()),
             "1;2020-01-01 00:00:00.000;" + field + ";x;Эмирейтс;Первый\r\n");

    // And back, exactly as stored.
    TTicket::Clear();
    QVERIFY(TicketCsv::AppendCsvToList(csv).empty());
    QVERIFY(TTicket::First);
    QCOMPARE(QByteArray::fromStdString(TTicket::First->FromPoint), point);
}

void TestTicketCsv::readsBackEveryFieldToTheMillisecond() {
    AddTicket(At(2016, 6, 15, 12, 53, 1, 756) + 0.2 / 86'400'000, Moscow, " " + Dubai + " ", 77, 19,
              4);
    AddTicket(At(1, 1, 1), "\xe9", "\xff", 1, 0, 0);
    AddTicket(At(9999, 12, 31, 23, 59, 59, 999), "a", "b", 1000000, 5, 3);
    const QByteArray csv = TicketCsv::ListToCsv().Csv;
    TTicket::Clear();
    QVERIFY(TicketCsv::AppendCsvToList(csv).empty());
    QVERIFY(TTicket::Modified);

    const TTicket* t = TTicket::First;
    QVERIFY(t && t->Next && t->Next->Next && !t->Next->Next->Next);
    QCOMPARE(t->DepartureTime, At(2016, 6, 15, 12, 53, 1, 756));
    QCOMPARE(t->FromPoint, Moscow);
    QCOMPARE(t->ToPoint, " " + Dubai + " ");
    QCOMPARE(t->Number, 77);
    QCOMPARE(t->CompanyIndex, 19);
    QCOMPARE(t->ClassIndex, 4);
    t = t->Next;
    QCOMPARE(t->DepartureTime, At(1, 1, 1));
    QCOMPARE(t->FromPoint, std::string("\xe9"));
    QCOMPARE(t->ToPoint, std::string("\xff"));
    t = t->Next;
    QCOMPARE(t->DepartureTime, At(9999, 12, 31, 23, 59, 59, 999));
    QCOMPARE(t->Number, 1000000);
    QCOMPARE(t->CompanyIndex, 5);
    QCOMPARE(t->ClassIndex, 3);
}

void TestTicketCsv::readsWhatASpreadsheetWrites_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<double>("departure");
    QTest::addColumn<QByteArray>("from");
    const QByteArray header = "Рейс;Дата;Откуда;Куда;Авиакомпания;Класс";
    QTest::newRow("no byte order mark, LF")
        << header + "\n5;2016-06-15 12:53:01.756;a;b;Эмирейтс;Первый\n"
        << At(2016, 6, 15, 12, 53, 1, 756) << QByteArray("a");
    QTest::newRow("no line end at the end") << header + "\r\n5;2016-06-15 12:53;a;b;Эмирейтс;Первый"
                                            << At(2016, 6, 15, 12, 53) << QByteArray("a");
    QTest::newRow("date alone, blank lines")
        << header + "\r\n\r\n5;2016-06-15;a;b;Эмирейтс;Первый\r\n\r\n"
        << At(2016, 6, 15) << QByteArray("a");
    QTest::newRow("names in another case, seconds")
        << header + "\r\n5;2016-06-15 01:02:03;a;b;ЭМИРЕЙТС;первый\r\n"
        << At(2016, 6, 15, 1, 2, 3) << QByteArray("a");
    QTest::newRow("every field quoted")
        << header + "\r\n\"5\";\"2016-06-15\";\"a;\"\"\";\"b\";\"Эмирейтс\";\"Первый\"\r\n"
        << At(2016, 6, 15) << QByteArray("a;\"");
}

void TestTicketCsv::readsWhatASpreadsheetWrites() {
    QFETCH(QByteArray, csv);
    QFETCH(double, departure);
    QFETCH(QByteArray, from);
    const std::vector<TicketCsv::Refusal> refusals = TicketCsv::AppendCsvToList(csv);
    QCOMPARE(refusals.size(), std::size_t(0));
    QVERIFY(TTicket::First && !TTicket::First->Next);
    QCOMPARE(TTicket::First->Number, 5);
    QCOMPARE(TTicket::First->DepartureTime, departure);
    QCOMPARE(QByteArray::fromStdString(TTicket::First->FromPoint), from);
    QCOMPARE(TTicket::First->CompanyIndex, 0);
    QCOMPARE(TTicket::First->ClassIndex, 0);
}

void TestTicketCsv::refusesLinesByTheEditorsRules_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");
    const auto row = [](const char* name, const QByteArray& line, const QString& reason) {
        QTest::newRow(name) << line << reason;
    };
    row("number 0", "0;2016-06-15;a;b;Эмирейтс;Первый",
        "номер рейса «0» не целое число от 1 до 1000000");
    row("number above the bound", "1000001;2016-06-15;a;b;Эмирейтс;Первый",
        "номер рейса «1000001» не целое число от 1 до 1000000");
    row("number with a fraction", "1,5;2016-06-15;a;b;Эмирейтс;Первый",
        "номер рейса «1,5» не целое число от 1 до 1000000");
    row("date in the user's form", "1;15.06.2016;a;b;Эмирейтс;Первый",
        "время отправления «15.06.2016» не в виде ГГГГ-ММ-ДД ЧЧ:ММ:СС.ммм");
    row("no such day", "1;2023-02-29 10:00;a;b;Эмирейтс;Первый",
        "время отправления «2023-02-29 10:00» не в виде ГГГГ-ММ-ДД ЧЧ:ММ:СС.ммм");
    row("hour 24", "1;2023-02-28 24:00;a;b;Эмирейтс;Первый",
        "время отправления «2023-02-28 24:00» не в виде ГГГГ-ММ-ДД ЧЧ:ММ:СС.ммм");
    row("blank departure point", "1;2016-06-15; \t;b;Эмирейтс;Первый", "пункт отправления пуст");
    row("empty destination", "1;2016-06-15;a;;Эмирейтс;Первый", "пункт назначения пуст");
    row("character outside the code page", "1;2016-06-15;a;€uro…✈;Эмирейтс;Первый",
        "пункт назначения «€uro…✈» содержит знак, которого нельзя сохранить в файле билетов");
    row("line break in a point", "1;2016-06-15;\"a\r\nb\";c;Эмирейтс;Первый",
        "пункт отправления «a\r\nb» содержит знак, которого нельзя сохранить в файле билетов");
    row("airline not in the list", "1;2016-06-15;a;b;Аэрофлот;Первый",
        "авиакомпании «Аэрофлот» нет в списке");
    row("class by its start", "1;2016-06-15;a;b;Эмирейтс;Эконом-",
        "класса салона «Эконом-» нет в списке");
    row("five fields", "1;2016-06-15;a;b;Эмирейтс", "полей 5, а нужно 6");
    row("seven fields", "1;2016-06-15;a;b;Эмирейтс;Первый;", "полей 7, а нужно 6");
    row("not UTF-8", "1;2016-06-15;\xcc\xee\xf1\xea\xe2\xe0;b;Эмирейтс;Первый",
        "текст не в кодировке UTF-8");
    row("unclosed quote", "1;2016-06-15;\"a;b;Эмирейтс;Первый\r\n",
        "кавычка не закрыта до конца файла");
}

void TestTicketCsv::refusesLinesByTheEditorsRules() {
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);
    AddTicket(At(2000, 1, 1), "kept", "kept", 9, 0, 0);
    TTicket::Modified = false;
    const QByteArray csv = Header + "1;2016-06-15;a;b;Эмирейтс;Первый\r\n" + line;
    const std::vector<TicketCsv::Refusal> refusals = TicketCsv::AppendCsvToList(csv);
    QCOMPARE(refusals.size(), std::size_t(1));
    QCOMPARE(refusals.front().Line, 3);
    QCOMPARE(refusals.front().Reason, reason);
    // The good line before it is not taken either.
    QVERIFY(TTicket::First && !TTicket::First->Next);
    QCOMPARE(TTicket::First->Number, 9);
    QVERIFY(!TTicket::Modified);
}

void TestTicketCsv::reportsEveryRefusedLineAndTakesNone() {
    const QByteArray csv = "Рейс;Дата;Откуда;Куда;Компания;Класс\r\n"
                           "1;2016-06-15;a;b;Эмирейтс;Первый\r\n"
                           "2;2016-06-15;\"two\r\nlines\";b;Эмирейтс;Первый\r\n"
                           "1;2016-06-15;c;d;Катар Эйрвейз;Бизнес\r\n"
                           "3;2016-06-15;a;b;Эмирейтс;Первый\r\n"
                           "1;2016-06-15 00:00:00.001;c;d;Катар Эйрвейз;Бизнес\r\n"
                           "0;x;a;b;Эмирейтс;Первый\r\n";
    const std::vector<TicketCsv::Refusal> refusals = TicketCsv::AppendCsvToList(csv);
    QCOMPARE(refusals.size(), std::size_t(4));
    QCOMPARE(refusals[0].Line, 1);
    QVERIFY(refusals[0].Reason.startsWith(QStringLiteral("первая строка не заголовок")));
    // A quoted line break counts as a line of the file.
    QCOMPARE(refusals[1].Line, 3);
    QCOMPARE(refusals[2].Line, 5);
    QCOMPARE(refusals[2].Reason, QStringLiteral("такой билет уже есть в строке 2"));
    // One reason a line, the first in the editor's order.
    QCOMPARE(refusals[3].Line, 8);
    QCOMPARE(refusals[3].Reason, QStringLiteral("номер рейса «0» не целое число от 1 до 1000000"));
    QVERIFY(!TTicket::First);
}

void TestTicketCsv::refusesADepartureNoTableCanHold() {
    AddTicket(At(2000, 1, 1), "a", "b", 1, 0, 0);
    AddTicket(1e300, "a", "b", 2, 0, 0);
    const TicketCsv::Table table = TicketCsv::ListToCsv();
    QCOMPARE(table.Refusals.size(), std::size_t(1));
    QCOMPARE(table.Refusals.front().Line, 2);
}

void TestTicketCsv::roundTripOfWholeSecondsGivesTheSameBytes() {
    QTemporaryDir folder;
    for (int i = 1; i <= 300; ++i)
        AddTicket(At(1900 + i % 200, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60),
                  "\xc0 " + std::to_string(i), "b;\"" + std::to_string(i) + " ", i, i % 20, i % 5);
    const QString tickets = folder.filePath(QStringLiteral("tickets.txt"));
    const QString csv = folder.filePath(QStringLiteral("tickets.csv"));
    const QString back = folder.filePath(QStringLiteral("back.txt"));
    SaveList(tickets);
    TTicket::Clear();

    QCOMPARE(TicketCsv::ExportCsv(tickets, csv), 0);
    QCOMPARE(TicketCsv::ImportCsv(csv, back), 0);
    QCOMPARE(ReadFile(back), ReadFile(tickets));
    QVERIFY(!TTicket::First);
}

void TestTicketCsv::refusedImportWritesNothing() {
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("t.csv"));
    const QString tickets = folder.filePath(QStringLiteral("tickets.txt"));
    QVERIFY(WriteFile(csv, Header + "1;2016-06-15;a;b;Эмирейтс;Первый\r\n"
                                    "1;2016-06-15;a;b;Эмирейтс;Первый\r\n"));
    QVERIFY(WriteFile(tickets, "old"));
    QCOMPARE(TicketCsv::ImportCsv(csv, tickets), 1);
    QCOMPARE(ReadFile(tickets), QByteArray("old"));
    QVERIFY(!TTicket::First);
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestTicketCsv test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ticketcsv.moc"
