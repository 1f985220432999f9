#include "platform/TableClipboard.h"

#include <QMimeData>

namespace {

const QString PlainType = QStringLiteral("text/plain");
const QString HtmlType = QStringLiteral("text/html");

// Whether the cell holds any of these characters; one pass over it, as a large table has
// millions of cells.
template <char16_t... Marks> bool HoldsAny(const QString& cell) {
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (((u == Marks) || ...))
            return true;
    }
    return false;
}

void AppendPlainCell(QString& text, const QString& cell) {
    if (!HoldsAny<u'\t', u'"', u'\n', u'\r'>(cell)) {
        text += cell;
        return;
    }
    QString doubled = cell;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    text += QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString PlainText(const CopiedRows& rows) {
    QString text;
    for (qsizetype row = 0; row < rows.Count(); ++row) {
        const QStringList cells = rows.Row(row);
        for (qsizetype col = 0; col < cells.size(); ++col) {
            if (col > 0)
                text += QLatin1Char('\t');
            AppendPlainCell(text, cells[col]);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void AppendHtmlCell(QString& html, const QString& cell) {
    // Most cells need no escaping, and a copy of each would double the time of a large table.
    html += HoldsAny<u'<', u'>', u'&', u'"'>(cell) ? cell.toHtmlEscaped() : cell;
}

QString HtmlTable(const CopiedRows& rows) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>\n");
    for (qsizetype row = 0; row < rows.Count(); ++row) {
        html += QLatin1String("<tr>");
        for (const QString& cell : rows.Row(row)) {
            html += QLatin1String("<td>");
            AppendHtmlCell(html, cell);
            html += QLatin1String("</td>");
        }
        html += QLatin1String("</tr>\n");
    }
    html += QLatin1String("</table></body></html>\n");
    return html;
}

// Texts already made, as rows to copy.
class TextRows : public CopiedRows {
public:
    explicit TextRows(QList<QStringList> texts)
        : rows(std::move(texts)) {}
    qsizetype Count() const override { return rows.size(); }
    QStringList Row(qsizetype row) const override { return rows[row]; }

private:
    QList<QStringList> rows;
};

// Writes its two forms when they are asked for: a million rows make about 250 MB of them, which a
// program that never pastes should not wait for, nor hold.
class RowsMimeData : public QMimeData {
public:
    explicit RowsMimeData(std::shared_ptr<const CopiedRows> copied)
        : rows(std::move(copied)) {}

    QStringList formats() const override { return {PlainType, HtmlType}; }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == PlainType || mimeType == HtmlType;
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType == PlainType)
            return PlainText(*rows);
        if (mimeType == HtmlType)
            return HtmlTable(*rows);
        return {};
    }

private:
    std::shared_ptr<const CopiedRows> rows;
};

} // namespace

std::unique_ptr<QMimeData> RowsAsMimeData(std::shared_ptr<const CopiedRows> rows) {
    return std::make_unique<RowsMimeData>(std::move(rows));
}

std::unique_ptr<QMimeData> RowsAsMimeData(const QList<QStringList>& rows) {
    return RowsAsMimeData(std::make_shared<TextRows>(rows));
}
