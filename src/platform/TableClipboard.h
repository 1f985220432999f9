#pragma once

#include <QList>
#include <QStringList>

#include <memory>

class QMimeData;

// Rows of a table as a spreadsheet takes them from the clipboard: one line per row with its cells
// separated by tabs (text/plain), and the same rows as an HTML table (text/html), which a
// spreadsheet prefers. In the plain text a cell holding a tab, a quote or a line break is quoted,
// its quotes doubled, as spreadsheets write and read such a cell.
std::unique_ptr<QMimeData> RowsAsMimeData(const QList<QStringList>& rows);
