// The table form of a ticket list: writing it, reading it, and what a ticket of it may be.

#include "app/TicketCsv.h"

#include "datetime/DateTime.h"
#include "platform/CodePage.h"
#include "platform/CodePageTable.h"
#include "store/TicketUnit.h"
#include "ui/TicketColumns.h"
#include "ui/TicketNames.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace TicketCsv {

namespace {

constexpr char Separator = ';';
constexpr char Quote = '"';
constexpr QChar FormulaMark = QLatin1Char('\'');
const QByteArray ByteOrderMark("\xEF\xBB\xBF");
const QByteArray LineEnd("\r\n");
constexpr int FieldCount = 6;
constexpr int LowestNumber = 1;
constexpr int HighestNumber = 1'000'000;
constexpr int ProgressStep = 4096; // tickets or lines between two calls of a Progress

enum Field { NumberField, DepartureField, FromField, ToField, CompanyField, ClassField };

// The table's captions of the six fields the CSV form carries; a column the table gains later
// needs its own field here before it may change the caption line.
QStringList Captions() {
    QStringList captions;
    for (const TicketColumn& column : TicketColumns.first(FieldCount))
        captions.append(column.Header.toString());
    return captions;
}

// --- formula marks -----------------------------------------------------------------------------

// The first characters by which a spreadsheet takes a cell for a formula, a tab and a CR
// included: some spreadsheets skip them and look at what follows.
bool StartsLikeAFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

bool NeedsMark(const QString& text) {
    return StartsLikeAFormula(text) || text.startsWith(FormulaMark);
}

QString Marked(const QString& text) {
    return NeedsMark(text) ? FormulaMark + text : text;
}

// Only a mark that writing would have put there is taken off: "'x" stays as it is.
QString Unmarked(const QString& cell) {
    if (cell.startsWith(FormulaMark) && NeedsMark(cell.mid(1)))
        return cell.mid(1);
    return cell;
}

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

void AppendField(QByteArray& out, const QString& text) {
    const QString field = Marked(text);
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

// The departure that the table gives back for `value`: its time to the millisecond. Only for a
// value that DecodeDateTime takes.
double DepartureAsWritten(double value) {
    DateTimeParts parts;
    DecodeDateTime(value, parts);
    return EncodeDateTime(parts);
}

// The cell of each name of `names`, as AppendField writes it.
std::vector<std::string> NameCells(const QStringList& names) {
    std::vector<std::string> cells;
    for (const QString& name : names) {
        QByteArray cell;
        AppendField(cell, name);
        cells.emplace_back(cell.constData(), static_cast<std::size_t>(cell.size()));
    }
    return cells;
}

// A stored point that needs neither a mark nor quotes, as nearly every point is: its UTF-8 is
// its cell.
bool IsPlainCell(const std::string& bytes) {
    if (bytes.empty())
        return true;
    const auto first = static_cast<unsigned char>(bytes.front());
    const auto last = static_cast<unsigned char>(bytes.back());
    if (first <= ' ' || last <= ' ' || first == '=' || first == '+' || first == '-' ||
        first == '@' || first == static_cast<unsigned char>(FormulaMark.unicode()))
        return false;
    return bytes.find_first_of(";\"\r\n") == std::string::npos;
}

void AppendDigits(std::string& out, int value, int width) {
    char digits[4];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<std::size_t>(width));
}

// The departure as "yyyy-MM-dd hh:mm:ss.zzz", for a value that DecodeDateTime takes.
void AppendDeparture(std::string& out, const DateTimeParts& parts) {
    const struct {
        int Value;
        int Width;
        char Before;
    } pieces[] = {{parts.Year, 4, 0},         {parts.Month, 2, '-'},  {parts.Day, 2, '-'},
                  {parts.Hour, 2, ' '},       {parts.Minute, 2, ':'}, {parts.Second, 2, ':'},
                  {parts.Millisecond, 3, '.'}};
    for (const auto& piece : pieces) {
        if (piece.Before)
            out += piece.Before;
        AppendDigits(out, piece.Value, piece.Width);
    }
}

// Writes the lines of tickets straight from their bytes; only a point that needs a mark or
// quotes goes through AppendField.
class LineFormatter {
public:
    LineFormatter()
        : companies(NameCells(TicketNames::Companies()))
        , classes(NameCells(TicketNames::Classes())) {}

    void Append(std::string& out, const TTicket& ticket) const {
        if (ticket.Number < 0)
            out += FormulaMark.toLatin1(); // as AppendField marks "-5"; the import refuses it
        char number[16];
        const std::to_chars_result written =
            std::to_chars(number, number + sizeof number, ticket.Number);
        out.append(number, written.ptr);
        out += Separator;
        // A departure outside the years 1 to 9999 is left blank, as a name of no index: the
        // import refuses that line.
        if (DateTimeParts parts; DecodeDateTime(ticket.DepartureTime, parts))
            AppendDeparture(out, parts);
        out += Separator;
        AppendPoint(out, ticket.FromPoint);
        out += Separator;
        AppendPoint(out, ticket.ToPoint);
        out += Separator;
        out += NameCell(companies, ticket.CompanyIndex);
        out += Separator;
        out += NameCell(classes, ticket.ClassIndex);
        out += LineEnd.constData();
    }

private:
    static std::string_view NameCell(const std::vector<std::string>& cells, std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < cells.size()
                   ? std::string_view(cells[static_cast<std::size_t>(index)])
                   : std::string_view();
    }

    static void AppendPoint(std::string& out, const std::string& bytes) {
        if (IsPlainCell(bytes)) {
            CodePageTable::Instance().AppendUtf8(bytes, out);
            return;
        }
        QByteArray cell;
        AppendField(cell, CodePage::ToQString(bytes));
        out.append(cell.constData(), static_cast<std::size_t>(cell.size()));
    }

    std::vector<std::string> companies;
    std::vector<std::string> classes;
};

// --- what a ticket may be ----------------------------------------------------------------------

// Why a point cannot be a ticket's, or empty. The same rule for both directions.
QString PointRefusal(const QString& text, const QString& what) {
    if (CodePage::Trimmed(text).isEmpty())
        return what + QStringLiteral(" пуст");
    if (!CodePage::IsOneLineText(text))
        return what + QStringLiteral(" «%1» содержит знак, которого нельзя сохранить в файле "
                                     "билетов")
                          .arg(text);
    return {};
}

// Every byte of the code page reads as a character that writes back as that byte (CodePageTable),
// so only the bytes themselves can make a stored point one that the import refuses; they are
// looked at as they are, and turned into text only for the reason.
QString StoredPointRefusal(const std::string& bytes, const QString& what) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto breaksTheLine = [](char c) { return c == '\r' || c == '\n' || c == '\x1a'; };
    if (std::all_of(bytes.begin(), bytes.end(), blank) ||
        std::any_of(bytes.begin(), bytes.end(), breaksTheLine))
        return PointRefusal(CodePage::ToQString(bytes), what);
    return {};
}

bool IsIndexOf(const QStringList& names, std::int32_t index) {
    return index >= 0 && index < names.size();
}

// The first reason, in the editor's order, why a ticket of the list cannot go into a table;
// empty when it can. Two tickets alike are found apart from this (DuplicateRefusals).
QString TicketRefusal(const TTicket& ticket) {
    if (ticket.Number < LowestNumber || ticket.Number > HighestNumber)
        return QStringLiteral("номер рейса %1 не от %2 до %3")
            .arg(ticket.Number)
            .arg(LowestNumber)
            .arg(HighestNumber);
    if (DateTimeParts parts; !DecodeDateTime(ticket.DepartureTime, parts))
        return QStringLiteral("время отправления вне 1–9999 годов");
    if (QString reason = StoredPointRefusal(ticket.FromPoint, QStringLiteral("пункт отправления"));
        !reason.isEmpty())
        return reason;
    if (QString reason = StoredPointRefusal(ticket.ToPoint, QStringLiteral("пункт назначения"));
        !reason.isEmpty())
        return reason;
    if (!IsIndexOf(TicketNames::Companies(), ticket.CompanyIndex))
        return QStringLiteral("авиакомпании с номером %1 нет в списке").arg(ticket.CompanyIndex);
    if (!IsIndexOf(TicketNames::Classes(), ticket.ClassIndex))
        return QStringLiteral("класса салона с номером %1 нет в списке").arg(ticket.ClassIndex);
    return {};
}

// A ticket's number and departure as the table gives them back, and its list position or table
// line; 16 bytes, so that ten million of them are sorted in little memory.
struct TicketKey {
    double Departure;
    std::int32_t Number;
    std::int32_t Position;

    bool SameTicket(const TicketKey& other) const {
        return Number == other.Number && Departure == other.Departure;
    }
};

// Every ticket that comes after another with its number and departure (to the millisecond), and
// why: `reason` of the first one's position.
template <class Reason>
std::vector<Refusal> DuplicateRefusals(std::vector<TicketKey>& keys, Reason reason) {
    std::sort(keys.begin(), keys.end(), [](const TicketKey& a, const TicketKey& b) {
        return std::tie(a.Number, a.Departure, a.Position) <
               std::tie(b.Number, b.Departure, b.Position);
    });
    std::vector<Refusal> refusals;
    for (std::size_t first = 0, i = 1; i < keys.size(); ++i) {
        if (!keys[i].SameTicket(keys[first])) {
            first = i;
            continue;
        }
        refusals.push_back({keys[i].Position, reason(keys[first].Position)});
    }
    return refusals;
}

// Both kinds of refusal in the order of their lines (or positions); one line's stay in order.
void MergeByLine(std::vector<Refusal>& refusals, const std::vector<Refusal>& more) {
    if (more.empty())
        return;
    refusals.insert(refusals.end(), more.begin(), more.end());
    std::stable_sort(refusals.begin(), refusals.end(),
                     [](const Refusal& a, const Refusal& b) { return a.Line < b.Line; });
}

// Gathers the table's bytes and hands them on in large pieces.
class PieceWriter {
public:
    explicit PieceWriter(const CsvSink& to)
        : sink(to) {
        piece.reserve(PieceSize + PieceSize / 4);
    }
    void Line(const QStringList& cells) {
        QByteArray line;
        AppendLine(line, cells);
        piece.append(line.constData(), static_cast<std::size_t>(line.size()));
    }
    void Ticket(const TTicket& ticket) {
        formatter.Append(piece, ticket);
        if (piece.size() >= PieceSize)
            Flush();
    }
    void Flush() {
        if (!piece.empty())
            sink(piece.data(), piece.size());
        piece.clear();
    }
    std::string& Piece() { return piece; }

private:
    static constexpr std::size_t PieceSize = std::size_t{1} << 20;
    const CsvSink& sink;
    LineFormatter formatter;
    std::string piece;
};

// --- reading -----------------------------------------------------------------------------------

// One line of a table, split into its fields, still as bytes. Fields past the seventh are only
// counted: a line of nothing but separators needs no memory.
struct Record {
    int Line = 0;
    std::string Fields[FieldCount + 1]; // the first FieldTotal of them, at most seven
    int FieldTotal = 0;
};

// Splits a table into lines and fields as its source gives it, piece by piece. A quoted field
// may hold separators, doubled quotes and line breaks; a quote inside an unquoted field is taken
// as it is. A quote that is never closed takes the rest of the table: it is refused, and reading
// ends there.
class CsvReader {
public:
    explicit CsvReader(const CsvSource& from)
        : source(from)
        , buffer(std::make_unique<char[]>(Capacity)) {
        while (filled < static_cast<std::size_t>(ByteOrderMark.size()) && !ended)
            Fill();
        if (QByteArrayView(buffer.get(), static_cast<qsizetype>(filled)).startsWith(ByteOrderMark))
            at = ByteOrderMark.size();
    }

    bool AtEnd() { return Peek() < 0; }

    // False for an unclosed quote.
    bool Next(Record& record) {
        record.Line = line;
        record.FieldTotal = 0;
        for (;;) {
            std::string& field = record.FieldTotal <= FieldCount ? record.Fields[record.FieldTotal]
                                                                 : record.Fields[FieldCount];
            field.clear();
            if (!ReadField(field))
                return false;
            ++record.FieldTotal;
            const int c = Peek();
            if (c < 0)
                return true;
            ++at;
            if (c == Separator)
                continue;
            EndLine(c);
            return true;
        }
    }

private:
    static bool IsFieldEnd(char c) { return c == Separator || c == '\r' || c == '\n'; }

    // The next byte, or -1 at the end of the table.
    int Peek() {
        if (at == filled && !ended) {
            at = filled = 0;
            Fill();
        }
        return at < filled ? static_cast<unsigned char>(buffer[at]) : -1;
    }

    void Fill() {
        const std::size_t got = source(buffer.get() + filled, Capacity - filled);
        if (got == 0)
            ended = true;
        filled += got;
    }

    // After a CR or LF: CR LF counts as one line end.
    void EndLine(int c) {
        if (c == '\r' && Peek() == '\n')
            ++at;
        ++line;
    }

    // The bytes up to the next separator or line end, a buffer's stretch at a time.
    void TakeUnquoted(std::string& field) {
        while (Peek() >= 0) {
            const char* start = buffer.get() + at;
            const char* end =
                std::find_if(start, static_cast<const char*>(buffer.get() + filled), IsFieldEnd);
            field.append(start, static_cast<std::size_t>(end - start));
            at += static_cast<std::size_t>(end - start);
            if (at < filled)
                return;
        }
    }

    bool ReadField(std::string& field) {
        if (Peek() != Quote) {
            TakeUnquoted(field);
            return true;
        }
        ++at;
        for (;;) {
            const int c = Peek();
            if (c < 0)
                return false;
            ++at;
            if (c == Quote) {
                if (Peek() != Quote)
                    break;
                ++at;
            } else if (c == '\r') {
                ++line;
                if (Peek() == '\n') {
                    field += '\r';
                    ++at;
                    field += '\n';
                    continue;
                }
            } else if (c == '\n') {
                ++line;
            }
            field += static_cast<char>(c);
        }
        // Whatever follows the closing quote up to the separator belongs to the field.
        TakeUnquoted(field);
        return true;
    }

    static constexpr std::size_t Capacity = std::size_t{1} << 16;
    const CsvSource& source;
    std::unique_ptr<char[]> buffer;
    std::size_t at = 0;
    std::size_t filled = 0;
    bool ended = false;
    int line = 1;
};

// The reason a line is refused; empty when its fields make a ticket.
class TicketFields {
public:
    TicketFields()
        : companies(NameBytes(TicketNames::Companies()))
        , classes(NameBytes(TicketNames::Classes())) {}

    QString Read(const Record& record) {
        if (record.FieldTotal != FieldCount)
            return QStringLiteral("полей %1, а нужно %2").arg(record.FieldTotal).arg(FieldCount);
        if (ReadPlain(record))
            return {};
        for (int i = 0; i < FieldCount; ++i) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            texts[i] = Unmarked(decoder.decode(QByteArrayView(record.Fields[i])));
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
        from = CodePage::ToBytes(texts[FromField]);
        to = CodePage::ToBytes(texts[ToField]);
        return {};
    }

    std::unique_ptr<TTicket> MakeTicket() const {
        return std::make_unique<TTicket>(departure, from, to, number, company, cabinClass);
    }

    TicketKey Key(int line) const { return {departure, number, line}; }

private:
    static std::vector<std::string> NameBytes(const QStringList& names) {
        std::vector<std::string> bytes;
        for (const QString& name : names)
            bytes.push_back(name.toStdString());
        return bytes;
    }

    // The line as the export writes it, read straight from its bytes: digits for the number,
    // the departure's full form, points that need no mark and are neither blank nor broken, the
    // names exactly as the editor spells them. False for anything else, which the general
    // reading above then takes, with its reasons.
    bool ReadPlain(const Record& record) {
        DateTimeParts parts;
        if (!ReadPlainNumber(record.Fields[NumberField]) ||
            !ReadPlainDeparture(record.Fields[DepartureField], parts) || !IsTicketTime(parts) ||
            !ReadPlainPoint(record.Fields[FromField], from) ||
            !ReadPlainPoint(record.Fields[ToField], to))
            return false;
        company = PlainIndexOf(companies, record.Fields[CompanyField]);
        cabinClass = PlainIndexOf(classes, record.Fields[ClassField]);
        if (company < 0 || cabinClass < 0)
            return false;
        departure = EncodeDateTime(parts);
        return true;
    }

    bool ReadPlainNumber(std::string_view field) {
        int value = 0;
        const char* end = field.data() + field.size();
        if (field.empty() || field.front() < '0' || field.front() > '9')
            return false;
        const std::from_chars_result read = std::from_chars(field.data(), end, value);
        if (read.ec != std::errc() || read.ptr != end || value < LowestNumber ||
            value > HighestNumber)
            return false;
        number = value;
        return true;
    }

    // "yyyy-MM-dd hh:mm:ss.zzz" and nothing else.
    static bool ReadPlainDeparture(std::string_view field, DateTimeParts& parts) {
        constexpr std::string_view Form = "0000-00-00 00:00:00.000";
        if (field.size() != Form.size())
            return false;
        for (std::size_t i = 0; i < Form.size(); ++i) {
            const bool digit = field[i] >= '0' && field[i] <= '9';
            if (Form[i] == '0' ? !digit : field[i] != Form[i])
                return false;
        }
        const auto part = [&](std::size_t at, std::size_t width) {
            int value = 0;
            for (std::size_t i = at; i < at + width; ++i)
                value = value * 10 + (field[i] - '0');
            return value;
        };
        parts = {part(0, 4),  part(5, 2),  part(8, 2), part(11, 2),
                 part(14, 2), part(17, 2), part(20, 3)};
        return true;
    }

    static bool ReadPlainPoint(std::string_view field, std::string& bytes) {
        bytes.clear();
        if (field.empty() || field.front() == FormulaMark.unicode() ||
            !CodePageTable::Instance().AppendFromUtf8(field, bytes))
            return false;
        const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
        return !std::all_of(bytes.begin(), bytes.end(), blank) &&
               bytes.find_first_of("\r\n\x1a") == std::string::npos;
    }

    static int PlainIndexOf(const std::vector<std::string>& names, std::string_view field) {
        const auto found = std::find(names.begin(), names.end(), field);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }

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
        const DateTimeParts parts{part(1), part(2), part(3), part(4), part(5), part(6), part(7)};
        if (!IsTicketTime(parts))
            return false;
        departure = EncodeDateTime(parts);
        return true;
    }

    static int IndexOf(const QStringList& names, const QString& name) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    static bool IsTicketTime(const DateTimeParts& parts) {
        return parts.Year >= 1 && QDate(parts.Year, parts.Month, parts.Day).isValid() &&
               parts.Hour <= 23 && parts.Minute <= 59 && parts.Second <= 59;
    }

    std::vector<std::string> companies;
    std::vector<std::string> classes;
    QString texts[FieldCount];
    std::string from;
    std::string to;
    std::int32_t number = 0;
    double departure = 0.0;
    int company = -1;
    int cabinClass = -1;
};

bool IsBlankLine(const Record& record) {
    return record.FieldTotal == 1 && record.Fields[0].empty();
}

QString HeaderRefusal(const Record& header) {
    QStringList fields;
    for (int i = 0; i < std::min(header.FieldTotal, FieldCount + 1); ++i)
        fields.append(QString::fromUtf8(header.Fields[i]));
    if (header.FieldTotal == FieldCount && fields == Captions())
        return {};
    return QStringLiteral("первая строка не заголовок «%1»").arg(Captions().join(Separator));
}

QString UnclosedQuote() {
    return QStringLiteral("кавычка не закрыта до конца файла");
}

} // namespace

std::vector<Refusal> ListRefusals() {
    std::vector<Refusal> refusals;
    std::vector<TicketKey> keys;
    int position = 1;
    for (const TTicket* ticket = TTicket::First; ticket; ticket = ticket->Next, ++position) {
        if (QString reason = TicketRefusal(*ticket); !reason.isEmpty())
            refusals.push_back({position, reason});
        else
            keys.push_back({DepartureAsWritten(ticket->DepartureTime), ticket->Number, position});
    }
    MergeByLine(
        refusals, DuplicateRefusals(keys, [](int first) {
            return QStringLiteral("такой билет уже есть в списке под номером %1").arg(first);
        }));
    return refusals;
}

void WriteListAsCsv(const CsvSink& sink, const Progress& progress) {
    PieceWriter writer(sink);
    writer.Piece() += ByteOrderMark.constData();
    writer.Line(Captions());
    int done = 0;
    for (const TTicket* ticket = TTicket::First; ticket; ticket = ticket->Next) {
        writer.Ticket(*ticket);
        if (++done % ProgressStep == 0 && progress)
            progress(done);
    }
    writer.Flush();
}

Table ListToCsv() {
    Table table;
    table.Refusals = ListRefusals();
    if (!table.Refusals.empty())
        return table;
    WriteListAsCsv([&table](const char* data, std::size_t count) {
        table.Csv.append(data, static_cast<qsizetype>(count));
    });
    return table;
}

std::vector<Refusal> AppendCsvToList(const CsvSource& source, const Progress& progress) {
    std::vector<Refusal> refusals;
    CsvReader reader(source);
    Record record;
    if (!reader.Next(record))
        return {{record.Line, UnclosedQuote()}};
    if (QString reason = HeaderRefusal(record); !reason.isEmpty())
        refusals.push_back({record.Line, reason});

    // Tickets are kept apart until every line has passed, so a refusal, or a failure of the
    // source, leaves the list alone.
    std::vector<std::unique_ptr<TTicket>> tickets;
    std::vector<TicketKey> keys;
    TicketFields fields;
    while (!reader.AtEnd()) {
        if (!reader.Next(record)) {
            refusals.push_back({record.Line, UnclosedQuote()});
            break;
        }
        if (record.Line % ProgressStep == 0 && progress)
            progress(record.Line);
        if (IsBlankLine(record))
            continue;
        if (QString reason = fields.Read(record); !reason.isEmpty()) {
            refusals.push_back({record.Line, reason});
            continue;
        }
        keys.push_back(fields.Key(record.Line));
        if (refusals.empty())
            tickets.push_back(fields.MakeTicket());
    }
    MergeByLine(refusals, DuplicateRefusals(keys, [](int first) {
                    return QStringLiteral("такой билет уже есть в строке %1").arg(first);
                }));
    if (!refusals.empty())
        return refusals;
    // Appending fails only for lack of memory, and then leaves the list as it was: the tickets
    // appended so far are taken off again, so the list takes all of them or none.
    const std::int32_t before = TTicket::Count();
    const bool modified = TTicket::Modified;
    try {
        for (std::unique_ptr<TTicket>& ticket : tickets) {
            TTicket::Add(ticket.get());
            static_cast<void>(ticket.release()); // the list's now
        }
    } catch (...) {
        while (TTicket::Count() > before)
            TTicket::DeleteAt(TTicket::Count());
        TTicket::Modified = modified;
        throw;
    }
    return refusals;
}

std::vector<Refusal> AppendCsvToList(const QByteArray& csv) {
    qsizetype at = 0;
    return AppendCsvToList([&csv, &at](char* data, std::size_t room) {
        const qsizetype count = std::min(csv.size() - at, static_cast<qsizetype>(room));
        std::copy_n(csv.constData() + at, count, data);
        at += count;
        return static_cast<std::size_t>(count);
    });
}

} // namespace TicketCsv
