#pragma once

// Tickets of a ticket table copied for the clipboard: compact copies taken when the rows are
// copied, their cells written as the table writes them only when a program reads the clipboard.

#include "platform/RegionalSettings.h"
#include "platform/TableClipboard.h"
#include "ui/FoundTickets.h"

#include <algorithm>
#include <memory>
#include <vector>

class CopiedTickets : public CopiedRows {
public:
    explicit CopiedTickets(std::shared_ptr<const DateTimeFormatter> form);

    // The tickets of the rows in `ranges` below row `count`, where a table's empty last row
    // stands, in order, each appended to the copies by `append` (from a ticket of the list or
    // from a found copy).
    template <class Append>
    static std::shared_ptr<const CopiedRows> Copy(const std::vector<RowRange>& ranges, int count,
                                                  std::shared_ptr<const DateTimeFormatter> form,
                                                  Append append) {
        auto copy = std::make_shared<CopiedTickets>(std::move(form));
        for (const RowRange& range : ranges)
            for (int row = range.First; row <= std::min(range.Last, count - 1); ++row)
                append(copy->tickets, row);
        return copy;
    }

    qsizetype Count() const override;
    QStringList Row(qsizetype row) const override;

private:
    FoundTickets tickets;
    // The form the table wrote its dates in when they were copied.
    std::shared_ptr<const DateTimeFormatter> dateForm;
};
