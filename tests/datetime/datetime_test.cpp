// Date-time values against calendar dates and times of day.

#include "datetime/DateTime.h"

#include <QtTest>

#include <limits>

class DateTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void daysFromDate_data();
    void daysFromDate();
    void decode_data();
    void decode();
    void everyDayDecodesToItsDate();
};

void DateTimeTest::daysFromDate_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<qint64>("days");
    QTest::newRow("day 0") << 1899 << 12 << 30 << qint64(0);
    QTest::newRow("the Unix epoch") << 1970 << 1 << 1 << qint64(25'569);
    QTest::newRow("first day of year 1") << 1 << 1 << 1 << qint64(-693'593);
    QTest::newRow("last day of year 9999") << 9999 << 12 << 31 << qint64(2'958'465);
    QTest::newRow("1900 has no 29 February") << 1900 << 3 << 1 << qint64(61);
    QTest::newRow("2000 has") << 2000 << 2 << 29 << qint64(36'585);
    QTest::newRow("a day past the month's end") << 2023 << 2 << 29 << qint64(44'986); // 1 March
}

void DateTimeTest::daysFromDate() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(qint64, days);
    QCOMPARE(DaysFromDate(year, month, day), days);
}

void DateTimeTest::decode_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QString>("expected"); // yyyy-MM-dd hh:mm:ss.zzz
    QTest::newRow("noon of day 0") << 0.5 << true << "1899-12-30 12:00:00.000";
    QTest::newRow("before day 0: the fraction away from zero")
        << -1.25 << true << "1899-12-29 06:00:00.000";
    QTest::newRow("to the millisecond") << 42536.53682587963 << true << "2016-06-15 12:53:01.756";
    QTest::newRow("rounded to the next midnight")
        << 42536.0 + (86'400'000.0 - 0.4) / 86'400'000.0 << true << "2016-06-16 00:00:00.000";
    QTest::newRow("last millisecond of year 9999")
        << 2'958'465.0 + 86'399'999.0 / 86'400'000.0 << true << "9999-12-31 23:59:59.999";
    QTest::newRow("year 10000") << 2'958'466.0 << false << "";
    QTest::newRow("year 0") << -693'594.5 << false << "";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << "";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << "";
}

void DateTimeTest::decode() {
    QFETCH(double, value);
    QFETCH(bool, decodes);
    QFETCH(QString, expected);
    DateTimeParts parts;
    QCOMPARE(DecodeDateTime(value, parts), decodes);
    if (!decodes)
        return;
    const QString text =
        QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.Year, parts.Month, parts.Day,
                          parts.Hour, parts.Minute, parts.Second, parts.Millisecond);
    QCOMPARE(text, expected);
}

void DateTimeTest::everyDayDecodesToItsDate() {
    // QDate counts the same proleptic Gregorian calendar, so it serves as the oracle here.
    const QDate dayZero(1899, 12, 30);
    for (QDate date(1, 1, 1); date.year() <= 9999; date = date.addDays(1)) {
        const long long days = dayZero.daysTo(date);
        DateTimeParts parts;
        if (!DecodeDateTime(static_cast<double>(days) + (days < 0 ? -0.75 : 0.75), parts) ||
            QDate(parts.Year, parts.Month, parts.Day) != date || parts.Hour != 18 ||
            DaysFromDate(date.year(), date.month(), date.day()) != days)
            QFAIL(qPrintable(date.toString(Qt::ISODate)));
    }
}

QTEST_GUILESS_MAIN(DateTimeTest)
#include "datetime_test.moc"
