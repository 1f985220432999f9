#include "ui/TicketColumns.h"

#include "platform/CodePage.h"
#include "platform/CodePageTable.h"
#include "platform/StringGrid.h"
#include "store/TicketUnit.h"
#include "ui/FoundTickets.h"
#include "ui/TicketNames.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// --- cell texts: a field as the tables write it -------------------------------------------------

QString NumberText(std::int32_t number, const DateTimeFormatter&) {
    return QString::number(number);
}

QString DepartureText(double departure, const DateTimeFormatter& form) {
    std::u16string buffer;
    return form.Format(departure, buffer).toString();
}

QString PointText(const std::string& bytes, const DateTimeFormatter&) {
    std::u16string buffer;
    return CodePageTable::Instance().Decode(bytes, buffer).toString();
}

QString CompanyText(std::int32_t index, const DateTimeFormatter&) {
    return TicketNames::NameAt(TicketNames::Companies(), index);
}

QString ClassText(std::int32_t index, const DateTimeFormatter&) {
    return TicketNames::NameAt(TicketNames::Classes(), index);
}

// --- match rules: which fields show as the value typed, found without writing their cells -----
// Each gives a test of a field's value, made once for a search and run over every ticket.

// The number whose decimal text, as the table writes it, is `value`: no sign but a minus, no
// leading zeros. Any other text shows in no number's cell.
auto SameNumber(const QString& value, const DateTimeFormatter&) {
    bool read = false;
    const int number = value.toInt(&read);
    const bool written = read && QString::number(number) == value;
    return [written, number](std::int32_t field) { return written && field == number; };
}

// The date text of each distinct day is written once.
auto SameDeparture(const QString& value, const DateTimeFormatter& form) {
    return [match = DateTimeTextMatch(form, value)](double field) mutable {
        return match.Matches(field);
    };
}

// The list's own code-page bytes; a character outside the code page is in no ticket.
auto SamePoint(const QString& value, const DateTimeFormatter&) {
    return [bytes = CodePage::ExactBytes(value)](const std::string& field) {
        return bytes && field == *bytes;
    };
}

// Which of a list's indices show as `value`; an index outside the list shows as the empty text.
auto SameName(const QStringList& names, const QString& value) {
    std::vector<bool> shows;
    for (const QString& name : names)
        shows.push_back(name == value);
    return [shows, outside = value.isEmpty()](std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < shows.size()
                   ? static_cast<bool>(shows[static_cast<std::size_t>(index)])
                   : outside;
    };
}

auto SameCompany(const QString& value, const DateTimeFormatter&) {
    return SameName(TicketNames::Companies(), value);
}

auto SameClass(const QString& value, const DateTimeFormatter&) {
    return SameName(TicketNames::Classes(), value);
}

// --- how a found copy keeps a field of each type ------------------------------------------------
// Numbers as their bytes, texts as the index of the same text among the copies' distinct texts.
// A column of a field of another type needs a Kept of that type here.

template <class Field> struct Kept {
    static_assert(sizeof(Field) == 0, "a found copy keeps no field of this type: add a Kept");
};

template <class Number> struct KeptBytes {
    static constexpr std::size_t Size = sizeof(Number);
    static void Keep(const Number& field, unsigned char* kept, FoundTexts&) {
        std::memcpy(kept, &field, Size);
    }
    static Number Read(const unsigned char* kept, const FoundTexts&) {
        Number field;
        std::memcpy(&field, kept, Size);
        return field;
    }
    static void KeepAgain(const unsigned char* from, const FoundTexts&, unsigned char* kept,
                          FoundTexts&) {
        std::memcpy(kept, from, Size);
    }
};

template <> struct Kept<std::int32_t> : KeptBytes<std::int32_t> {};
template <> struct Kept<double> : KeptBytes<double> {};

template <> struct Kept<std::string> {
    static constexpr std::size_t Size = sizeof(std::uint32_t);
    static void Keep(const std::string& field, unsigned char* kept, FoundTexts& texts) {
        const std::uint32_t text = texts.IndexOf(field);
        std::memcpy(kept, &text, Size);
    }
    static const std::string& Read(const unsigned char* kept, const FoundTexts& texts) {
        std::uint32_t text;
        std::memcpy(&text, kept, Size);
        return texts[text];
    }
    static void KeepAgain(const unsigned char* from, const FoundTexts& fromTexts,
                          unsigned char* kept, FoundTexts& texts) {
        Keep(Read(from, fromTexts), kept, texts);
    }
};

// --- a column from its field, its text and its rule --------------------------------------------

// The type of the ticket's field that a member pointer names.
template <class Member> struct FieldType;
template <class Field> struct FieldType<Field TTicket::*> { using Type = Field; };
template <auto Field> using KeptField = Kept<typename FieldType<decltype(Field)>::Type>;

template <auto Field, auto Text>
QString CellOf(const TTicket& ticket, const DateTimeFormatter& form) {
    return Text(ticket.*Field, form);
}

// The rule's test is known here, so the walk calls no function for each ticket. The tickets
// found are held rather than copied: one is copied only if the list changes or frees it.
template <auto Field, auto Rule>
void FindBy(const QString& value, const DateTimeFormatter& form, FoundTickets& found) {
    auto matches = Rule(value, form);
    found.HoldEach([&matches](const TTicket& ticket) { return matches(ticket.*Field); });
}

template <auto Field> void KeepOf(const TTicket& ticket, unsigned char* kept, FoundTexts& texts) {
    KeptField<Field>::Keep(ticket.*Field, kept, texts);
}

template <auto Field, auto Text>
QString KeptCellOf(const unsigned char* kept, const FoundTexts& texts,
                   const DateTimeFormatter& form) {
    return Text(KeptField<Field>::Read(kept, texts), form);
}

// A column showing the field `Field` of a ticket as `Text` writes it, which the search finds by
// `Rule`.
template <auto Field, auto Text, auto Rule>
constexpr TicketColumn Column(QStringView header, int width, QStringView searchName) {
    return {header,
            width,
            searchName,
            &CellOf<Field, Text>,
            &FindBy<Field, Rule>,
            KeptField<Field>::Size,
            &KeepOf<Field>,
            &KeptField<Field>::KeepAgain,
            &KeptCellOf<Field, Text>};
}

// --- the columns -------------------------------------------------------------------------------

constexpr TicketColumn Columns[] = {
    Column<&TTicket::Number, NumberText, SameNumber>(u"Рейс", 50, u"Номер рейса"),
    Column<&TTicket::DepartureTime, DepartureText, SameDeparture>(u"Дата", 200,
                                                                  u"Дата и время отправления"),
    Column<&TTicket::FromPoint, PointText, SamePoint>(u"Откуда", 200, u"Пункт отправления"),
    Column<&TTicket::ToPoint, PointText, SamePoint>(u"Куда", 200, u"Пункт назначения"),
    Column<&TTicket::CompanyIndex, CompanyText, SameCompany>(u"Авиакомпания", 200, u"Авиакомпания"),
    Column<&TTicket::ClassIndex, ClassText, SameClass>(u"Класс", 200, u"Класс салона"),
};

constexpr std::size_t ColumnCount = std::size(Columns);

// Where each column's field stands in a found copy's record, and the record's size.
constexpr std::array<std::size_t, ColumnCount + 1> KeptAt = [] {
    std::array<std::size_t, ColumnCount + 1> at{};
    for (std::size_t col = 0; col < ColumnCount; ++col)
        at[col + 1] = at[col] + Columns[col].KeptSize;
    return at;
}();

// Each column's keeping called directly, not through the table's pointers, for every found
// ticket.
template <std::size_t... Col>
void KeepEachColumn(const TTicket& ticket, unsigned char* record, FoundTexts& texts,
                    std::index_sequence<Col...>) {
    (Columns[Col].Keep(ticket, record + KeptAt[Col], texts), ...);
}

template <std::size_t... Col>
void KeepEachColumnAgain(const unsigned char* from, const FoundTexts& fromTexts,
                         unsigned char* record, FoundTexts& texts, std::index_sequence<Col...>) {
    (Columns[Col].KeepAgain(from + KeptAt[Col], fromTexts, record + KeptAt[Col], texts), ...);
}

} // namespace

const std::span<const TicketColumn> TicketColumns{Columns};

void SetUpTicketColumns(StringGrid& grid) {
    for (int col = 0; col < TicketColumnCount(); ++col)
        grid.SetColWidth(col, TicketColumns[static_cast<std::size_t>(col)].Width);
}

QVariant TicketHeaderText(int section, Qt::Orientation orientation, int role) {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= TicketColumnCount())
        return {};
    return TicketColumns[static_cast<std::size_t>(section)].Header.toString();
}

QString TicketCellText(const TTicket& ticket, int col, const DateTimeFormatter& form) {
    if (col < 0 || col >= TicketColumnCount())
        return {};
    return TicketColumns[static_cast<std::size_t>(col)].Text(ticket, form);
}

std::size_t KeptTicketSize() {
    return KeptAt[ColumnCount];
}

void KeepTicketColumns(const TTicket& ticket, unsigned char* record, FoundTexts& texts) {
    KeepEachColumn(ticket, record, texts, std::make_index_sequence<ColumnCount>{});
}

void KeepTicketColumnsAgain(const unsigned char* from, const FoundTexts& fromTexts,
                            unsigned char* record, FoundTexts& texts) {
    KeepEachColumnAgain(from, fromTexts, record, texts, std::make_index_sequence<ColumnCount>{});
}

QString KeptCellText(const unsigned char* record, int col, const FoundTexts& texts,
                     const DateTimeFormatter& form) {
    if (col < 0 || col >= TicketColumnCount())
        return {};
    const auto at = static_cast<std::size_t>(col);
    return Columns[at].KeptText(record + KeptAt[at], texts, form);
}
