#include "platform/TableClipboard.h"

#include <QMimeData>
#include <QTest>

class TestTableClipboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsAsASpreadsheetTakesThem_data();
    void rowsAsASpreadsheetTakesThem();
    void formsAreWrittenWhenTheClipboardIsRead();
};

// Rows that count how often they are read.
class CountedRows : public CopiedRows {
public:
    qsizetype Count() const override { return 2; }
    QStringList Row(qsizetype row) const override {
        ++reads;
        return {QString::number(row), QStringLiteral("Сочи")};
    }
    mutable int reads = 0;
};

void TestTableClipboard::rowsAsASpreadsheetTakesThem_data() {
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cells");
    QTest::newRow("two rows of six cells")
        << QList<QStringList>{{"77", "15.06.2016 12:53:01", "Москва", "Дубай", "Эмирейтс",
                               "Первый"},
                              {"5", "05.03.2016", " Сочи ", "Казань", "", "Бизнес"}}
        << "77\t15.06.2016 12:53:01\tМосква\tДубай\tЭмирейтс\tПервый\n"
           "5\t05.03.2016\t Сочи \tКазань\t\tБизнес\n"
        << "<tr><td>77</td><td>15.06.2016 12:53:01</td><td>Москва</td><td>Дубай</td>"
           "<td>Эмирейтс</td><td>Первый</td></tr>\n"
           "<tr><td>5</td><td>05.03.2016</td><td> Сочи </td><td>Казань</td><td></td>"
           "<td>Бизнес</td></tr>\n";
    QTest::newRow("a tab and a quote in a cell")
        << QList<QStringList>{{"1", "a\tb", "c\"d", "<e>&"}} << "1\t\"a\tb\"\t\"c\"\"d\"\t<e>&\n"
        << "<tr><td>1</td><td>a\tb</td><td>c&quot;d</td><td>&lt;e&gt;&amp;</td></tr>\n";
}

void TestTableClipboard::rowsAsASpreadsheetTakesThem() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, text);
    QFETCH(QString, cells);
    const std::unique_ptr<QMimeData> data = RowsAsMimeData(rows);
    QCOMPARE(data->text(), text);
    QVERIFY(data->hasHtml());
    QVERIFY(
        data->html().contains(QStringLiteral("<table>\n") + cells + QStringLiteral("</table>")));
    QVERIFY(data->html().contains(QStringLiteral("charset=\"utf-8\"")));
}

void TestTableClipboard::formsAreWrittenWhenTheClipboardIsRead() {
    const auto rows = std::make_shared<CountedRows>();
    const std::unique_ptr<QMimeData> data = RowsAsMimeData(rows);
    QCOMPARE(data->formats(), (QStringList{"text/plain", "text/html"}));
    QVERIFY(data->hasText() && data->hasHtml());
    QCOMPARE(rows->reads, 0);
    // As another program reads it: bytes of a form by its name.
    QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("text/plain"))),
             QStringLiteral("0\tСочи\n1\tСочи\n"));
    QCOMPARE(rows->reads, 2);
    QVERIFY(QString::fromUtf8(data->data(QStringLiteral("text/html")))
                .contains(QStringLiteral("<tr><td>1</td><td>Сочи</td></tr>")));
    QVERIFY(data->data(QStringLiteral("image/png")).isEmpty());
}

QTEST_MAIN(TestTableClipboard)
#include "tst_tableclipboard.moc"
