#include "platform/CellText.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QRect>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

// The characters of a text that a cell `width` pixels wide can show: laying out the whole of a
// text of millions of characters would take seconds. No character is narrower than a pixel, and a
// few more cover the one cut at the edge and the ellipsis.
QString FitsIn(const QString& text, int width) {
    return text.left(std::max(width, 0) + 4);
}

// A tool tip of a few screens at most; the toolkit would read a text that looks like markup as
// markup.
constexpr qsizetype LongestTip = 2000;

QString TipText(const QString& text) {
    QString tip = text.left(LongestTip);
    if (tip.size() < text.size())
        tip += QChar(0x2026);
    if (Qt::mightBeRichText(tip))
        return QStringLiteral("<p style='white-space:pre'>") + tip.toHtmlEscaped() +
               QStringLiteral("</p>");
    return tip;
}

} // namespace

namespace CellText {

QRect TextArea(const QRect& cell) {
    return cell.adjusted(Margin, Margin, -1, -1);
}

QString Fitting(const QRect& cell, const QString& text) {
    return FitsIn(text, cell.width());
}

QString Shown(const QFontMetrics& metrics, const QRect& cell, const QString& text) {
    const int width = TextArea(cell).width();
    return metrics.elidedText(FitsIn(text, cell.width()), Qt::ElideRight, width);
}

QTextLine LayOutLine(QTextLayout& layout) {
    // A line of a width that never breaks it.
    constexpr qreal unbroken = 0x01000000;
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(unbroken);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

bool IsCut(const QFontMetrics& metrics, const QRect& cell, const QString& text) {
    return metrics.horizontalAdvance(FitsIn(text, cell.width())) > TextArea(cell).width();
}

void ShowWholeIfCut(const QHelpEvent& event, QWidget* widget, const QRect& cell,
                    const QString& text) {
    if (text.isEmpty() || !IsCut(widget->fontMetrics(), cell, text)) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event.globalPos(), TipText(text), widget, cell);
}

} // namespace CellText
