#pragma once

// Tickets as values, and the ticket file's operations as the tests call them.

#include "TicketListSupport.h"
#include "format/DepartureText.h"
#include "store/TicketUnit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <charconv>
#include <functional>
#include <random>
#include <string>

struct TicketValues {
    qint32 Number = 0;
    double Departure = 0;
    QByteArray From;
    QByteArray To;
    qint32 Company = 0;
    qint32 Class = 0;
};

using Tickets = QList<TicketValues>;

inline TicketValues T(qint32 number, double departure, const QByteArray& from, const QByteArray& to,
                      qint32 company, qint32 cls) {
    return {number, departure, from, to, company, cls};
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N> inline QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

inline const QByteArray Moscow = "\xcc\xee\xf1\xea\xe2\xe0";
inline const QByteArray Dubai = "\xc4\xf3\xe1\xe0\xe9";
inline const QByteArray ExampleRecord =
    "123\r\n 4.25365368258796E+0004\r\n" + Moscow + "\r\n" + Dubai + "\r\n0\r\n2\r\n";
inline const TicketValues ExampleRead = T(123, 42536.5368258796, Moscow, Dubai, 0, 2);
inline const TicketValues ZeroTicket = T(0, 0, "", "", 0, 0);

// One line per ticket, departure to 17 digits, so a failed comparison shows what differs.
inline QByteArray Describe(const Tickets& tickets) {
    QByteArray text;
    for (const TicketValues& t : tickets)
        text += QByteArray::number(t.Number) + " | " + QByteArray::number(t.Departure, 'g', 17) +
                " | " + t.From.toPercentEncoding() + " | " + t.To.toPercentEncoding() + " | " +
                QByteArray::number(t.Company) + " | " + QByteArray::number(t.Class) + "\n";
    return text;
}

inline Tickets ListValues() {
    Tickets values;
    for (const TTicket* t : ListWalk())
        values.append(T(t->Number, t->DepartureTime, QByteArray::fromStdString(t->FromPoint),
                        QByteArray::fromStdString(t->ToPoint), t->CompanyIndex, t->ClassIndex));
    return values;
}

inline void AddTickets(const Tickets& tickets) {
    for (const TicketValues& t : tickets)
        TTicket::Add(new TTicket(t.Departure, t.From.toStdString(), t.To.toStdString(), t.Number,
                                 t.Company, t.Class));
}

// What the operation raised: "<code> <message>" for input and output, the message otherwise,
// empty when it succeeded.
inline QByteArray Failure(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EInOutError& e) {
        return QByteArray::number(e.ErrorCode) + ' ' + e.what();
    } catch (const EOverflow& e) {
        return e.what();
    } catch (const EOutOfMemory& e) {
        return e.what();
    }
    return {};
}

inline QByteArray Load(const QString& path) {
    TTextFile file;
    file.Assign(path.toStdString());
    return Failure([&] { TTicket::LoadFromFile(file); });
}

inline QByteArray Save(const QString& path) {
    TTextFile file;
    file.Assign(path.toStdString());
    return Failure([&] { TTicket::SaveToFile(file); });
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The old content that a kept copy holds: what comes before the record that follows it (a 1A
// byte and the lines that say whom the copy protects).
inline QByteArray KeptContent(const QString& copy) {
    const QByteArray bytes = ReadBytes(copy);
    const qsizetype record = bytes.lastIndexOf("\x1A\r\ntarvelo kept copy\r\n");
    return record < 0 ? QByteArray("(no record)") : bytes.left(record);
}

// Every name in a folder, hidden ones included.
inline QByteArray FolderEntries(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name)
        .join(' ')
        .toUtf8();
}

// The value a departure time has after a save and a load: its 15-digit text read back.
inline double ThroughText(double value) {
    const std::string text = DepartureTimeText(value);
    const char* begin = text.data() + (text[0] == ' ' ? 1 : 0);
    double read = 0;
    std::from_chars(begin, text.data() + text.size(), read);
    return read;
}

inline Tickets ManyTickets(int count) {
    Tickets many;
    std::mt19937 random(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i)
        many.append(T(qint32(random()), 42000 + random() % 100'000 / 86'400.0,
                      QByteArray(int(random() % 16), char(0xc0 + random() % 64)),
                      QByteArray(int(random() % 16), char(0x20 + random() % 90)),
                      qint32(random() % 20), qint32(random() % 5)));
    return many;
}
