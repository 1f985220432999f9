#pragma once

// The ticket table's six columns and the texts of its cells: one description of the columns for
// the main window's table and the search results, and the cells made from the tickets themselves
// when they are painted or read.

#include "platform/RegionalSettings.h"
#include "platform/StringGrid.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TTicket;

struct TicketColumn {
    QStringView Header;
    int Width;
};

inline constexpr std::array<TicketColumn, 6> TicketColumns{{
    {u"Рейс", 50},
    {u"Дата", 200},
    {u"Откуда", 200},
    {u"Куда", 200},
    {u"Авиакомпания", 200},
    {u"Класс", 200},
}};

// Six columns with their widths and the header texts in row 0.
void SetUpTicketColumns(StringGrid& grid);

// How a rebuild writes the cells, fixed until the next one: the date-time form of the regional
// settings and the company and cabin class names.
struct TicketTexts {
    TicketTexts(const RegionalSettings& settings, std::vector<QString> companyNames,
                std::vector<QString> classNames)
        : DateTime(settings)
        , CompanyNames(std::move(companyNames))
        , ClassNames(std::move(classNames)) {}

    DateTimeFormatter DateTime;
    std::vector<QString> CompanyNames;
    std::vector<QString> ClassNames;
};

// Rows 1 to N show the tickets of an index of the list, taken at a rebuild; row r reaches its
// ticket at once. The tickets must stay alive while the grid reads them: before a change of the
// list frees one, the grid keeps its shown texts (StringGrid::KeepShownTexts) until the next
// rebuild.
class TicketRows : public GridCells {
public:
    // `room` is the index of an earlier rebuild, whose memory this one reuses.
    TicketRows(std::shared_ptr<const TicketTexts> texts, std::vector<const TTicket*> room)
        : texts(std::move(texts))
        , tickets(std::move(room)) {
        tickets.clear();
    }

    // Row `row` shows `ticket`; rows are filled in order from 1.
    void Show(std::int32_t row, const TTicket& ticket) {
        if (static_cast<std::size_t>(row) == tickets.size() + 1)
            tickets.push_back(&ticket);
    }
    // Empties the index and hands its memory to the next rebuild.
    std::vector<const TTicket*> Release() { return std::move(tickets); }

    QStringView Text(int col, int row, std::u16string& buffer, std::size_t limit) const override;
    std::shared_ptr<const GridCells> Snapshot(const std::vector<int>& rows) const override;

private:
    const TTicket* At(int row) const;

    std::shared_ptr<const TicketTexts> texts;
    std::vector<const TTicket*> tickets;
};
