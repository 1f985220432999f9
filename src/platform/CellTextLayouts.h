#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>
#include <utility>

class FigureGlyphs;
class QPainter;
class QRect;
class QTextLayout;

// Draws cell texts as CellText shows them, in the painter's pen and font, each distinct text of a
// cell width laid out once: a screen of a ticket table shows the same few places, airlines and
// classes again and again, and laying out a text (twice: once to see whether it fits, once to
// draw it) is most of what painting a cell costs. A text that fits is laid out once, not twice.
// A text of figures (a number, a date, a time) is not laid out at all but placed from the font's
// FigureGlyphs. The pixels are those of QPainter::drawText with the cell's flags; a text with a
// character whose layout the plain one might not match (a control character, a right-to-left
// letter, a tab) is drawn by drawText itself.
class CellTextLayouts {
public:
    CellTextLayouts();
    ~CellTextLayouts();
    CellTextLayouts(const CellTextLayouts&) = delete;
    CellTextLayouts& operator=(const CellTextLayouts&) = delete;

    // Forgets the texts laid out. A widget does so as each paint begins, so that what it keeps
    // is never more than a screen of cells (and the figure glyphs of its font).
    void Clear();
    void Draw(QPainter& painter, const QRect& cell, const QString& text);

private:
    struct Laid;

    // The layout of a text, `fitting` the part of it the cell could show.
    std::shared_ptr<const Laid> LayOut(QPainter& painter, const QRect& cell, const QString& text,
                                       const QString& fitting);
    // Draws a text of figures, the part `fitting` of it a cell could show, from the font's
    // figure glyphs; false for any other text.
    bool DrawFigures(QPainter& painter, const QRect& cell, const QString& fitting) const;

    QHash<std::pair<QString, int>, std::shared_ptr<const Laid>> laid;
    // The font the texts were laid out in, and its figure glyphs where it has them, read when
    // a text of figures is first drawn in it.
    QFont font;
    std::unique_ptr<const FigureGlyphs> figures;
    bool figuresRead = false;
};

// The text of a cell drawn as CellText shows it, laid out for this one call.
void DrawCellTextOnce(QPainter& painter, const QRect& cell, const QString& text);
