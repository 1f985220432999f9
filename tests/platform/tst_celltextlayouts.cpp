#include "platform/CellTextLayouts.h"

#include "platform/CellDelegate.h"
#include "platform/CellText.h"
#include "platform/FigureGlyphs.h"
#include "platform/FormFont.h"
#include "platform/StringGrid.h"
#include "support/Rendered.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

QStringList EachKind();

// Texts of the kinds a ticket table shows, and those that are cut, spaced or unusual.
QStringList Texts() {
    static const QStringList texts = [] {
        QStringList all = EachKind();
        // Texts that end about where a cell cuts them, with and without their spaces.
        for (int spaces = 1; spaces <= 8; ++spaces)
            all << QStringLiteral("Жу") + QString(spaces, QLatin1Char(' '));
        for (int letters = 1; letters <= 12; ++letters)
            all << QStringLiteral("Мосвка-Пет").left(letters);
        return all;
    }();
    return texts;
}

QStringList EachKind() {
    return {QStringLiteral("Москва"),
            QStringLiteral("Санкт-Петербург"),
            QStringLiteral("Ростов-на-Дону"),
            QStringLiteral("24.03.2016 9:05:00"),
            QStringLiteral("1234567"),
            QStringLiteral("2016-03-24 21:05"),
            QStringLiteral("3/24/16 (9:05)"),
            QStringLiteral("3/24/16 9:05:00 PM"),
            QStringLiteral("1/1/16 2:24:16 am"),
            QStringLiteral("A.M. P.M. PA AP, pm"),
            QStringLiteral("-7,5; +11 .,:;"),
            QStringLiteral("1111 7777 0.0 1:1 7/7"),
            QStringLiteral("  0  "),
            QStringLiteral("12345678901234567890"),
            QStringLiteral("0123456789 .,:;-+/()"),
            QStringLiteral("Аэрофлот"),
            QStringLiteral("Бизнес"),
            QStringLiteral("Barcelona"),
            QStringLiteral("AVA WAW fifl Ty.Te"),
            QStringLiteral("Петропавловск-Камчатский Елизово имени Витуса Беринга"),
            QStringLiteral("Москва   "),
            QStringLiteral("   Москва"),
            QStringLiteral("Й й ё ѐ"),
            QStringLiteral("Ж"),
            QStringLiteral("ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"),
            QStringLiteral("ends in … itself"),
            QStringLiteral("tab\tand\nline"),
            QStringLiteral("שלום Москва"),
            QStringLiteral("a\u00adb\u009cc"),
            QString(3000, QChar(0x0416)),
            QString()};
}

// The cells' widths: the table's columns, one that cuts most texts, one narrower than a letter,
// and a width for each pixel about where short texts are cut.
QList<int> Widths() {
    QList<int> widths{200, 50, 37, 9};
    for (int width = 14; width < 48; ++width)
        widths << width;
    return widths;
}

// Each text in a row of cells of each width, drawn by `draw` into an image of `format`, over a
// background and in a pen of a grid cell's; then the row again, drawn from the layouts kept.
template <class Draw>
QImage Drawn(QImage::Format format, const QColor& background, const QColor& pen, const QFont& font,
             qreal scale, Draw draw) {
    const QStringList texts = Texts();
    const QList<int> widths = Widths();
    int across = 0;
    for (const int width : widths)
        across += width;
    const QSizeF size(across + 7, static_cast<int>(texts.size()) * 2 * StringGrid::RowHeight + 5);
    QImage image((size * scale).toSize(), format);
    // A screen of that many device pixels to the window's pixel, as the painter of a scaled
    // window draws.
    image.setDevicePixelRatio(scale);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(pen);
    // Off the image's origin, as a view's painter is.
    painter.translate(3, 5);
    int y = 0;
    for (const QString& text : texts) {
        for (int copy = 0; copy < 2; ++copy) {
            int x = 0;
            for (const int width : widths) {
                const QRect cell(x, y, width, StringGrid::RowHeight);
                painter.save();
                painter.setClipRect(cell);
                draw(painter, cell, text);
                painter.restore();
                x += width;
            }
            y += StringGrid::RowHeight;
        }
    }
    return image;
}

// Texts in the first column down the grid, for the whole grid drawn.
class TextColumn : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(Texts().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 4;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return Texts().value((index.row() + index.column()) % Texts().size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return Texts().value(section);
    }
};

} // namespace

class TestCellTextLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsAsDrawText_data();
    void drawsAsDrawText();
    void gridDrawsAsBefore_data();
    void gridDrawsAsBefore();
    void formFontHasFigureGlyphs();
};

void TestCellTextLayouts::drawsAsDrawText_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<qreal>("scale");
    const QFont form = FormFont();
    QFont bold = form;
    bold.setBold(true);
    QFont small = form;
    small.setPointSizeF(8.25);
    for (const QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        const QByteArray name = format == QImage::Format_RGB32 ? "opaque" : "premultiplied";
        QTest::newRow(name + " plain")
            << format << QColor(Qt::white) << QColor(Qt::black) << form << 1.0;
        QTest::newRow(name + " highlighted")
            << format << QColor(48, 140, 198) << QColor(Qt::white) << form << 1.0;
        QTest::newRow(name + " fixed cell")
            << format << QColor(239, 239, 239) << QColor(Qt::black) << bold << 1.0;
        QTest::newRow(name + " small")
            << format << QColor(Qt::white) << QColor(Qt::black) << small << 1.0;
    }
    for (const qreal scale : {1.5, 2.0}) {
        const QByteArray name = "scale " + QByteArray::number(scale);
        QTest::newRow(name + " plain") << QImage::Format_ARGB32_Premultiplied << QColor(Qt::white)
                                       << QColor(Qt::black) << form << scale;
        QTest::newRow(name + " fixed cell")
            << QImage::Format_ARGB32_Premultiplied << QColor(239, 239, 239) << QColor(Qt::black)
            << bold << scale;
    }
}

// Every text at every width, laid out afresh and again from the layouts kept, to the pixel as
// drawText draws it after the elision.
void TestCellTextLayouts::drawsAsDrawText() {
    QFETCH(QImage::Format, format);
    QFETCH(QColor, background);
    QFETCH(QColor, pen);
    QFETCH(QFont, font);
    QFETCH(qreal, scale);
    const QImage before = Drawn(format, background, pen, font, scale, DrawCellTextOnce);
    CellTextLayouts layouts;
    const QImage now = Drawn(format, background, pen, font, scale,
                             [&](QPainter& painter, const QRect& cell, const QString& text) {
                                 layouts.Draw(painter, cell, text);
                             });
    QCOMPARE(now, before);
    // The texts were drawn at all.
    QVERIFY(before != QImage(before.size(), format));
}

void TestCellTextLayouts::gridDrawsAsBefore_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("block");
    for (const QString& style : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        QTest::newRow(qPrintable(style + " rows")) << style << false;
        QTest::newRow(qPrintable(style + " block")) << style << true;
    }
}

// The whole grid, with a highlight, a current and focused cell, cut and Cyrillic texts, under the
// styles the program is seen in, to the pixel as its cells were painted through drawText.
void TestCellTextLayouts::gridDrawsAsBefore() {
    QFETCH(QString, style);
    QFETCH(bool, block);
    std::unique_ptr<QStyle> shown(QStyleFactory::create(style));
    QVERIFY(shown);
    TextColumn texts;
    StringGrid grid;
    grid.setStyle(shown.get());
    grid.setFont(FormFont());
    grid.setModel(&texts);
    for (int col = 0; col < texts.columnCount(); ++col)
        grid.SetColWidth(col, Widths().value(col));
    grid.resize(420, 400);
    if (block)
        grid.SetSelection(StringGrid::SelectionKind::Block);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.SetRow(3);
    if (!block)
        grid.selectionModel()->select(texts.index(5, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    const QImage now = Rendered(grid);
    QAbstractItemDelegate* ownDelegate = grid.itemDelegate();
    // The grid's cells as they were painted before their texts were laid out once a paint.
    CellDelegate drawText(nullptr, nullptr);
    grid.setItemDelegate(&drawText);
    const QImage before = Rendered(grid);
    grid.setItemDelegate(ownDelegate);
    QCOMPARE(now, before);
    QCOMPARE(Rendered(grid), now);
}

// The windows' font, plain and bold, draws its numbers and dates from its figure glyphs, not
// through the layouts (which the pixel comparisons above would pass as well).
void TestCellTextLayouts::formFontHasFigureGlyphs() {
    QFont bold = FormFont();
    bold.setBold(true);
    for (const QFont& font : {FormFont(), bold}) {
        const std::unique_ptr<const FigureGlyphs> figures = FigureGlyphs::Of(font);
        QVERIFY2(figures, qPrintable(font.toString()));
        QVERIFY(figures->Covers(u"24.03.2016 9:05:00"));
        QVERIFY(figures->Covers(u"1234567"));
        QVERIFY(!figures->Covers(u"Москва"));
    }
}

QTEST_MAIN(TestCellTextLayouts)
#include "tst_celltextlayouts.moc"
