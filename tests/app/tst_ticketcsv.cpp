#include "app/TicketCsv.h"
#include "store/TicketUnit.h"
#include "support/DateTimeValues.h"
#include "support/TicketFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// The data line of a table whose departure point is the field `field`, as written.
QByteArray LineWithPoint(const QByteArray& field) {
    return "1;2020-01-01 00:00:00.000;" + field + ";x;Эмирейтс;Первый\r\n";
}

QString FolderEntries(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .join(QLatin1Char(' '));
}

// What a conversion run in a child process ended with: its status and its standard error. The
// child may change what the test process must not (its mounts, its standard error). Windows has
// no child of that kind: the conversion runs in the test, and its errors go unread.
struct ChildRun {
    int Status = -1;
    QByteArray Errors;
    bool ErrorsRead = true;
};

// Whether the errors are exactly `expected`, where they could be read.
bool ErrorsAre(const ChildRun& run, const QString& expected) {
    return !run.ErrorsRead || QString::fromLocal8Bit(run.Errors) == expected;
}

#ifdef Q_OS_WIN

ChildRun RunInChild(const std::function<int()>& conversion) {
    return {conversion(), {}, false};
}

// The kinds of file that are no table, as Windows has them.
QString MakeOddFile(const QString& folder, const QByteArray& kind) {
    if (kind == "nul device")
        return QStringLiteral("NUL");
    if (kind == "folder" && QDir(folder).mkdir(QStringLiteral("odd")))
        return folder + QStringLiteral("/odd");
    return {};
}

QString KindOf(const QString& path) {
    const QFileInfo info(path);
    return info.isDir()    ? QStringLiteral("folder")
           : info.isFile() ? QStringLiteral("file")
                           : QStringLiteral("other");
}

#else

ChildRun RunInChild(const std::function<int()>& conversion) {
    char name[] = "/tmp/tst_ticketcsv_errors_XXXXXX";
    const int errors = ::mkstemp(name);
    if (errors < 0)
        return {};
    ::unlink(name);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60); // a conversion that waits for ever fails the test instead
        ::dup2(errors, STDERR_FILENO);
        ::_exit(conversion());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::lseek(errors, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = ::read(errors, buffer, sizeof buffer)) > 0;)
        run.Errors.append(buffer, n);
    ::close(errors);
    return run;
}

// A small file system of this process alone at `folder`; false where none can be mounted.
bool MountSmallDisk(const QString& folder) {
    const QByteArray where = QFile::encodeName(folder);
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=256k") == 0;
}

// A file of a kind that is no table, in `folder`. A device is made there by the superuser, who
// could also replace the system's own; anyone else gets the system's own, which they cannot.
QString MakeOddFile(const QString& folder, const QByteArray& kind) {
    const QString path = folder + QStringLiteral("/odd");
    const QByteArray name = QFile::encodeName(path);
    const auto device = [&](const char* system, unsigned minor) -> QString {
        if (::geteuid() != 0)
            return QString::fromLatin1(system);
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? path : QString();
    };
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0666) == 0 ? path : QString();
    if (kind == "folder")
        return QDir(folder).mkdir(QStringLiteral("odd")) ? path : QString();
    if (kind == "null device")
        return device("/dev/null", 3);
    if (kind == "zero device")
        return device("/dev/zero", 5);
    if (kind == "full device")
        return device("/dev/full", 7);
    return {};
}

// The file's type and, for a device, its numbers: what must stay as it was.
QString KindOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("gone");
    return QStringLiteral("%1 %2").arg(info.st_mode & S_IFMT).arg(info.st_rdev);
}

#endif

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
    void exportRefusesWhatTheImportWouldRefuse_data();
    void exportRefusesWhatTheImportWouldRefuse();
    void refusedExportNamesTheTicketsAndWritesNothing();
    void marksCellsASpreadsheetWouldRun_data();
    void marksCellsASpreadsheetWouldRun();
    void takesExactlyTheWrittenMarkOff_data();
    void takesExactlyTheWrittenMarkOff();
    void exportWritesRegularFilesOnly_data();
    void exportWritesRegularFilesOnly();
    void importReadsRegularFilesOnly_data();
    void importReadsRegularFilesOnly();
    void fullDiskGivesTheRealReasonAndLeavesNothing();
    void readsTheSameInPiecesOfAnySize_data();
    void readsTheSameInPiecesOfAnySize();
    void failingSourceLeavesTheList();
};

void TestTicketCsv::writesTheTicketsAsTheTableShowsThem() {
    AddTicket(At(2016, 6, 15, 12, 53, 1, 756), Moscow, Dubai, 77, 4, 2);
    AddTicket(At(2024, 3, 3, 13, 5), "A", "B", 1000000, 19, 4);
    const TicketCsv::Table table = TicketCsv::ListToCsv();
    QVERIFY(table.Refusals.empty());
    QCOMPARE(table.Csv, Header +
                            "77;2016-06-15 12:53:01.756;Москва;Дубай;"
                            "Япония Эйрлайнз ( JAL );Эконом-премиум\r\n"
                            "1000000;2024-03-03 13:05:00.000;A;B;Эгейские Авиалинии;Эконом\r\n");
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

void TestTicketCsv::exportRefusesWhatTheImportWouldRefuse_data() {
    QTest::addColumn<double>("departure");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("company");
    QTest::addColumn<int>("cabinClass");
    QTest::addColumn<QString>("reason");
    const double day = At(2000, 1, 1);
    QTest::newRow("number 0") << day + 1 << QByteArray("a") << QByteArray("b") << 0 << 0 << 0
                              << "номер рейса 0 не от 1 до 1000000";
    QTest::newRow("number above the bound")
        << day + 1 << QByteArray("a") << QByteArray("b") << 1000001 << 0 << 0
        << "номер рейса 1000001 не от 1 до 1000000";
    QTest::newRow("negative number") << day + 1 << QByteArray("a") << QByteArray("b") << -3 << 0
                                     << 0 << "номер рейса -3 не от 1 до 1000000";
    QTest::newRow("departure beyond the year 9999")
        << 1e300 << QByteArray("a") << QByteArray("b") << 5 << 0 << 0
        << "время отправления вне 1–9999 годов";
    QTest::newRow("blank departure point") << day + 1 << QByteArray(" \t") << QByteArray("b") << 5
                                           << 0 << 0 << "пункт отправления пуст";
    QTest::newRow("empty destination")
        << day + 1 << QByteArray("a") << QByteArray() << 5 << 0 << 0 << "пункт назначения пуст";
    QTest::newRow("line break in a point")
        << day + 1 << QByteArray("a\rb") << QByteArray("b") << 5 << 0 << 0
        << "пункт отправления «a\rb» содержит знак, которого нельзя сохранить в файле билетов";
    QTest::newRow("end mark in a point")
        << day + 1 << QByteArray("a") << QByteArray("b\x1a") << 5 << 0 << 0
        << "пункт назначения «b\x1a» содержит знак, которого нельзя сохранить в файле билетов";
    QTest::newRow("airline index beyond the list")
        << day + 1 << QByteArray("a") << QByteArray("b") << 5 << 20 << 0
        << "авиакомпании с номером 20 нет в списке";
    QTest::newRow("negative class index") << day + 1 << QByteArray("a") << QByteArray("b") << 5 << 0
                                          << -1 << "класса салона с номером -1 нет в списке";
    QTest::newRow("the same ticket") << day << QByteArray("c") << QByteArray("d") << 5 << 1 << 1
                                     << "такой билет уже есть в списке под номером 1";
    // The table holds the time to the millisecond: these two would be one ticket there.
    QTest::newRow("the same to the millisecond")
        << day + 0.2 / 86'400'000 << QByteArray("c") << QByteArray("d") << 5 << 1 << 1
        << "такой билет уже есть в списке под номером 1";
}

void TestTicketCsv::exportRefusesWhatTheImportWouldRefuse() {
    QFETCH(double, departure);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, number);
    QFETCH(int, company);
    QFETCH(int, cabinClass);
    QFETCH(QString, reason);
    AddTicket(At(2000, 1, 1), "a", "b", 5, 0, 0);
    AddTicket(departure, from.toStdString(), to.toStdString(), number, company, cabinClass);
    AddTicket(At(2001, 1, 1), "a", "b", 5, 0, 0);
    const TicketCsv::Table table = TicketCsv::ListToCsv();
    QCOMPARE(table.Refusals.size(), std::size_t(1));
    QCOMPARE(table.Refusals.front().Line, 2);
    QCOMPARE(table.Refusals.front().Reason, reason);
    QVERIFY(table.Csv.isEmpty());

    // Written all the same, the ticket's line (the third) is one the import refuses.
    QByteArray csv;
    TicketCsv::WriteListAsCsv(
        [&csv](const char* data, std::size_t count) { csv.append(data, qsizetype(count)); });
    TTicket::Clear();
    const std::vector<TicketCsv::Refusal> refusals = TicketCsv::AppendCsvToList(csv);
    QCOMPARE(refusals.size(), std::size_t(1));
    QCOMPARE(refusals.front().Line, 3);
    QVERIFY(!TTicket::First);
}

void TestTicketCsv::refusedExportNamesTheTicketsAndWritesNothing() {
    QTemporaryDir folder;
    const QString tickets = folder.filePath(QStringLiteral("tickets.txt"));
    const QString csv = folder.filePath(QStringLiteral("t.csv"));
    AddTicket(At(2000, 1, 1), "a", "b", 0, 0, 0);
    AddTicket(At(2000, 1, 1), "a", "b", 7, 0, 0);
    AddTicket(At(2000, 1, 1), "a", "b", 7, 0, 9);
    AddTicket(At(2000, 1, 1), "a", "b", 7, 0, 0);
    SaveList(tickets);
    TTicket::Clear();
    QVERIFY(WriteFile(csv, "old"));
    const ChildRun run = RunInChild([&] { return TicketCsv::ExportCsv(tickets, csv); });
    QCOMPARE(run.Status, 1);
    const QString errors = QString::fromLocal8Bit(run.Errors);
    const auto names = [&](const QString& text) { return errors.contains(tickets + text); };
    QVERIFY2(!run.ErrorsRead ||
                 (names(QStringLiteral(": билет 1: номер рейса 0")) &&
                  names(QStringLiteral(": билет 3: класса салона")) &&
                  names(QStringLiteral(": билет 4: такой билет уже есть в списке под номером 2")) &&
                  !names(QStringLiteral(": билет 2:"))),
             qPrintable(errors));
    QCOMPARE(ReadFile(csv), QByteArray("old"));
    QCOMPARE(FolderEntries(folder.path()), QStringLiteral("t.csv tickets.txt"));
    QVERIFY(!TTicket::First);
}

void TestTicketCsv::marksCellsASpreadsheetWouldRun_data() {
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("formula") << QByteArray("=1+1") << QByteArray("'=1+1");
    QTest::newRow("plus, a telephone") << QByteArray("+7900 123") << QByteArray("'+7900 123");
    QTest::newRow("minus") << QByteArray("-5") << QByteArray("'-5");
    QTest::newRow("at") << QByteArray("@SUM(A1)") << QByteArray("'@SUM(A1)");
    QTest::newRow("tab first") << QByteArray("\t=1") << QByteArray("'\t=1");
    QTest::newRow("mark first") << QByteArray("'=1") << QByteArray("''=1");
    QTest::newRow("mark alone") << QByteArray("'") << QByteArray("''");
    QTest::newRow("mark before text") << QByteArray("'x") << QByteArray("''x");
    QTest::newRow("formula and separator") << QByteArray("=a;b") << QByteArray("\"'=a;b\"");
    QTest::newRow("formula and quote") << QByteArray("=\"x\"") << QByteArray("\"'=\"\"x\"\"\"");
    QTest::newRow("equals later") << QByteArray("a=1") << QByteArray("a=1");
    QTest::newRow("blank before equals") << QByteArray(" =1") << QByteArray("\" =1\"");
    QTest::newRow("leading zero") << QByteArray("0123") << QByteArray("0123");
}

void TestTicketCsv::marksCellsASpreadsheetWouldRun() {
    QFETCH(QByteArray, point);
    QFETCH(QByteArray, field);
    AddTicket(At(2020, 1, 1), point.toStdString(), "x", 1, 0, 0);
    const QByteArray csv = TicketCsv::ListToCsv().Csv;
    QCOMPARE(csv.mid(Header.size()), LineWithPoint(field));

    TTicket::Clear();
    QVERIFY(TicketCsv::AppendCsvToList(csv).empty());
    QVERIFY(TTicket::First);
    QCOMPARE(QByteArray::fromStdString(TTicket::First->FromPoint), point);
}

void TestTicketCsv::takesExactlyTheWrittenMarkOff_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("point");
    QTest::newRow("marked formula") << QByteArray("'=1") << QByteArray("=1");
    QTest::newRow("marked minus") << QByteArray("'-5") << QByteArray("-5");
    QTest::newRow("marked mark") << QByteArray("''x") << QByteArray("'x");
    QTest::newRow("marked, marked formula") << QByteArray("''=1") << QByteArray("'=1");
    // No export writes these: the mark is the text's own.
    QTest::newRow("mark before text") << QByteArray("'x") << QByteArray("'x");
    QTest::newRow("mark alone") << QByteArray("'") << QByteArray("'");
    QTest::newRow("quoted, marked tab") << QByteArray("\"'\t1\"") << QByteArray("\t1");
}

void TestTicketCsv::takesExactlyTheWrittenMarkOff() {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, point);
    QVERIFY(TicketCsv::AppendCsvToList(Header + LineWithPoint(field)).empty());
    QVERIFY(TTicket::First);
    QCOMPARE(QByteArray::fromStdString(TTicket::First->FromPoint), point);
}

void TestTicketCsv::exportWritesRegularFilesOnly_data() {
    QTest::addColumn<QByteArray>("kind");
#ifdef Q_OS_WIN
    for (const char* kind : {"nul device", "folder"})
#else
    for (const char* kind : {"fifo", "null device", "full device", "folder"})
#endif
        QTest::newRow(kind) << QByteArray(kind);
}

void TestTicketCsv::exportWritesRegularFilesOnly() {
    QFETCH(QByteArray, kind);
    QTemporaryDir tickets;
    const QString ticketFile = tickets.filePath(QStringLiteral("tickets.txt"));
    for (int i = 1; i <= 20'000; ++i) // about 1 MB of table: more than a pipe or a device takes
        AddTicket(At(2000, 1, 1) + i, "Point " + std::to_string(i), "b", i, 0, 0);
    SaveList(ticketFile);
    TTicket::Clear();
    QTemporaryDir folder;
    const QString target = MakeOddFile(folder.path(), kind);
    QVERIFY(!target.isEmpty());
    const QString kindBefore = KindOf(target);
    const QString entriesBefore = FolderEntries(folder.path());

    const ChildRun run = RunInChild([&] { return TicketCsv::ExportCsv(ticketFile, target); });
    QCOMPARE(run.Status, 1);
    QVERIFY2(ErrorsAre(run, target + QStringLiteral(": File access denied.\n")),
             run.Errors.constData());
    QCOMPARE(KindOf(target), kindBefore);
    QCOMPARE(FolderEntries(folder.path()), entriesBefore);
    if (kind == "folder")
        QCOMPARE(FolderEntries(target), QString());
}

void TestTicketCsv::importReadsRegularFilesOnly_data() {
    QTest::addColumn<QByteArray>("kind");
#ifdef Q_OS_WIN
    for (const char* kind : {"nul device", "folder"})
#else
    for (const char* kind : {"fifo", "zero device", "folder"})
#endif
        QTest::newRow(kind) << QByteArray(kind);
}

void TestTicketCsv::importReadsRegularFilesOnly() {
    QFETCH(QByteArray, kind);
    QTemporaryDir folder;
    const QString source = MakeOddFile(folder.path(), kind);
    QVERIFY(!source.isEmpty());
    const QString tickets = folder.filePath(QStringLiteral("tickets.txt"));
    // A pipe nobody writes would keep a reader waiting, and /dev/zero never ends: the child is
    // stopped after a minute, which fails the test.
    const ChildRun run = RunInChild([&] { return TicketCsv::ImportCsv(source, tickets); });
    QCOMPARE(run.Status, 1);
    QVERIFY2(ErrorsAre(run, source + QStringLiteral(": File access denied.\n")),
             run.Errors.constData());
    QVERIFY(!QFileInfo::exists(tickets));
}

void TestTicketCsv::fullDiskGivesTheRealReasonAndLeavesNothing() {
#ifdef Q_OS_WIN
    QSKIP("a small file system is mounted only on Linux");
#else
    QTemporaryDir tickets;
    const QString ticketFile = tickets.filePath(QStringLiteral("tickets.txt"));
    for (int i = 1; i <= 20'000; ++i) // about 1 MB of table on a disk of 256 KB
        AddTicket(At(2000, 1, 1) + i, "Point " + std::to_string(i), "b", i, 0, 0);
    SaveList(ticketFile);
    TTicket::Clear();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("t.csv"));
    const ChildRun run = RunInChild([&] {
        if (!MountSmallDisk(folder.path()))
            return 77;
        const int status = TicketCsv::ExportCsv(ticketFile, target);
        // The small disk goes with the child: what was left on it is told by the status.
        return FolderEntries(folder.path()).isEmpty() ? status : 78;
    });
    if (run.Status == 77)
        QSKIP("a small file system cannot be mounted here (it needs the superuser)");
    QCOMPARE(run.Status, 1);
    QCOMPARE(QString::fromLocal8Bit(run.Errors), target + QStringLiteral(": I/O error 28.\n"));
#endif
}

void TestTicketCsv::readsTheSameInPiecesOfAnySize_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("taken")
        << Header + "1;2016-06-15 12:53:01.756;\"a;\"\"b\r\nc\";'=x;Эмирейтс;Первый\r\n"
                    "\r\n2;2016-06-15;''y;\" z \";катар эйрвейз;Бизнес\r\n";
    QTest::newRow("refused") << Header + "1;2016-06-15;\"a\r\nb\";c;Эмирейтс;Первый\r\n"
                                         "1;2016-06-15;a;b;Эмирейтс;Первый\r\n"
                                         "1;2016-06-15;a;b;Эмирейтс;Первый\r\n"
                                         "2;x;\"open;b\r\n";
    QTest::newRow("no byte order mark, lone CRs")
        << QByteArray("Рейс;Дата;Откуда;Куда;Авиакомпания;Класс\r"
                      "3;2016-06-15;a;b;Эмирейтс;Первый\r4;2016-06-15;a;b;Эмирейтс;Первый");
}

void TestTicketCsv::readsTheSameInPiecesOfAnySize() {
    QFETCH(QByteArray, csv);
    const auto describe = [](const std::vector<TicketCsv::Refusal>& refusals) {
        QStringList lines;
        for (const TicketCsv::Refusal& refusal : refusals)
            lines.append(QString::number(refusal.Line) + QLatin1Char(' ') + refusal.Reason);
        for (const TTicket* t = TTicket::First; t; t = t->Next)
            lines.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                             .arg(t->Number)
                             .arg(t->DepartureTime, 0, 'g', 17)
                             .arg(QString::fromLatin1(t->FromPoint.c_str()),
                                  QString::fromLatin1(t->ToPoint.c_str()))
                             .arg(t->CompanyIndex)
                             .arg(t->ClassIndex));
        TTicket::Clear();
        return lines.join(QLatin1Char('\n'));
    };
    const QString whole = describe(TicketCsv::AppendCsvToList(csv));
    // Pieces that split the byte order mark, a CR LF, a doubled quote, a UTF-8 letter.
    for (const qsizetype piece : {1, 2, 3, 5}) {
        qsizetype at = 0;
        const QString inPieces =
            describe(TicketCsv::AppendCsvToList([&](char* data, std::size_t room) {
                const qsizetype count = std::min({piece, csv.size() - at, qsizetype(room)});
                std::copy_n(csv.constData() + at, count, data);
                at += count;
                return std::size_t(count);
            }));
        QCOMPARE(inPieces, whole);
    }
}

void TestTicketCsv::failingSourceLeavesTheList() {
    AddTicket(At(2000, 1, 1), "kept", "kept", 9, 0, 0);
    TTicket::Modified = false;
    const QByteArray csv = Header + "1;2016-06-15;a;b;Эмирейтс;Первый\r\n";
    qsizetype at = 0;
    const auto failingLater = [&](char* data, std::size_t room) -> std::size_t {
        if (at == csv.size())
            throw EInOutError(5, "I/O error 5");
        const qsizetype count = std::min(csv.size() - at, qsizetype(room));
        std::copy_n(csv.constData() + at, count, data);
        at += count;
        return std::size_t(count);
    };
    QVERIFY_THROWS_EXCEPTION(EInOutError, TicketCsv::AppendCsvToList(failingLater));
    QVERIFY(TTicket::First && !TTicket::First->Next);
    QCOMPARE(TTicket::First->Number, 9);
    QVERIFY(!TTicket::Modified);
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestTicketCsv test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ticketcsv.moc"
