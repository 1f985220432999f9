#include "platform/TableClipboard.h"

#include <QMimeData>

namespace {

QString PlainCell(const QString& cell) {
    const bool quoted = cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('"')) ||
                        cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'));
    if (!quoted)
        return cell;
    QString text = cell;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString PlainText(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << PlainCell(cell);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString HtmlTable(const QList<QStringList>& rows) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>\n");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row)
            html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table></body></html>\n");
    return html;
}

} // namespace

std::unique_ptr<QMimeData> RowsAsMimeData(const QList<QStringList>& rows) {
    auto data = std::make_unique<QMimeData>();
    data->setText(PlainText(rows));
    data->setHtml(HtmlTable(rows));
    return data;
}
