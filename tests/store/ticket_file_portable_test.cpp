// The ticket file on every system: the bytes a save writes and what a load reads from them.

#include "TicketFileSupport.h"
#include "store/TicketUnit.h"
#include "system/ContentSum.h"
#include "system/DurableSave.h"
#include "system/KeptCopy.h"
#include "system/OpenFile.h"

#include <QtTest>

#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include <fcntl.h>

#ifdef Q_OS_WIN
#include "system/WindowsApi.h"
#else
#include <unistd.h>
#endif

namespace {

// A second name for the file at `path`: a save must write it in place so that both keep it.
bool MakeHardLink(const QString& path, const QString& link) {
#ifdef Q_OS_WIN
    return ::CreateHardLinkW(WidePath(link.toStdString()).c_str(),
                             WidePath(path.toStdString()).c_str(), nullptr);
#else
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0;
#endif
}

// The user's cache folder of the program is `folder`/tarvelo from now on.
void SetCacheFolder(const QString& folder) {
#ifdef Q_OS_WIN
    ::SetEnvironmentVariableW(L"LOCALAPPDATA",
                              WidePath(QDir::toNativeSeparators(folder).toStdString()).c_str());
#else
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder));
#endif
}

// A content of `bytes` that fails once `failAfter` of them are in the file (it is measured
// first without a file, and that does not fail).
FileContent FailingContent(const QByteArray& bytes, qsizetype failAfter) {
    return [=](OpenFile& file) {
        file.Write(bytes.constData(), static_cast<std::size_t>(failAfter));
        if (failAfter < bytes.size() && file.Descriptor() >= 0)
            throw EInOutError(5, "I/O error 5");
        file.Write(bytes.constData() + failAfter,
                   static_cast<std::size_t>(bytes.size() - failAfter));
    };
}

FileContent ContentOf(const QByteArray& bytes) {
    return FailingContent(bytes, bytes.size());
}

QByteArray SaveFailure(const QString& path, const FileContent& content) {
    return Failure([&] { SaveFileDurably(path.toStdString(), content); });
}

// The mark (length and checksum) a kept copy records of `bytes`.
ContentMark MarkOfBytes(const QByteArray& bytes) {
    ContentSum sum;
    sum.Add(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return {static_cast<std::uint64_t>(bytes.size()), sum.Value()};
}

// What an in-place save of `next` over the file at `path` leaves when it is killed once its old
// content is kept: the copy, named by its index, and the file as it was.
void KeepLikeKilledSave(const QString& path, const QByteArray& next) {
    OpenFile file(path.toStdString(), O_RDWR);
    file.Lock();
    KeptCopy copy(file, path.toStdString(), MarkOfBytes(next));
}

QString Normal(const std::string& path) {
    return QDir::fromNativeSeparators(QString::fromStdString(path));
}

} // namespace

class TicketFilePortableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        TTicket::Clear();
        Folder.emplace(); // a folder of its own for every test and row
        QVERIFY(Folder->isValid());
        SetCacheFolder(PathOf("cache"));
    }
    void cleanup() { TTicket::Clear(); }

    void exampleRecordBytes();
    void emptyListSavesEmptyFile();
    void saveReplacesContentsAndClearsModified();
    void numberLines_data();
    void numberLines();
    void roundTrip_data();
    void roundTrip();
    void roundTripTakesFifteenDigitValue();
    void loadAppends();
    void reading_data();
    void reading();
    void hardLinkedFileWrittenInPlace_data();
    void hardLinkedFileWrittenInPlace();
    void failedInPlaceSavePutsOldContentBack_data();
    void failedInPlaceSavePutsOldContentBack();
    void keptCopyOfferedUntilSaved_data();
    void keptCopyOfferedUntilSaved();
    void cacheFolderOnlyWhileItHoldsSomething_data();
    void cacheFolderOnlyWhileItHoldsSomething();
    void staleHiddenFilesRemoved();
    void killedSaveLeavesWholeFileOrCopy_data();
    void killedSaveLeavesWholeFileOrCopy();

private:
    QString PathOf(const QString& name) const { return Folder->filePath(name); }
    std::optional<QTemporaryDir> Folder;
};

void TicketFilePortableTest::exampleRecordBytes() {
    // 2016-06-15 12:53:01.756, Moscow to Dubai in Windows-1251.
    AddTickets({T(123, 42536.53682587963, Moscow, Dubai, 0, 2)});
    QCOMPARE(Save(PathOf("example")), QByteArray());
    const QByteArray bytes = ReadBytes(PathOf("example"));
    QCOMPARE(bytes.size(), 51);
    QCOMPARE(bytes.toHex(' '),
             QByteArray("31 32 33 0d 0a 20 34 2e 32 35 33 36 35 33 36 38 32 35 38 "
                        "37 39 36 45 2b 30 30 30 34 0d 0a cc ee f1 ea e2 e0 0d "
                        "0a c4 f3 e1 e0 e9 0d 0a 30 0d 0a 32 0d 0a"));
}

void TicketFilePortableTest::emptyListSavesEmptyFile() {
    QVERIFY(WriteBytes(PathOf("empty"), ExampleRecord));
    TTicket::Modified = true;
    QCOMPARE(Save(PathOf("empty")), QByteArray());
    QCOMPARE(ReadBytes(PathOf("empty")), QByteArray());
    QCOMPARE(TTicket::Modified, false);

    TTicket::Modified = true;
    QCOMPARE(Load(PathOf("empty")), QByteArray());
    QVERIFY(TTicket::First == nullptr);
    QCOMPARE(TTicket::Modified, false);
}

void TicketFilePortableTest::saveReplacesContentsAndClearsModified() {
    QVERIFY(WriteBytes(PathOf("old"), QByteArray(1000, 'x')));
    AddTickets({T(-5, 0.5, "", " ", -1, 7)});
    TTextFile file;
    file.Assign(PathOf("old").toStdString());
    for (int i = 0; i < 2; ++i) { // the binding stays and the same file is written again
        TTicket::Modified = true;
        TTicket::SaveToFile(file);
        QCOMPARE(TTicket::Modified, false);
        QCOMPARE(ReadBytes(PathOf("old")),
                 QByteArray("-5\r\n 5.00000000000000E-0001\r\n\r\n \r\n-1\r\n7\r\n"));
    }
    QCOMPARE(file.Path(), PathOf("old").toStdString());
    TTicket::Add(new TTicket(1, "", "", 1, 0, 0));
    QCOMPARE(TTicket::Modified, true);
}

void TicketFilePortableTest::numberLines_data() {
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("one digit") << 7 << QByteArray("7");
    QTest::newRow("two digits") << 10 << QByteArray("10");
    QTest::newRow("largest of two digits") << 99 << QByteArray("99");
    QTest::newRow("three digits") << 100 << QByteArray("100");
    QTest::newRow("zeros inside") << 1'000'001 << QByteArray("1000001");
    QTest::newRow("largest of eight digits") << 99'999'999 << QByteArray("99999999");
    QTest::newRow("nine digits") << 100'000'000 << QByteArray("100000000");
    QTest::newRow("largest") << std::numeric_limits<qint32>::max() << QByteArray("2147483647");
    QTest::newRow("minus one") << -1 << QByteArray("-1");
    QTest::newRow("lowest") << std::numeric_limits<qint32>::min() << QByteArray("-2147483648");
}

// The three number lines of a ticket: no leading zeros, no plus sign, no blanks.
void TicketFilePortableTest::numberLines() {
    QFETCH(qint32, value);
    QFETCH(QByteArray, line);
    AddTickets({T(value, 0.5, "a", "b", value, value)});
    QCOMPARE(Save(PathOf("numbers")), QByteArray());
    QCOMPARE(ReadBytes(PathOf("numbers")),
             line + "\r\n 5.00000000000000E-0001\r\na\r\nb\r\n" + line + "\r\n" + line + "\r\n");
}

void TicketFilePortableTest::roundTrip_data() {
    QTest::addColumn<Tickets>("tickets");
    QByteArray everyTextByte;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n' && b != 0x1A) // line ends and the end-of-file mark
            everyTextByte += char(b);
    everyTextByte += '\0';
    const qint32 lowest = std::numeric_limits<qint32>::min();
    const qint32 highest = std::numeric_limits<qint32>::max();
    QTest::newRow("example") << Tickets{T(123, 42536.53682587963, Moscow, Dubai, 0, 2)};
    QTest::newRow("integer extremes")
        << Tickets{T(lowest, 1, "a", "b", highest, lowest), T(highest, 2, "c", "d", -1, 0),
                   T(-5, 3, "e", "f", 19, 4)};
    QTest::newRow("texts kept as they are")
        << Tickets{T(1, 42536.75, "", "", 0, 0), T(2, 42536.75, "  lead", "trail \t ", 0, 0),
                   T(3, 42536.75, everyTextByte, QByteArray(100'000, '\xe0'), 0, 0)};
    QTest::newRow("departure times") << Tickets{T(1, 0, "", "", 0, 0),
                                                T(2, -1.25, "", "", 0, 0),
                                                T(3, 0.5, "", "", 0, 0),
                                                T(4, 99999.99999999999, "", "", 0, 0),
                                                T(5, 1e-300, "", "", 0, 0),
                                                T(6, 1e300, "", "", 0, 0),
                                                T(7, 42536.666666666664, "", "", 0, 0)};
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("largest values")
        << Tickets{T(1, largest, "", "", 0, 0), T(2, -largest, "", "", 0, 0),
                   T(3, std::nextafter(largest, 0.0), "", "", 0, 0),
                   T(4, std::numeric_limits<double>::denorm_min(), "", "", 0, 0)};
    QTest::newRow("two thousand tickets") << ManyTickets(2000);
}

void TicketFilePortableTest::roundTrip() {
    QFETCH(Tickets, tickets);
    AddTickets(tickets);
    QCOMPARE(Save(PathOf("trip")), QByteArray());
    TTicket::Clear();
    QCOMPARE(Load(PathOf("trip")), QByteArray());
    QCOMPARE(TTicket::Modified, false);
    for (TicketValues& t : tickets)
        t.Departure = ThroughText(t.Departure);
    QCOMPARE(Describe(ListValues()), Describe(tickets));
}

void TicketFilePortableTest::roundTripTakesFifteenDigitValue() {
    const double fourPm = 42536.666666666664; // 2016-06-15 16:00
    AddTickets({T(1, fourPm, "", "", 0, 0)});
    QCOMPARE(Save(PathOf("pm")), QByteArray());
    TTicket::Clear();
    QCOMPARE(Load(PathOf("pm")), QByteArray());
    QCOMPARE(TTicket::First->DepartureTime, 42536.6666666667);
    QVERIFY(TTicket::First->DepartureTime != fourPm);
    QVERIFY(TTicket::Exists(1, 42536.6666666667, nullptr));
    QVERIFY(!TTicket::Exists(1, fourPm, nullptr));
}

void TicketFilePortableTest::loadAppends() {
    QVERIFY(WriteBytes(PathOf("twice"), ExampleRecord + ExampleRecord));
    AddTickets({T(7, 1, "x", "y", 1, 1)});
    QCOMPARE(Load(PathOf("twice")), QByteArray());
    QCOMPARE(Load(PathOf("twice")), QByteArray());
    QCOMPARE(Describe(ListValues()), Describe({T(7, 1, "x", "y", 1, 1), ExampleRead, ExampleRead,
                                               ExampleRead, ExampleRead}));
    QCOMPARE(TTicket::Modified, false);
}

void TicketFilePortableTest::reading_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Tickets>("expected"); // after a failure: the tickets that stay
    QTest::addColumn<QByteArray>("failure");
    const QByteArray invalid = "106 Invalid numeric input";
    const QByteArray overflow = "Floating point overflow";
    const QByteArray example = ExampleRecord;
    QByteArray lfOnly = example;
    lfOnly.replace("\r\n", "\n");

    QTest::newRow("example record") << example << Tickets{ExampleRead} << QByteArray();
    QTest::newRow("LF line ends") << lfOnly << Tickets{ExampleRead} << QByteArray();
    QTest::newRow("no line end at the end")
        << example.chopped(2) << Tickets{ExampleRead} << QByteArray();
    QTest::newRow("trailing empty line") << example + "\r\n"
                                         << Tickets{ExampleRead, ZeroTicket} << QByteArray();
    QTest::newRow("trailing blank lines")
        << example + " \t\r\n\r\n  " << Tickets{ExampleRead, ZeroTicket} << QByteArray();
    QTest::newRow("empty file") << QByteArray() << Tickets{} << QByteArray();
    QTest::newRow("only an empty line")
        << QByteArray("\r\n") << Tickets{ZeroTicket} << QByteArray();
    QTest::newRow("blank lines before numbers are skipped")
        << QByteArray("\r\n\r\n  123\r\n\n\t 42536.75\r\nA\r\nB\r\n\r\n1\r\n \r\n2\r\n")
        << Tickets{T(123, 42536.75, "A", "B", 1, 2)} << QByteArray();
    QTest::newRow("blank line before a text shifts the fields")
        << QByteArray("1\r\n0\r\n\r\nA\r\n7\r\n8\r\n9\r\n")
        << Tickets{T(1, 0, "", "A", 7, 8), T(9, 0, "", "", 0, 0)} << QByteArray();
    QTest::newRow("rest of a number line ignored after a blank")
        << QByteArray("12 abc\r\n1.5\tx y\r\nA\r\nB\r\n3 $$\r\n4 -\r\n")
        << Tickets{T(12, 1.5, "A", "B", 3, 4)} << QByteArray();
    QTest::newRow("control bytes are blanks")
        << Bytes("\x01\x02\x1f 12\x00x\r\n\x0b\x0c"
                 "1.5\r\nA\r\nB\r\n\x1b"
                 "3\r\n\x10\r\n\x19 4\r\n")
        << Tickets{T(12, 1.5, "A", "B", 3, 4)} << QByteArray();
    QTest::newRow("DEL is no blank") << QByteArray("\x7f"
                                                   "12\r\n")
                                     << Tickets{} << invalid;
    QTest::newRow("number glued to text") << QByteArray("12abc\r\n") << Tickets{} << invalid;
    QTest::newRow("index outside its list kept")
        << QByteArray("1\n1\nA\nB\n99\n-3\n") << Tickets{T(1, 1, "A", "B", 99, -3)} << QByteArray();

    // Integer fields, in the flight number of a one-ticket file.
    const struct {
        const char* Text;
        qint32 Value;
        bool Valid;
    } integers[] = {
        {"0", 0, true},
        {"+5", 5, true},
        {"-5", -5, true},
        {"007", 7, true},
        {"-0", 0, true},
        {"1234567", 1234567, true},
        {"-7654321", -7654321, true},
        {"12345678", 12345678, true},
        {"-123456789", -123456789, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", std::numeric_limits<qint32>::min(), true},
        {"2147483648", 0, false},
        {"-2147483649", 0, false},
        {"+2147483648", 0, false},
        {"99999999999999999999", 0, false},
        {"$1F", 31, true},
        {"x1f", 31, true},
        {"X1F", 31, true},
        {"0x1F", 31, true},
        {"0XaB", 171, true},
        {"+$10", 16, true},
        {"-$1", -1, true},
        {"$7FFFFFFF", 2147483647, true},
        {"$80000000", std::numeric_limits<qint32>::min(), true},
        {"$FFFFFFFF", -1, true},
        {"-$FFFFFFFF", 1, true},
        {"-$80000000", std::numeric_limits<qint32>::min(), true},
        {"$00000000FFFFFFFF", -1, true},
        {"$100000000", 0, false},
        {"$", 0, false},
        {"0x", 0, false},
        {"x", 0, false},
        {"$G", 0, false},
        {"00x1", 0, false},
        {"$-1", 0, false},
        {"+", 0, false},
        {"-", 0, false},
        {"+-1", 0, false},
        {"1.0", 0, false},
        {"1e3", 0, false},
        {"\xcc", 0, false},
        // At most 32 bytes make the field; the rest of the line is left to the skip.
        {"00000000000000000000000000000012", 12, true},
        {"0000000000000000000000000000000123", 1, true},
        {"00000000000000000000000000000000abc", 0, true},
    };
    for (const auto& row : integers)
        QTest::addRow("integer %s", row.Text)
            << QByteArray(row.Text) + "\r\n0\r\n\r\n\r\n0\r\n0\r\n"
            << (row.Valid ? Tickets{T(row.Value, 0, "", "", 0, 0)} : Tickets{})
            << (row.Valid ? QByteArray() : invalid);

    // Real fields, in the departure time of a one-ticket file.
    const struct {
        const char* Text;
        double Value;
        const char* Failure;
    } reals[] = {
        {"4.25365368258796E+0004", 42536.5368258796, nullptr},
        {"42536.5368258796", 42536.5368258796, nullptr},
        {"+4.2536536825879600e4", 42536.5368258796, nullptr},
        {"-1.5", -1.5, nullptr},
        {" 4.25367500000000E+0004", 42536.75, nullptr},
        {"-4.25365368258796E+0004", -42536.5368258796, nullptr},
        {" 1.23456789012345E-0008", 1.23456789012345e-8, nullptr},
        {" 1.23456789012345E-0009", 1.23456789012345e-9, nullptr},
        {" 9.87654321098765E+0036", 9.87654321098765e36, nullptr},
        {" 9.87654321098765E+0037", 9.87654321098765e37, nullptr},
        {" 4.2536750000000E+0004", 42536.75, nullptr},
        {" 4.25367500000000E+004", 42536.75, nullptr},
        {".5", 0.5, nullptr},
        {"5.", 5, nullptr},
        {"1e-3", 0.001, nullptr},
        {"1E+3", 1000, nullptr},
        {"0.1", 0.1, nullptr},
        {"7", 7, nullptr},
        {".", 0, nullptr},
        {"+.", 0, nullptr},
        {"E5", 0, nullptr},
        {"-e1", 0, nullptr},
        {"1.7976931348623157e308", std::numeric_limits<double>::max(), nullptr},
        {"1e-400", 0, nullptr},
        {"0e99999", 0, nullptr},
        {"4.9e-324", std::numeric_limits<double>::denorm_min(), nullptr},
        {"1e400", 0, "Floating point overflow"},
        {"-1e400", 0, "Floating point overflow"},
        {"1.8e308", 0, "Floating point overflow"},
        {"1e5120", 0, "Floating point overflow"},
        {"1e99999999999999999999", 0, "Floating point overflow"},
        {"0.01e307", 1e305, nullptr},
        {"0.01e311", 0, "Floating point overflow"},
        {"1000e-330", 0, nullptr},
        {"+", 0, "106 Invalid numeric input"},
        {"-", 0, "106 Invalid numeric input"},
        {"1e", 0, "106 Invalid numeric input"},
        {"1e+", 0, "106 Invalid numeric input"},
        {"1.5.", 0, "106 Invalid numeric input"},
        {"1,5", 0, "106 Invalid numeric input"},
        {"--1", 0, "106 Invalid numeric input"},
        {"inf", 0, "106 Invalid numeric input"},
        {"nan", 0, "106 Invalid numeric input"},
        {"0x1p3", 0, "106 Invalid numeric input"},
        {"$10", 0, "106 Invalid numeric input"},
        {"1e5x", 0, "106 Invalid numeric input"},
        // At most 64 bytes make the field.
        {"1000000000000000000000000000000000000000000000000000000000000000", 1e63, nullptr},
        {"10000000000000000000000000000000000000000000000000000000000000000", 1e63, nullptr},
        {"0.00000000000000000000000000000000000000000000000000000000000001e5", 1e-62, nullptr},
    };
    for (const auto& row : reals)
        QTest::addRow("real %s", row.Text)
            << "1\r\n" + QByteArray(row.Text) + "\r\n\r\n\r\n0\r\n0\r\n"
            << (row.Failure ? Tickets{} : Tickets{T(1, row.Value, "", "", 0, 0)})
            << QByteArray(row.Failure);

    QTest::newRow("text: lone CR left out")
        << QByteArray("1\r\n0\r\nMo\rscow\r\nabc\r\r\n0\r\n0\r\n")
        << Tickets{T(1, 0, "Moscow", "abc", 0, 0)} << QByteArray();
    QTest::newRow("text: CR at the end of the file")
        << QByteArray("1\r\n0\r\nab\r") << Tickets{T(1, 0, "ab", "", 0, 0)} << QByteArray();
    QTest::newRow("text: blanks and control bytes kept")
        << Bytes("1\r\n0\r\n \t x \x01\x1f\r\n\x00 \r\n0\r\n0\r\n")
        << Tickets{T(1, 0, " \t x \x01\x1f", QByteArray("\x00 ", 2), 0, 0)} << QByteArray();
    QTest::newRow("text: no length limit")
        << "1\r\n0\r\n" + QByteArray(200'000, 'a') + "\r\nb\r\n0\r\n0\r\n"
        << Tickets{T(1, 0, QByteArray(200'000, 'a'), "b", 0, 0)} << QByteArray();

    QTest::newRow("1A where a ticket begins ends the load")
        << example + "\x1a" + "abc\r\n" + example << Tickets{ExampleRead} << QByteArray();
    QTest::newRow("1A at the start") << QByteArray("\x1a") + example << Tickets{} << QByteArray();
    QTest::newRow("1A after blank lines makes a zero ticket")
        << example + "\r\n\x1a" + example << Tickets{ExampleRead, ZeroTicket} << QByteArray();
    QTest::newRow("1A inside a text keeps the fields read so far")
        << QByteArray("5\r\n42536.75\r\nAB\x1a"
                      "CD\r\nx\r\n9\r\n") +
               example
        << Tickets{T(5, 42536.75, "AB", "", 0, 0)} << QByteArray();
    QTest::newRow("1A after a number on its line")
        << QByteArray("5 \x1a\r\n7\r\n") << Tickets{T(5, 0, "", "", 0, 0)} << QByteArray();
    QTest::newRow("1A before a number") << QByteArray("5\r\n \x1a"
                                                      "42536.75\r\n")
                                        << Tickets{T(5, 0, "", "", 0, 0)} << QByteArray();
    QTest::newRow("file ends inside a ticket")
        << example + "5\r\n42536.75\r\nAB" << Tickets{ExampleRead, T(5, 42536.75, "AB", "", 0, 0)}
        << QByteArray();

    QTest::newRow("invalid number in the third ticket")
        << example + example + "abc\r\n" + example << Tickets{ExampleRead, ExampleRead} << invalid;
    QTest::newRow("invalid class index drops that ticket") << example + example.chopped(3) + "z\r\n"
                                                           << Tickets{ExampleRead} << invalid;
    QTest::newRow("overflow in the second ticket") << example + "1\r\n1e999\r\n"
                                                   << Tickets{ExampleRead} << overflow;

    // Files of a few megabytes: a large file is not read in one piece, so fields, line ends and
    // the tickets around them fall across the places where one read ends and the next begins.
    const QByteArray mixed = " \t$1F x\n\n42536.75\nabc\r\n\r\n7\n-3 y\r\n";
    const TicketValues mixedRead = T(31, 42536.75, "abc", "", 7, -3);
    QTest::newRow("large file in the program's form")
        << example.repeated(60'000) << Tickets(60'000, ExampleRead) << QByteArray();
    QTest::newRow("large file of other line forms")
        << mixed.repeated(90'000) << Tickets(90'000, mixedRead) << QByteArray();
    const QByteArray longText(1'500'000, 'L');
    QTest::newRow("text longer than a megabyte")
        << example + "1\r\n2\r\n" + longText + "\r\nto\r\n3\r\n4\r\n" + example
        << Tickets{ExampleRead, T(1, 2, longText, "to", 3, 4), ExampleRead} << QByteArray();
    QTest::newRow("invalid number deep in a large file")
        << example.repeated(40'000) + "abc\r\n" + example << Tickets(40'000, ExampleRead)
        << invalid;
    QTest::newRow("1A deep in a large file")
        << mixed.repeated(40'000) + "\x1a" + example << Tickets(40'000, mixedRead) << QByteArray();
}

void TicketFilePortableTest::reading() {
    QFETCH(QByteArray, bytes);
    QFETCH(Tickets, expected);
    QFETCH(QByteArray, failure);
    QVERIFY(WriteBytes(PathOf("read"), bytes));
    QCOMPARE(Load(PathOf("read")), failure);
    QCOMPARE(Describe(ListValues()), Describe(expected));
    // A failed load leaves Modified as Add left it: set by every ticket added before the failure.
    QCOMPARE(TTicket::Modified, !failure.isEmpty() && !expected.isEmpty());
}

namespace {

const QByteArray OldContent = ExampleRecord.repeated(3000); // about 150 KB

} // namespace

void TicketFilePortableTest::hardLinkedFileWrittenInPlace_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("longer") << QByteArray("new list ").repeated(100'000);
    QTest::newRow("shorter") << QByteArray("short");
    QTest::newRow("empty") << QByteArray();
}

void TicketFilePortableTest::hardLinkedFileWrittenInPlace() {
    QFETCH(QByteArray, bytes);
    QVERIFY(QDir(Folder->path()).mkdir("linked"));
    const QString one = PathOf("linked/one");
    QVERIFY(WriteBytes(one, OldContent));
    QVERIFY(MakeHardLink(one, PathOf("linked/two")));
    QCOMPARE(SaveFailure(one, ContentOf(bytes)), QByteArray());
    // A new file would part the names: both show the new content, and nothing is left over.
    QVERIFY(ReadBytes(one) == bytes);
    QVERIFY(ReadBytes(PathOf("linked/two")) == bytes);
    QCOMPARE(FolderEntries(PathOf("linked")), QByteArray("one two"));
    QCOMPARE(FolderEntries(PathOf("cache/tarvelo")), QByteArray());
}

void TicketFilePortableTest::failedInPlaceSavePutsOldContentBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("failAfter"); // bytes of the new content in the file
    const QByteArray longer = QByteArray("new list ").repeated(150'000);
    QTest::newRow("before the first byte") << longer << qsizetype(0);
    QTest::newRow("within the old length") << longer << OldContent.size() / 2;
    QTest::newRow("past the old end") << longer << longer.size() - 10;
    QTest::newRow("shorter list, near its end") << QByteArray("short list") << qsizetype(8);
}

void TicketFilePortableTest::failedInPlaceSavePutsOldContentBack() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, failAfter);
    QVERIFY(QDir(Folder->path()).mkdir("linked"));
    const QString one = PathOf("linked/one");
    QVERIFY(WriteBytes(one, OldContent));
    QVERIFY(MakeHardLink(one, PathOf("linked/two")));
    QCOMPARE(SaveFailure(one, FailingContent(bytes, failAfter)), QByteArray("5 I/O error 5"));
    // Never cut: the old content is back in its old length, and its copy is gone.
    QVERIFY(ReadBytes(one) == OldContent);
    QVERIFY(ReadBytes(PathOf("linked/two")) == OldContent);
    QCOMPARE(FolderEntries(PathOf("linked")), QByteArray("one two"));
    QCOMPARE(FolderEntries(PathOf("cache/tarvelo")), QByteArray());
    QCOMPARE(FindKeptCopy(one.toStdString()), std::string());
}

void TicketFilePortableTest::keptCopyOfferedUntilSaved_data() {
    QTest::addColumn<bool>("shared");   // the folder is one others may write: the copy is cached
    QTest::addColumn<QString>("after"); // what the file holds when it is opened again
    QTest::addColumn<bool>("offered");
    for (const bool shared : {false, true}) {
        const char* where = shared ? "shared folder" : "own folder";
        QTest::addRow("%s: cut", where) << shared << "cut" << true;
        QTest::addRow("%s: new length, not the new content", where) << shared << "garbled" << true;
        QTest::addRow("%s: old content", where) << shared << "old" << false;
        QTest::addRow("%s: whole new content", where) << shared << "new" << false;
        QTest::addRow("%s: renamed, its path now another file's", where)
            << shared << "other" << false;
    }
}

void TicketFilePortableTest::keptCopyOfferedUntilSaved() {
    QFETCH(bool, shared);
    QFETCH(QString, after);
    QFETCH(bool, offered);
#ifdef Q_OS_WIN
    if (shared)
        QSKIP("who may write a folder is its security settings' matter on Windows");
#else
    if (shared)
        QCOMPARE(::chmod(QFile::encodeName(Folder->path()).constData(), 01777), 0);
#endif
    const QString path = PathOf("tickets");
    const QByteArray newBytes = ExampleRecord.repeated(3);
    QVERIFY(WriteBytes(path, ExampleRecord));
    KeepLikeKilledSave(path, newBytes);
    const QByteArray cut = newBytes.left(ExampleRecord.size() + 7);
    if (after == "cut")
        QVERIFY(WriteBytes(path, cut));
    else if (after == "garbled")
        QVERIFY(WriteBytes(path, QByteArray(newBytes).replace(Moscow, QByteArray(6, 'x'))));
    else if (after == "new")
        QVERIFY(WriteBytes(path, newBytes));
    else if (after == "other") {
        QVERIFY(QFile::rename(path, PathOf("renamed")));
        QVERIFY(WriteBytes(path, cut));
    }
    const std::string opened = (after == "other" ? PathOf("renamed") : path).toStdString();
    const QString copy = Normal(FindKeptCopy(opened));
    QCOMPARE(!copy.isEmpty(), offered);
    QCOMPARE(FindKeptCopy(PathOf("elsewhere").toStdString()), std::string());
    if (offered) {
        // The copy loads as the old list: its record lies behind a 1A byte.
        QVERIFY(KeptContent(copy) == ExampleRecord);
        QCOMPARE(Load(copy), QByteArray());
        QCOMPARE(Describe(ListValues()), Describe({ExampleRead}));
        TTicket::Clear();
        // Found again until a whole list is saved over the file, which removes it.
        QCOMPARE(Normal(FindKeptCopy(opened)), copy);
        AddTickets({T(1, 2, "a", "b", 3, 4)});
        QCOMPARE(Save(path), QByteArray());
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(FindKeptCopy(path.toStdString()), std::string());
    }
    // A copy not offered is gone as well: nothing but the files themselves is left.
    const QByteArray files = after == "other" ? "renamed tickets" : "tickets";
    QCOMPARE(FolderEntries(Folder->path()), "cache " + files);
    QCOMPARE(FolderEntries(PathOf("cache/tarvelo")), QByteArray());
}

// The program's cache folder is there only while it holds something: the save or the Open that
// removes the last file in it removes the folder too; a folder that holds anything else stays.
void TicketFilePortableTest::cacheFolderOnlyWhileItHoldsSomething_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("otherFile"); // a file of someone else's in the folder
    for (const char* how : {"replaced", "in place", "in place, failed and put back",
                            "copy offered, then saved over", "copy no longer needed at Open"})
        for (const bool otherFile : {false, true})
            QTest::addRow("%s%s", how, otherFile ? ", another file there" : "") << how << otherFile;
}

void TicketFilePortableTest::cacheFolderOnlyWhileItHoldsSomething() {
    QFETCH(QString, how);
    QFETCH(bool, otherFile);
    const QString cache = PathOf("cache/tarvelo");
    if (otherFile) {
        QVERIFY(QDir().mkpath(cache));
        QVERIFY(WriteBytes(cache + "/notes.txt", "mine"));
    }
    const QString path = PathOf("tickets");
    const QByteArray newBytes = ExampleRecord.repeated(3);
    QVERIFY(WriteBytes(path, OldContent));
    if (how != "replaced")
        QVERIFY(MakeHardLink(path, PathOf("other")));
    if (how == "in place, failed and put back") {
        QCOMPARE(SaveFailure(path, FailingContent(newBytes, 5)), QByteArray("5 I/O error 5"));
    } else if (how == "copy offered, then saved over") {
        KeepLikeKilledSave(path, newBytes);
        QVERIFY(WriteBytes(path, newBytes.left(7)));
        QVERIFY(!FindKeptCopy(path.toStdString()).empty());
        QCOMPARE(SaveFailure(path, ContentOf(newBytes)), QByteArray());
    } else if (how == "copy no longer needed at Open") {
        KeepLikeKilledSave(path, newBytes);
        QVERIFY(QFileInfo(cache).isDir());
        QCOMPARE(FindKeptCopy(path.toStdString()), std::string());
    } else {
        QCOMPARE(SaveFailure(path, ContentOf(newBytes)), QByteArray());
        QVERIFY(ReadBytes(path) == newBytes);
    }
    if (otherFile)
        QCOMPARE(FolderEntries(cache), QByteArray("notes.txt"));
    else
        QVERIFY2(!QFileInfo::exists(cache), FolderEntries(cache).constData());
}

void TicketFilePortableTest::staleHiddenFilesRemoved() {
#ifndef _WIN32
    QSKIP("here a save finds what killed saves left through their notes, not in the folder "
          "(ticket_file_test: notedStaleFilesRemoved)");
#endif
    QVERIFY(WriteBytes(PathOf("tickets"), ExampleRecord));
    // A kept copy that a killed save left before its index named it is stale too.
    for (const char* name :
         {".tickets.abcdefgh", ".tickets.0123wxyz", ".tickets.held0000", ".tickets.short",
          ".tickets.abcdefgh.x", ".other.abcdefgh", ".tickets.killed00.kept"})
        QVERIFY(WriteBytes(PathOf(name), "part of a list"));
    AddTickets({T(1, 2, "a", "b", 3, 4)});
    {
        // A save still writing its hidden file holds it locked.
        OpenFile held(PathOf(".tickets.held0000").toStdString(), O_RDONLY);
        QVERIFY(held.TryLock(false));
        QCOMPARE(Save(PathOf("tickets")), QByteArray());
    }
    QCOMPARE(FolderEntries(Folder->path()),
             QByteArray(".other.abcdefgh .tickets.abcdefgh.x .tickets.held0000 .tickets.short "
                        "tickets"));
}

namespace {

// What the killed saves write: about 12 MB over a file of 2 MB.
constexpr int KilledSaveTickets = 300'000;
constexpr std::string_view SaveForKill = "--save-to-be-killed";

// Saves the list of KilledSaveTickets into `path` in a child process (this test program) that is
// killed `delayMilliseconds` after the save began; true once the child is gone.
bool SaveKilledAfter(const QString& path, int delayMilliseconds) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(SaveForKill), QDir::toNativeSeparators(path)});
    if (!child.waitForReadyRead(60'000))
        return false;
    QThread::msleep(static_cast<unsigned long>(delayMilliseconds));
    child.kill();
    return child.waitForFinished(60'000);
}

} // namespace

void TicketFilePortableTest::killedSaveLeavesWholeFileOrCopy_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("delayMilliseconds"); // from the start of the save to the kill
    for (const bool inPlace : {false, true})
        for (const int delay : {0, 5, 20, 60, 150})
            QTest::addRow("%s, killed after %d ms", inPlace ? "in place" : "replaced", delay)
                << inPlace << delay;
}

void TicketFilePortableTest::killedSaveLeavesWholeFileOrCopy() {
    QFETCH(bool, inPlace);
    QFETCH(int, delayMilliseconds);
    QVERIFY(QDir(Folder->path()).mkdir("folder"));
    const QString path = PathOf("folder/killed");
    AddTickets(ManyTickets(KilledSaveTickets));
    QCOMPARE(Save(PathOf("new")), QByteArray());
    const QByteArray newBytes = ReadBytes(PathOf("new"));
    const QByteArray oldBytes = ExampleRecord.repeated(40'000);
    QVERIFY(WriteBytes(path, oldBytes));
    if (inPlace)
        QVERIFY(MakeHardLink(path, PathOf("folder/other")));
    QVERIFY(SaveKilledAfter(path, delayMilliseconds));

    // The file is whole, or the old content waits for the next Open to offer.
    const QByteArray bytes = ReadBytes(path);
    const std::string copy = FindKeptCopy(path.toStdString());
    const bool whole = bytes == oldBytes || bytes == newBytes;
    QVERIFY2(whole || (!copy.empty() && KeptContent(QString::fromStdString(copy)) == oldBytes),
             qPrintable(QString("%1 bytes; old %2, new %3")
                            .arg(bytes.size())
                            .arg(oldBytes.size())
                            .arg(newBytes.size())));
    if (!inPlace)
        QCOMPARE(copy, std::string());
    // The next save of the file removes whatever the killed one left.
    QCOMPARE(Save(path), QByteArray());
    QVERIFY(ReadBytes(path) == newBytes);
    QCOMPARE(FolderEntries(PathOf("folder")), QByteArray(inPlace ? "killed other" : "killed"));
    QCOMPARE(FindKeptCopy(path.toStdString()), std::string());
}

// The test program, or with SaveForKill and a path the child that SaveKilledAfter kills.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && argv[1] == SaveForKill) {
        AddTickets(ManyTickets(KilledSaveTickets));
        std::fputs("saving\n", stdout);
        std::fflush(stdout);
        return Save(QCoreApplication::arguments().at(2)).isEmpty() ? 0 : 1;
    }
    TicketFilePortableTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "ticket_file_portable_test.moc"
