#include "platform/CellTextLayouts.h"

#include "platform/CellText.h"
#include "platform/FigureGlyphs.h"

#include <QPainter>
#include <QRect>
#include <QTextLayout>

namespace {

constexpr int CellTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

// Characters that drawText lays out as the plain layout below does: printable left-to-right
// characters up to the Armenian block (Latin, Greek, Cyrillic and their marks). Tabs, line
// breaks and other controls, the soft hyphen and the length-variant separator are treated
// apart by drawText or by the elision.
bool IsPlain(QChar c) {
    const char16_t code = c.unicode();
    return (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code < 0x590 && code != 0xad);
}

bool IsPlain(const QString& text) {
    for (const QChar c : text)
        if (!IsPlain(c))
            return false;
    return true;
}

// Draws a line of text of the given size from the top left of a cell's text area. drawText
// clips to the area only a text whose line leaves it.
template <class DrawLine>
void DrawInArea(QPainter& painter, const QRect& area, const QSizeF& line, DrawLine drawLine) {
    const bool clip = !QRectF(area).contains(QRectF(area.topLeft(), line));
    if (clip) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    drawLine();
    if (clip)
        painter.restore();
}

} // namespace

// A text laid out on one line from the top left of the cell's text area, as drawText lays it out.
struct CellTextLayouts::Laid {
    Laid(const QString& text, const QFont& font)
        : layout(text, font) {
        layout.setCacheEnabled(true);
        line = CellText::LayOutLine(layout);
    }

    qreal Width() const { return line.naturalTextWidth(); }

    void Draw(QPainter& painter, const QRect& area) const {
        DrawInArea(painter, area, {Width(), line.height()},
                   [&] { line.draw(&painter, area.topLeft()); });
    }

    QTextLayout layout;
    QTextLine line;
};

CellTextLayouts::CellTextLayouts() = default;
CellTextLayouts::~CellTextLayouts() = default;

void CellTextLayouts::Clear() {
    laid.clear();
}

void CellTextLayouts::Draw(QPainter& painter, const QRect& cell, const QString& text) {
    if (text.isEmpty())
        return;
    // Plain texts have no right-to-left letter, which alone would make a direction of the text's
    // own right to left.
    if (painter.layoutDirection() == Qt::RightToLeft || !IsPlain(text)) {
        DrawCellTextOnce(painter, cell, text);
        return;
    }
    if (painter.font() != font) {
        laid.clear();
        font = painter.font();
        figures.reset();
        figuresRead = false;
    }
    const QString fitting = CellText::Fitting(cell, text);
    if (FigureGlyphs::MightCover(fitting)) {
        if (!figuresRead) {
            figures = FigureGlyphs::Of(font);
            figuresRead = true;
        }
        if (figures && DrawFigures(painter, cell, fitting))
            return;
    }
    auto& found = laid[{text, cell.width()}];
    if (!found)
        found = LayOut(painter, cell, text, fitting);
    found->Draw(painter, CellText::TextArea(cell));
}

bool CellTextLayouts::DrawFigures(QPainter& painter, const QRect& cell,
                                  const QString& fitting) const {
    if (!figures->Covers(fitting))
        return false;
    const QRect area = CellText::TextArea(cell);
    QString shown = fitting;
    if (figures->Width(fitting) > area.width()) {
        shown = figures->Elided(fitting, area.width());
        // The ellipsis may be kerned against what comes before it.
        if (!figures->Covers(shown))
            return false;
    }
    DrawInArea(painter, area, {figures->Width(shown), figures->LineHeight()},
               [&] { figures->Draw(painter, area.topLeft(), shown); });
    return true;
}

std::shared_ptr<const CellTextLayouts::Laid> CellTextLayouts::LayOut(QPainter& painter,
                                                                     const QRect& cell,
                                                                     const QString& text,
                                                                     const QString& fitting) {
    auto whole = std::make_shared<const Laid>(fitting, font);
    // What fits is shown as it is; the elision is asked only of what might not.
    if (whole->Width() <= CellText::TextArea(cell).width())
        return whole;
    return std::make_shared<const Laid>(CellText::Shown(painter.fontMetrics(), cell, text), font);
}

void DrawCellTextOnce(QPainter& painter, const QRect& cell, const QString& text) {
    painter.drawText(CellText::TextArea(cell), CellTextFlags,
                     CellText::Shown(painter.fontMetrics(), cell, text));
}
