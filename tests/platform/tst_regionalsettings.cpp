#include "platform/RegionalSettings.h"

#include "datetime/DateTime.h"
#include "support/DateTimeValues.h"
#include "support/RussianSettings.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

RegionalSettings American12(bool designatorFirst) {
    RegionalSettings settings;
    settings.ShortDatePattern = QStringLiteral("M/d/yyyy");
    settings.AmDesignator = QStringLiteral("AM");
    settings.PmDesignator = QStringLiteral("PM");
    settings.DesignatorFirst = designatorFirst;
    return settings;
}

} // namespace

Q_DECLARE_METATYPE(RegionalSettings)

class TestRegionalSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateTimeText_data();
    void dateTimeText();
    void valuesOutsideTheCalendarShowNothing();
    void readFromALocale_data();
    void readFromALocale();
    void cLocaleKeepsTheDefaults();
    void textMatchTellsWhatTheTextShows_data();
    void textMatchTellsWhatTheTextShows();
};

void TestRegionalSettings::dateTimeText_data() {
    QTest::addColumn<RegionalSettings>("settings");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    const RegionalSettings ru = RussianSettings();
    QTest::newRow("24-hour, no leading zero")
        << ru << At(2016, 3, 5, 9, 5, 37) << "05.03.2016 9:05:37";
    QTest::newRow("midnight shows the date alone") << ru << At(2016, 3, 5, 0, 0, 0) << "05.03.2016";
    QTest::newRow("milliseconds do not count")
        << ru << At(2016, 3, 5, 0, 0, 0, 500) << "05.03.2016";
    QTest::newRow("one second past midnight")
        << ru << At(2016, 3, 5, 0, 0, 1) << "05.03.2016 0:00:01";
    QTest::newRow("evening") << ru << At(2016, 3, 5, 23, 59, 59, 400) << "05.03.2016 23:59:59";
    QTest::newRow("before 1899-12-30") << ru << At(1899, 12, 29, 6, 0, 0) << "29.12.1899 6:00:00";
    QTest::newRow("year 1") << ru << At(1, 1, 1, 0, 0, 0) << "01.01.0001";

    RegionalSettings zero = ru;
    zero.LeadingZeroInHours = true;
    zero.TimeSeparator = u'.';
    QTest::newRow("leading zero, other separator")
        << zero << At(2016, 3, 5, 9, 5, 7) << "05.03.2016 09.05.07";

    const RegionalSettings after = American12(false);
    QTest::newRow("12-hour morning") << after << At(2024, 7, 4, 9, 5, 0) << "7/4/2024 9:05:00 AM";
    QTest::newRow("12-hour hour 0") << after << At(2024, 7, 4, 0, 30, 0) << "7/4/2024 12:30:00 AM";
    QTest::newRow("12-hour noon") << after << At(2024, 7, 4, 12, 0, 1) << "7/4/2024 12:00:01 PM";
    QTest::newRow("12-hour afternoon")
        << after << At(2024, 7, 4, 13, 0, 0) << "7/4/2024 1:00:00 PM";
    QTest::newRow("12-hour last hour")
        << after << At(2024, 7, 4, 23, 1, 2) << "7/4/2024 11:01:02 PM";
    const RegionalSettings before = American12(true);
    QTest::newRow("designator first")
        << before << At(2024, 7, 4, 13, 0, 0) << "7/4/2024 PM 1:00:00";
    QTest::newRow("designator first, midnight") << before << At(2024, 7, 4, 0, 0, 0) << "7/4/2024";

    QTest::newRow("defaults") << RegionalSettings{} << At(2016, 3, 5, 9, 5, 37)
                              << "3/5/16 9:05:37 am";

    RegionalSettings names = ru;
    names.ShortDatePattern = QStringLiteral("ddd d MMM yy 'г/'''");
    QTest::newRow("names, quoted text") << names << At(2016, 3, 5, 0, 0, 0) << "Sat 5 Mar 16 г/'";
    names.ShortDatePattern = QStringLiteral("dddd, d MMMM yyyy");
    QTest::newRow("long names") << names << At(2016, 3, 6, 0, 0, 0) << "Sunday, 6 March 2016";
}

void TestRegionalSettings::dateTimeText() {
    QFETCH(RegionalSettings, settings);
    QFETCH(double, value);
    QTEST(DateTimeText(value, settings), "text");
}

void TestRegionalSettings::valuesOutsideTheCalendarShowNothing() {
    const RegionalSettings settings = RussianSettings();
    QCOMPARE(DateTimeText(At(10000, 1, 1, 0, 0, 0), settings), QString());
    QCOMPARE(DateTimeText(-700000.0, settings), QString());
    QCOMPARE(DateTimeText(std::numeric_limits<double>::quiet_NaN(), settings), QString());
    QCOMPARE(DateTimeText(std::numeric_limits<double>::infinity(), settings), QString());
    QCOMPARE(DateTimeText(1e300, settings), QString());
}

void TestRegionalSettings::readFromALocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("ru_RU") << "ru_RU"
                           << "05.03.2016 09:05:37";
    QTest::newRow("de_DE") << "de_DE"
                           << "05.03.16 09:05:37";
    QTest::newRow("en_US") << "en_US"
                           << "3/5/16 9:05:37 AM";
}

void TestRegionalSettings::readFromALocale() {
    QFETCH(QString, locale);
    const RegionalSettings settings = RegionalSettingsOf(QLocale(locale));
    QTEST(DateTimeText(At(2016, 3, 5, 9, 5, 37), settings), "text");
    const QString hourFormat = QLocale(locale).timeFormat(QLocale::ShortFormat);
    QCOMPARE(settings.LeadingZeroInHours,
             hourFormat.contains(QStringLiteral("hh"), Qt::CaseInsensitive));
}

void TestRegionalSettings::cLocaleKeepsTheDefaults() {
    const RegionalSettings settings = RegionalSettingsOf(QLocale::c());
    QCOMPARE(DateTimeText(At(2016, 3, 5, 14, 5, 37), settings),
             QStringLiteral("3/5/16 2:05:37 pm"));
}

void TestRegionalSettings::textMatchTellsWhatTheTextShows_data() {
    QTest::addColumn<RegionalSettings>("settings");
    RegionalSettings named;
    // A date with blanks of its own, and of another length from day to day.
    named.ShortDatePattern = QStringLiteral("dddd d MMMM yyyy");
    RegionalSettings shortYear;
    shortYear.ShortDatePattern = QStringLiteral("d/M/yy");
    QTest::newRow("russian") << RussianSettings();
    QTest::newRow("12-hour clock") << American12(false);
    QTest::newRow("designator first") << American12(true);
    QTest::newRow("day and month names") << named;
    QTest::newRow("two-digit years") << shortYear;
}

// Every value against the text of every value, and a few texts no value shows: a value matches
// exactly the texts it is written as.
void TestRegionalSettings::textMatchTellsWhatTheTextShows() {
    QFETCH(RegionalSettings, settings);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<double> values{
        At(2016, 3, 5),
        At(2016, 3, 5, 0, 0, 0, 500), // the date alone
        At(2016, 3, 5, 0, 0, 1),
        At(2016, 3, 5, 9, 5, 37),
        At(2016, 3, 5, 21, 5, 37),
        At(2016, 3, 6, 9, 5, 37),
        At(1916, 3, 5, 9, 5, 37),          // the same text with two-digit years
        At(2016, 3, 5) - 0.4 / 86'400'000, // rounds up to the midnight of that day
        At(2016, 3, 5, 23, 59, 59, 999),
        -1.25,
        -2.0 + 0.4 / 86'400'000, // rounds to the midnight of 28 December 1899
        -0.5,
        0.0,
        At(1, 1, 1),
        At(9999, 12, 31, 23, 59, 59),
        1e9, // no date: an empty text
        nan,
    };
    QStringList texts{QString(), QStringLiteral("5"), QStringLiteral("x 9:05:37")};
    for (double value : values)
        texts << DateTimeText(value, settings);
    const DateTimeFormatter form(settings);
    for (const QString& text : texts) {
        DateTimeTextMatch match(form, text);
        for (double value : values) {
            const bool shows = DateTimeText(value, settings) == text;
            QVERIFY2(match.Matches(value) == shows,
                     qPrintable(QStringLiteral("%1 as \"%2\"").arg(value, 0, 'g', 17).arg(text)));
        }
    }
}

QTEST_GUILESS_MAIN(TestRegionalSettings)
#include "tst_regionalsettings.moc"
