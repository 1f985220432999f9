#pragma once

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class QMimeData;

// Rows of a table copied for the clipboard, fixed when they were taken: later changes of the
// table do not reach them. The clipboard reads them first to last, each time a program pastes.
class CopiedRows {
public:
    virtual ~CopiedRows() = default;
    virtual qsizetype Count() const = 0;
    // The cells of a row, column 0 first.
    virtual QStringList Row(qsizetype row) const = 0;
};

// Model rows `First` to `Last`, both included.
struct RowRange {
    int First;
    int Last;
};

// A table model that copies its rows for the clipboard itself, in less time and memory than
// their cell texts take: a copy of a million rows must not hold up the window. Rows that show no
// ticket (a table's empty last row) are left out.
class RowCopier {
public:
    // `ranges` in order, apart from each other.
    virtual std::shared_ptr<const CopiedRows>
    CopyRows(const std::vector<RowRange>& ranges) const = 0;

protected:
    ~RowCopier() = default;
};

// Rows as a spreadsheet takes them from the clipboard: one line per row with its cells
// separated by tabs (text/plain), and the same rows as an HTML table (text/html), which a
// spreadsheet prefers. In the plain text a cell holding a tab, a quote or a line break is quoted,
// its quotes doubled, as spreadsheets write and read such a cell. Both are written when the
// clipboard is read, not when it is given the rows.
std::unique_ptr<QMimeData> RowsAsMimeData(std::shared_ptr<const CopiedRows> rows);
std::unique_ptr<QMimeData> RowsAsMimeData(const QList<QStringList>& rows);
