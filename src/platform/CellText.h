#pragma once

#include <QString>

class QFontMetrics;
class QHelpEvent;
class QRect;
class QTextLayout;
class QTextLine;
class QWidget;

// How a grid cell shows its text: 2 px from the cell's left and top edges, on one line, and a
// text that does not fit ends in "…" where it is cut; resting the mouse on such a cell shows the
// whole text as a tool tip. Only what fits is laid out, so a cell of millions of characters is as
// quick as a short one.
namespace CellText {

constexpr int Margin = 2;

// Where the text of a cell stands.
QRect TextArea(const QRect& cell);
// The part of a text the cell can show at most (all of a text of a usual length).
QString Fitting(const QRect& cell, const QString& text);
// The text as the cell shows it.
QString Shown(const QFontMetrics& metrics, const QRect& cell, const QString& text);
bool IsCut(const QFontMetrics& metrics, const QRect& cell, const QString& text);

// Lays out `layout`'s text as drawText lays out a cell's text: one left-to-right line at the
// origin, never broken, its trailing spaces counted.
QTextLine LayOutLine(QTextLayout& layout);

// For a tool tip event over `cell` of `widget`: the whole text where the cell cuts it, else no tip.
void ShowWholeIfCut(const QHelpEvent& event, QWidget* widget, const QRect& cell,
                    const QString& text);

} // namespace CellText
