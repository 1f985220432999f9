// The 23-character departure-time form of the ticket file.

#include "format/DepartureText.h"
#include "store/TicketUnit.h"

#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Reference rounding from the full decimal expansion (a double has at most 767 significant
// digits): the first 15 digits, one more when the 16th is 5 or above.
std::string ExpandedAndRounded(double value) {
    if (value == 0)
        return " 0.00000000000000E+0000";
    char text[900];
    char* const end = std::to_chars(text, text + sizeof text, std::fabs(value),
                                    std::chars_format::scientific, 800)
                          .ptr;
    *end = 0;
    std::string digits = std::string(1, text[0]) + std::string(text + 2, 14);
    long long rounded = std::stoll(digits) + (text[16] >= '5' ? 1 : 0);
    int exponent = std::atoi(std::find(text, end, 'e') + 1);
    if (rounded == 1'000'000'000'000'000) {
        rounded /= 10;
        ++exponent;
    }
    const std::string r = std::to_string(rounded);
    char line[64];
    std::snprintf(line, sizeof line, "%c%c.%sE%c%04d", value < 0 ? '-' : ' ', r[0], r.c_str() + 1,
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    return line;
}

double FromBits(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

class DepartureTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void agreesWithFullExpansion_data();
    void agreesWithFullExpansion();
};

void DepartureTextTest::text_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    // Worked examples: 2016-06-15 12:53:01.756, 16:00, 18:00; 1899-12-30 12:00 and 00:00.
    QTest::newRow("12:53:01.756") << 42536.53682587963 << QByteArray(" 4.25365368258796E+0004");
    QTest::newRow("16:00") << 42536.666666666664 << QByteArray(" 4.25366666666667E+0004");
    QTest::newRow("18:00") << 42536.75 << QByteArray(" 4.25367500000000E+0004");
    QTest::newRow("noon of day 0") << 0.5 << QByteArray(" 5.00000000000000E-0001");
    QTest::newRow("zero") << 0.0 << QByteArray(" 0.00000000000000E+0000");
    QTest::newRow("negative zero") << -0.0 << QByteArray(" 0.00000000000000E+0000");
    QTest::newRow("negative") << -1.5 << QByteArray("-1.50000000000000E+0000");
    QTest::newRow("negative date") << -42536.75 << QByteArray("-4.25367500000000E+0004");
    // Exactly 4.10252824289551|4995...: a print rounded to 17 digits first would say ...552.
    QTest::newRow("16th digit 4 then 9s")
        << 41025.28242895515 << QByteArray(" 4.10252824289551E+0004");
    QTest::newRow("16th digit 4 then 9s, negative")
        << -32877.73789186815 << QByteArray("-3.28777378918681E+0004");
    // Exactly 4.00012290343625|5000997...
    QTest::newRow("16th digit 5 then zeros")
        << 40001.22903436255 << QByteArray(" 4.00012290343626E+0004");
    // An exact tie (the value holds exactly 16 digits): half up, not half to even.
    QTest::newRow("exact tie") << 123456789012344.5 << QByteArray(" 1.23456789012345E+0014");
    QTest::newRow("carry past the first digit")
        << 99999.99999999999 << QByteArray(" 1.00000000000000E+0005");
    QTest::newRow("carry below ten") << 9.9999999999999995 << QByteArray(" 1.00000000000000E+0001");
    QTest::newRow("first day of 1927 range") << 10000.0 << QByteArray(" 1.00000000000000E+0004");
    QTest::newRow("just below 100000") << 99999.999988426 << QByteArray(" 9.99999999884260E+0004");
    QTest::newRow("small") << 0.000123456789 << QByteArray(" 1.23456789000000E-0004");
    QTest::newRow("one millisecond") << 1.0 / 86'400'000.0 << QByteArray(" 1.15740740740741E-0008");
    // Rounded up, the four largest doubles would pass the largest double and could not be read
    // back: they are written rounded down.
    QTest::newRow("largest") << std::numeric_limits<double>::max()
                             << QByteArray(" 1.79769313486231E+0308");
    QTest::newRow("largest, negative")
        << -std::numeric_limits<double>::max() << QByteArray("-1.79769313486231E+0308");
    QTest::newRow("fourth largest: 16th digit 5")
        << 1.7976931348623151e308 << QByteArray(" 1.79769313486231E+0308");
    QTest::newRow("fifth largest: 16th digit 4")
        << 1.797693134862315e308 << QByteArray(" 1.79769313486231E+0308");
    QTest::newRow("rounds up to the largest written form")
        << 1.797693134862306e308 << QByteArray(" 1.79769313486231E+0308");
    QTest::newRow("below the largest, 16th digit 5")
        << 1.797693134862296e308 << QByteArray(" 1.79769313486230E+0308");
    QTest::newRow("smallest normal")
        << std::numeric_limits<double>::min() << QByteArray(" 2.22507385850720E-0308");
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<double>::denorm_min() << QByteArray(" 4.94065645841247E-0324");
    QTest::newRow("above the integer range") << 1e300 << QByteArray(" 1.00000000000000E+0300");
}

void DepartureTextTest::text() {
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(DepartureTimeText(value)), expected);
}

void DepartureTextTest::agreesWithFullExpansion_data() {
    QTest::addColumn<int>("range");
    QTest::newRow("date-times") << 0;
    QTest::newRow("any finite value") << 1;
    QTest::newRow("milliseconds") << 2;
}

void DepartureTextTest::agreesWithFullExpansion() {
    QFETCH(int, range);
    std::mt19937_64 random(20160615 + range);
    std::uniform_real_distribution<double> dates(-700000.0, 3000000.0);
    for (int i = 0; i < 100'000; ++i) {
        double value = 0;
        if (range == 0) {
            value = dates(random);
        } else if (range == 1) {
            do
                value = FromBits(random());
            while (!std::isfinite(value));
        } else {
            value = static_cast<double>(random() % 300'000'000'000) / 86'400'000.0;
        }
        const std::string expected = ExpandedAndRounded(value);
        if (DepartureTimeText(value) != expected)
            QFAIL(
                qPrintable(QString::asprintf("%.17g: got %s, expected %s", value,
                                             DepartureTimeText(value).c_str(), expected.c_str())));
    }
}

QTEST_GUILESS_MAIN(DepartureTextTest)
#include "departure_text_test.moc"
