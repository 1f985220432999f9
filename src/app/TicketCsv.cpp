#include "app/TicketCsv.h"

#include "app/CommandLine.h"

#include "datetime/DateTime.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/FileName.h"
#include "store/TicketUnit.h"
#include "ui/TicketColumns.h"
#include "ui/TicketNames.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <map>
#include <utility>

namespace TicketCsv {

namespace {

constexpr char Separator = ';';
constexpr char Quote = '"';
const QByteArray ByteOrderMark("\xEF\xBB\xBF");
const QByteArray LineEnd("\r\n");
constexpr int FieldCount = 6;
constexpr int LowestNumber = 1;
constexpr int HighestNumber = 1'000'000;

enum Field { NumberField, DepartureField, FromField, ToField, CompanyField, ClassField };

// --- writing -----------------------------------------------------------------------------------

bool NeedsQuotes(const QString& field) {
    if (field.isEmpty())
        return false;
    for (const QChar c : field) {
        if (c == QLatin1Char(Separator) || c == QLatin1Char(Quote) || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    }
    // A spreadsheet may trim blanks it is not told to keep; the points are stored untrimmed.
    return CodePage::Trimmed(field).size() != field.size();
}

void AppendField(QByteArray& out, const QString& field) {
    if (!NeedsQuotes(field)) {
        out += field.toUtf8();
        return;
    }
    QString quoted = field;
    quoted.replace(QLatin1Char(Quote), QStringLiteral("\"\""));
    out += Quote;
    out += quoted.toUtf8();
    out += Quote;
}

void AppendLine(QByteArray& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += Separator;
        AppendField(out, fields[i]);
    }
    out += LineEnd;
}

QStringList Captions() {
    QStringList captions;
    for (const TicketColumn& column : TicketColumns)
        captions.append(column.Header.toString());
    return captions;
}

// Empty for a value that is no time of the years 1 to 9999.
QString DepartureText(double value) {
    DateTimeParts parts;
    if (!DecodeDateTime(value, parts))
        return {};
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.Year, parts.Month,
                             parts.Day, parts.Hour, parts.Minute, parts.Second, parts.Millisecond);
}

// --- reading -----------------------------------------------------------------------------------

// One line of a table, split into its fields, still as bytes.
struct Record {
    int Line = 0;
    std::vector<QByteArray> Fields;
};

// Splits a table into lines and fields. A quoted field may hold separators, doubled quotes and
// line breaks; a quote inside an unquoted field is taken as it is. A quote that is never closed
// takes the rest of the table: it is refused, and reading ends there.
class CsvReader {
public:
    explicit CsvReader(const QByteArray& csv)
        : text(csv) {
        if (text.startsWith(ByteOrderMark))
            at = ByteOrderMark.size();
    }

    bool AtEnd() const { return at >= text.size(); }
    int LineNumber() const { return line; }

    // False for an unclosed quote.
    bool Next(Record& record) {
        record.Line = line;
        record.Fields.clear();
        for (;;) {
            QByteArray field;
            if (!ReadField(field))
                return false;
            record.Fields.push_back(std::move(field));
            if (AtEnd())
                return true;
            const char c = text[at++];
            if (c == Separator)
                continue;
            EndLine(c);
            return true;
        }
    }

private:
    bool IsLineEnd(char c) const { return c == '\r' || c == '\n'; }

    // After a CR or LF: CR LF counts as one line end.
    void EndLine(char c) {
        if (c == '\r' && !AtEnd() && text[at] == '\n')
            ++at;
        ++line;
    }

    bool ReadField(QByteArray& field) {
        if (AtEnd() || text[at] != Quote) {
            while (!AtEnd() && text[at] != Separator && !IsLineEnd(text[at]))
                field += text[at++];
            return true;
        }
        ++at;
        for (;;) {
            if (AtEnd())
                return false;
            const char c = text[at++];
            if (c == Quote) {
                if (AtEnd() || text[at] != Quote)
                    break;
                ++at;
            } else if (c == '\r' || (c == '\n' && (at < 2 || text[at - 2] != '\r'))) {
                ++line;
            }
            field += c;
        }
        // Whatever follows the closing quote up to the separator belongs to the field.
        while (!AtEnd() && text[at] != Separator && !IsLineEnd(text[at]))
            field += text[at++];
        return true;
    }

    const QByteArray& text;
    qsizetype at = 0;
    int line = 1;
};

// The reason a line is refused; empty when its fields make a ticket.
class TicketFields {
public:
    QString Read(const Record& record) {
        if (record.Fields.size() != FieldCount)
            return QStringLiteral("полей %1, а нужно %2").arg(record.Fields.size()).arg(FieldCount);
        for (int i = 0; i < FieldCount; ++i) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            texts[i] = decoder.decode(record.Fields[static_cast<std::size_t>(i)]);
            if (decoder.hasError())
                return QStringLiteral("текст не в кодировке UTF-8");
        }
        if (!ReadNumber())
            return QStringLiteral("номер рейса «%1» не целое число от %2 до %3")
                .arg(texts[NumberField])
                .arg(LowestNumber)
                .arg(HighestNumber);
        if (!ReadDeparture())
            return QStringLiteral("время отправления «%1» не в виде ГГГГ-ММ-ДД ЧЧ:ММ:СС.ммм")
                .arg(texts[DepartureField]);
        if (QString reason = PointRefusal(texts[FromField], QStringLiteral("пункт отправления"));
            !reason.isEmpty())
            return reason;
        if (QString reason = PointRefusal(texts[ToField], QStringLiteral("пункт назначения"));
            !reason.isEmpty())
            return reason;
        company = IndexOf(TicketNames::Companies(), texts[CompanyField]);
        if (company < 0)
            return QStringLiteral("авиакомпании «%1» нет в списке").arg(texts[CompanyField]);
        cabinClass = IndexOf(TicketNames::Classes(), texts[ClassField]);
        if (cabinClass < 0)
            return QStringLiteral("класса салона «%1» нет в списке").arg(texts[ClassField]);
        return {};
    }

    TTicket* MakeTicket() const {
        return new TTicket(departure, CodePage::ToBytes(texts[FromField]),
                           CodePage::ToBytes(texts[ToField]), number, company, cabinClass);
    }

    std::pair<std::int32_t, double> Key() const { return {number, departure}; }

private:
    bool ReadNumber() {
        bool ok = false;
        const int value = texts[NumberField].toInt(&ok, 10);
        if (!ok || value < LowestNumber || value > HighestNumber)
            return false;
        number = value;
        return true;
    }

    bool ReadDeparture() {
        static const QRegularExpression form(QStringLiteral(
            R"(^(\d{4})-(\d{2})-(\d{2})(?: (\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{3}))?)?)?$)"));
        const QRegularExpressionMatch match = form.match(texts[DepartureField]);
        if (!match.hasMatch())
            return false;
        const auto part = [&](int n) { return match.captured(n).toInt(); };
        DateTimeParts parts{part(1), part(2), part(3), part(4), part(5), part(6), part(7)};
        if (parts.Year < 1 || !QDate(parts.Year, parts.Month, parts.Day).isValid() ||
            parts.Hour > 23 || parts.Minute > 59 || parts.Second > 59)
            return false;
        departure = EncodeDateTime(parts);
        return true;
    }

    static QString PointRefusal(const QString& text, const QString& what) {
        if (CodePage::Trimmed(text).isEmpty())
            return what + QStringLiteral(" пуст");
        if (!CodePage::IsOneLineText(text))
            return what + QStringLiteral(" «%1» содержит знак, которого нельзя сохранить в файле "
                                         "билетов")
                              .arg(text);
        return {};
    }

    static int IndexOf(const QStringList& names, const QString& name) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    QString texts[FieldCount];
    std::int32_t number = 0;
    double departure = 0.0;
    int company = -1;
    int cabinClass = -1;
};

bool IsBlankLine(const Record& record) {
    return record.Fields.size() == 1 && record.Fields.front().isEmpty();
}

QString HeaderRefusal(const Record& header) {
    QStringList fields;
    for (const QByteArray& field : header.Fields)
        fields.append(QString::fromUtf8(field));
    if (fields == Captions())
        return {};
    return QStringLiteral("первая строка не заголовок «%1»").arg(Captions().join(Separator));
}

// --- the command line --------------------------------------------------------------------------

void Report(const QString& message) {
    PrintOnTerminal(message, true);
}

void ReportAt(const QString& path, int line, const QString& reason) {
    Report(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(reason));
}

void ReportFailure(const QString& path, const QString& message) {
    Report(QStringLiteral("%1: %2").arg(path, Application::WithFullStop(message)));
}

TTextFile TicketFileAt(const QString& path) {
    TTextFile file;
    file.Assign(StoreFileName(path));
    return file;
}

bool ReadWhole(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportFailure(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ReportFailure(path, file.errorString());
        return false;
    }
    return true;
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ReportFailure(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

Table ListToCsv() {
    Table table;
    table.Csv = ByteOrderMark;
    AppendLine(table.Csv, Captions());
    const QStringList& companies = TicketNames::Companies();
    const QStringList& classes = TicketNames::Classes();
    int position = 1;
    for (const TTicket* ticket = TTicket::First; ticket; ticket = ticket->Next, ++position) {
        const QString departure = DepartureText(ticket->DepartureTime);
        if (departure.isEmpty()) {
            table.Refusals.push_back(
                {position, QStringLiteral("время отправления вне 1–9999 годов")});
            continue;
        }
        AppendLine(table.Csv,
                   {QString::number(ticket->Number), departure,
                    CodePage::ToQString(ticket->FromPoint), CodePage::ToQString(ticket->ToPoint),
                    TicketNames::NameAt(companies, ticket->CompanyIndex),
                    TicketNames::NameAt(classes, ticket->ClassIndex)});
    }
    return table;
}

std::vector<Refusal> AppendCsvToList(const QByteArray& csv) {
    std::vector<Refusal> refusals;
    CsvReader reader(csv);
    Record record;
    if (!reader.Next(record)) {
        return {{record.Line, QStringLiteral("кавычка не закрыта до конца файла")}};
    }
    if (QString reason = HeaderRefusal(record); !reason.isEmpty())
        refusals.push_back({record.Line, reason});

    // Tickets are kept apart until every line has passed, so a refusal leaves the list alone.
    std::vector<TTicket*> tickets;
    std::map<std::pair<std::int32_t, double>, int> lineOfTicket;
    TicketFields fields;
    while (!reader.AtEnd()) {
        if (!reader.Next(record)) {
            refusals.push_back({record.Line, QStringLiteral("кавычка не закрыта до конца файла")});
            break;
        }
        if (IsBlankLine(record))
            continue;
        if (QString reason = fields.Read(record); !reason.isEmpty()) {
            refusals.push_back({record.Line, reason});
            continue;
        }
        const auto [earlier, added] = lineOfTicket.emplace(fields.Key(), record.Line);
        if (!added) {
            refusals.push_back(
                {record.Line,
                 QStringLiteral("такой билет уже есть в строке %1").arg(earlier->second)});
            continue;
        }
        if (refusals.empty())
            tickets.push_back(fields.MakeTicket());
    }
    if (!refusals.empty()) {
        for (TTicket* ticket : tickets)
            delete ticket;
        return refusals;
    }
    // Appending may not fail, so the list takes all of them or, above, none.
    for (TTicket* ticket : tickets)
        TTicket::Add(ticket);
    return refusals;
}

int ExportCsv(const QString& ticketsPath, const QString& csvPath) {
    TTicket::Clear();
    try {
        TTextFile file = TicketFileAt(ticketsPath);
        TTicket::LoadFromFile(file);
    } catch (const std::exception& error) {
        TTicket::Clear();
        ReportFailure(ticketsPath, Application::MessageOf(error));
        return 1;
    }
    const Table table = ListToCsv();
    TTicket::Clear();
    for (const Refusal& refusal : table.Refusals)
        Report(QStringLiteral("%1: билет %2: %3")
                   .arg(ticketsPath)
                   .arg(refusal.Line)
                   .arg(refusal.Reason));
    if (!table.Refusals.empty())
        return 1;
    return WriteWhole(csvPath, table.Csv) ? 0 : 1;
}

int ImportCsv(const QString& csvPath, const QString& ticketsPath) {
    TTicket::Clear();
    QByteArray csv;
    if (!ReadWhole(csvPath, csv))
        return 1;
    const std::vector<Refusal> refusals = AppendCsvToList(csv);
    for (const Refusal& refusal : refusals)
        ReportAt(csvPath, refusal.Line, refusal.Reason);
    if (!refusals.empty()) {
        Report(QStringLiteral("%1: не записан, неверных строк: %2")
                   .arg(ticketsPath)
                   .arg(refusals.size()));
        return 1;
    }
    int status = 0;
    try {
        TTextFile file = TicketFileAt(ticketsPath);
        TTicket::SaveToFile(file);
    } catch (const std::exception& error) {
        ReportFailure(ticketsPath, Application::MessageOf(error));
        status = 1;
    }
    TTicket::Clear();
    return status;
}

} // namespace TicketCsv
