#pragma once

#include <QRawFont>
#include <QString>
#include <QStringView>

#include <array>
#include <bitset>
#include <cstdint>
#include <iterator>
#include <memory>

class QFont;
class QPainter;
class QPointF;

// The glyphs of a font's figures and of the signs and letters between them in numbers, dates and
// times, each with the advance the toolkit's text layout gives it, so that such a text is drawn
// and cut without being laid out. A screen of a ticket table is mostly numbers and dates, no two
// alike, and laying out a text through the shaper costs more than drawing it; placed from this
// table, the glyphs land on the pixels the layout would put them on.
//
// That holds where the font lays out these characters as a plain sum of advances: one glyph for
// each character, all on one baseline. A font is asked once: a text holding every pair of these
// characters is laid out, and a pair whose second glyph does not stand one advance after the
// first (a kerned pair) is never drawn from the table; a text holding one is laid out as any
// other. A font whose layout of them is not plain at all has no table.
class FigureGlyphs {
public:
    // The table of `font`, read from a layout of it (a fraction of a millisecond); null for a
    // font whose layout of these characters is not plain.
    static std::unique_ptr<const FigureGlyphs> Of(const QFont& font);

    // Whether each character of `text` is one of a table's, before any font is asked.
    static bool MightCover(QStringView text);
    // Whether the table draws `text`: each character one of its own and no pair of them kerned.
    bool Covers(QStringView text) const;
    // The width of the text's line, as QTextLine::naturalTextWidth gives it.
    qreal Width(QStringView text) const;
    // The text as QFontMetrics::elidedText cuts it on the right to `width` pixels.
    QString Elided(QStringView text, int width) const;
    // The height of a line, as QTextLine::height gives it.
    qreal LineHeight() const { return lineHeight; }
    // Draws a text the table covers, its line's top left at `topLeft`, in the painter's pen.
    void Draw(QPainter& painter, const QPointF& topLeft, QStringView text) const;

    // The characters of the table: those of numbers, and of dates and times in the usual forms.
    static constexpr char16_t Characters[] = u"0123456789 .,:;-+/()aApPmM\u2026";

private:
    static constexpr int Count = static_cast<int>(std::size(Characters)) - 1;

    struct Figure {
        std::uint32_t glyph = 0;
        qreal advance = 0;
    };

    FigureGlyphs() = default;
    // The table read from a layout of `font`, or false where that layout is not plain.
    bool Read(const QFont& font);
    static int Slot(QChar c);
    static std::size_t Pair(int first, int second) {
        return static_cast<std::size_t>(first) * Count + static_cast<std::size_t>(second);
    }
    bool Kerned(int first, int second) const { return kerned[Pair(first, second)]; }

    QRawFont rawFont;
    std::array<Figure, Count> figures{};
    // The pairs laid out otherwise than one glyph an advance after the other.
    std::bitset<static_cast<std::size_t>(Count* Count)> kerned;
    // The advance QFontMetrics::elidedText gives its ellipsis.
    qreal ellipsisWidth = 0;
    qreal baseline = 0;
    qreal lineHeight = 0;
};
