#include "platform/FigureGlyphs.h"

#include "platform/CellText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Appends to `text` a sequence of the characters' slots that holds every ordered pair of them
// once (a de Bruijn sequence of order two), each slot given as its character.
void AppendEveryPair(QString& text, const char16_t* characters, int count) {
    QString pairs;
    std::array<int, 3> at{};
    // The standard construction from Lyndon words: t is the place being filled, p the period.
    auto fill = [&](auto&& self, int t, int p) -> void {
        if (t > 2) {
            if (2 % p == 0)
                for (int j = 1; j <= p; ++j)
                    pairs += QChar(characters[at[static_cast<std::size_t>(j)]]);
            return;
        }
        at[static_cast<std::size_t>(t)] = at[static_cast<std::size_t>(t - p)];
        self(self, t + 1, p);
        for (int j = at[static_cast<std::size_t>(t - p)] + 1; j < count; ++j) {
            at[static_cast<std::size_t>(t)] = j;
            self(self, t + 1, t);
        }
    };
    fill(fill, 1, 1);
    // The sequence is a cycle: its first character after its last closes it.
    text += pairs + pairs.front();
}

qreal MostCommon(std::vector<qreal> values) {
    std::sort(values.begin(), values.end());
    qreal common = 0;
    std::ptrdiff_t most = 0;
    for (auto run = values.begin(); run != values.end();) {
        const auto end = std::upper_bound(run, values.end(), *run);
        if (end - run > most) {
            most = end - run;
            common = *run;
        }
        run = end;
    }
    return common;
}

} // namespace

std::unique_ptr<const FigureGlyphs> FigureGlyphs::Of(const QFont& font) {
    std::unique_ptr<FigureGlyphs> table(new FigureGlyphs);
    if (!table->Read(font))
        table.reset();
    return table;
}

bool FigureGlyphs::MightCover(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return Slot(c) >= 0; });
}

int FigureGlyphs::Slot(QChar c) {
    // The ellipsis last, past the table of the ASCII ones.
    static_assert(Characters[Count - 1] == 0x2026);
    static const std::array<std::int8_t, 128> slots = [] {
        std::array<std::int8_t, 128> all{};
        all.fill(-1);
        for (int slot = 0; slot < Count - 1; ++slot)
            all[Characters[slot]] = static_cast<std::int8_t>(slot);
        return all;
    }();
    const char16_t code = c.unicode();
    if (code < slots.size())
        return slots[code];
    return code == Characters[Count - 1] ? Count - 1 : -1;
}

bool FigureGlyphs::Covers(QStringView text) const {
    int before = -1;
    for (const QChar c : text) {
        const int slot = Slot(c);
        if (slot < 0 || (before >= 0 && Kerned(before, slot)))
            return false;
        before = slot;
    }
    return true;
}

qreal FigureGlyphs::Width(QStringView text) const {
    qreal width = 0;
    for (const QChar c : text)
        width += figures[static_cast<std::size_t>(Slot(c))].advance;
    return width;
}

// The toolkit's cut on the right: the characters up to the one whose advance reaches the width
// left beside the ellipsis, which goes with them; a single character is never cut.
QString FigureGlyphs::Elided(QStringView text, int width) const {
    if (Width(text) <= width || text.size() <= 1)
        return text.toString();
    const qreal available = width - ellipsisWidth;
    if (available < 0)
        return {};
    qreal taken = 0;
    qsizetype kept = 0;
    qsizetype next = 0;
    do {
        kept = next++;
        taken += figures[static_cast<std::size_t>(Slot(text[kept]))].advance;
    } while (next < text.size() && taken < available);
    return text.left(kept).toString() + QChar(0x2026);
}

void FigureGlyphs::Draw(QPainter& painter, const QPointF& topLeft, QStringView text) const {
    const auto size = text.size();
    QVarLengthArray<quint32, 64> glyphs(size);
    QVarLengthArray<QPointF, 64> positions(size);
    qreal x = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const Figure& figure = figures[static_cast<std::size_t>(Slot(text[i]))];
        glyphs[i] = figure.glyph;
        positions[i] = QPointF(x, 0);
        x += figure.advance;
    }
    QGlyphRun run;
    run.setRawFont(rawFont);
    run.setRawData(glyphs.constData(), positions.constData(), static_cast<int>(size));
    painter.drawGlyphRun(topLeft + QPointF(0, baseline), run);
}

bool FigureGlyphs::Read(const QFont& font) {
    // Lines and marks the font adds to its texts are drawn with a layout only.
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    QString probe;
    AppendEveryPair(probe, Characters, Count);
    // The layout a cell's text gets.
    QTextLayout layout(probe, font);
    const QTextLine line = CellText::LayOutLine(layout);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || layout.lineCount() != 1)
        return false;
    const QGlyphRun& run = runs.front();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const qsizetype size = probe.size();
    if (glyphs.size() != size || positions.size() != size || positions.front().x() != 0)
        return false;
    // Each character's glyph, and how far the next glyph stands after it.
    std::array<std::vector<qreal>, Count> steps;
    for (qsizetype i = 0; i < size; ++i) {
        const auto slot = static_cast<std::size_t>(Slot(probe[i]));
        if (glyphs[i] == 0 || positions[i].y() != positions.front().y())
            return false;
        if (!steps[slot].empty() && figures[slot].glyph != glyphs[i])
            return false;
        figures[slot].glyph = glyphs[i];
        const qreal next = i + 1 < size ? positions[i + 1].x() : line.naturalTextWidth();
        steps[slot].push_back(next - positions[i].x());
    }
    // A character's advance is the step most often seen after it; kerning moves a few pairs.
    for (std::size_t slot = 0; slot < steps.size(); ++slot)
        figures[slot].advance = MostCommon(steps[slot]);
    for (qsizetype i = 0; i + 1 < size; ++i) {
        const int first = Slot(probe[i]);
        const Figure& figure = figures[static_cast<std::size_t>(first)];
        if (positions[i + 1].x() - positions[i].x() != figure.advance)
            kerned.set(Pair(first, Slot(probe[i + 1])));
    }
    // The last glyph has no pair: the line's width ends one advance after it, or the widths of
    // the table are not the layout's.
    const Figure& last = figures[static_cast<std::size_t>(Slot(probe.back()))];
    if (line.naturalTextWidth() - positions.back().x() != last.advance)
        return false;
    rawFont = run.rawFont();
    ellipsisWidth = QFontMetricsF(font).horizontalAdvance(QChar(0x2026));
    baseline = positions.front().y();
    lineHeight = line.height();
    return rawFont.isValid();
}
