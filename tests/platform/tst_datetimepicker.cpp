#include "datetime/DateTime.h"
#include "platform/DateTimePicker.h"
#include "support/DateTimeValues.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double TimeOfDay(double value) {
    return std::fabs(value - std::trunc(value));
}

} // namespace

class TestDateTimePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void holdsTheValueExactly_data();
    void holdsTheValueExactly();
    void showsTheTwentyFourHourClock_data();
    void showsTheTwentyFourHourClock();
    void refusesValuesTheCalendarCannotShow_data();
    void refusesValuesTheCalendarCannotShow();
    void typedDateKeepsTheTimeOfDay_data();
    void typedDateKeepsTheTimeOfDay();
    void timeOfDayCannotBeChanged_data();
    void timeOfDayCannotBeChanged();
    void dayPickedInTheCalendarKeepsTheTimeOfDay_data();
    void dayPickedInTheCalendarKeepsTheTimeOfDay();
    void clickOnTheFieldDoesNotStep_data();
    void clickOnTheFieldDoesNotStep();
    void tabLeavesTheField();
    void clickSelectsThePartItHits_data();
    void clickSelectsThePartItHits();
    void widestTextFitsTheField_data();
    void widestTextFitsTheField();

private:
    void EditSection(int section, const QString& typed, int key);

    DateTimePicker* picker = nullptr;
    std::unique_ptr<QWidget> window;
};

void TestDateTimePicker::init() {
    window = std::make_unique<QWidget>();
    picker = new DateTimePicker(window.get());
    picker->resize(200, 30);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    picker->setFocus();
}

// Selects a part of the field and types the text into it, or presses the key when there is one.
void TestDateTimePicker::EditSection(int section, const QString& typed, int key) {
    picker->setSelectedSection(static_cast<QDateTimeEdit::Section>(section));
    if (key)
        QTest::keyClick(picker, static_cast<Qt::Key>(key));
    else
        QTest::keyClicks(picker, typed);
}

void TestDateTimePicker::holdsTheValueExactly_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("afternoon") << At(2024, 3, 3, 13, 5);
    QTest::newRow("seconds and milliseconds") << At(2024, 3, 3, 13, 5, 42, 917);
    QTest::newRow("finer than a millisecond") << 45354.123456789123;
    QTest::newRow("before 1899-12-30") << -1.25;
    QTest::newRow("day zero") << 0.0;
    QTest::newRow("first day shown") << At(1752, 9, 14, 0, 0);
    QTest::newRow("last millisecond shown") << At(9999, 12, 31, 23, 59, 59, 999);
}

void TestDateTimePicker::holdsTheValueExactly() {
    QFETCH(double, value);
    picker->SetDateTime(value);
    QVERIFY(SameBits(picker->DateTime(), value));
}

void TestDateTimePicker::showsTheTwentyFourHourClock_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("afternoon") << At(2024, 3, 3, 13, 5) << "2024-03-03 13:05";
    QTest::newRow("night") << At(2024, 3, 3, 1, 5) << "2024-03-03 01:05";
    QTest::newRow("midnight") << At(2024, 3, 3, 0, 0) << "2024-03-03 00:00";
    QTest::newRow("before 1899-12-30") << -1.25 << "1899-12-29 06:00";
    QTest::newRow("half a millisecond before midnight stays on its day")
        << (45354.0 + (86'400'000.0 - 0.25) / 86'400'000.0) << "2024-03-03 23:59";
}

void TestDateTimePicker::showsTheTwentyFourHourClock() {
    QFETCH(double, value);
    QFETCH(QString, shown);
    picker->SetDateTime(value);
    QCOMPARE(picker->text(), shown);
}

void TestDateTimePicker::refusesValuesTheCalendarCannotShow_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("day before the first") << At(1752, 9, 13, 23, 59);
    QTest::newRow("year 1") << At(1, 1, 1, 0, 0);
    QTest::newRow("year 10000") << At(9999, 12, 31, 0, 0) + 1.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("huge") << 1e300;
}

void TestDateTimePicker::refusesValuesTheCalendarCannotShow() {
    QFETCH(double, value);
    const double before = At(2024, 3, 3, 13, 5);
    picker->SetDateTime(before);
    const QString shownBefore = picker->text();
    try {
        picker->SetDateTime(value);
        QFAIL("no error");
    } catch (const std::exception& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Failed to set calendar date or time"));
    }
    QVERIFY(SameBits(picker->DateTime(), before));
    QCOMPARE(picker->text(), shownBefore);
}

void TestDateTimePicker::typedDateKeepsTheTimeOfDay_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("day");
    QTest::newRow("day typed") << int(QDateTimeEdit::DaySection) << "15" << 0 << "2024-03-15 13:05"
                               << qint64(DaysFromDate(2024, 3, 15));
    QTest::newRow("month typed") << int(QDateTimeEdit::MonthSection) << "11" << 0
                                 << "2024-11-03 13:05" << qint64(DaysFromDate(2024, 11, 3));
    QTest::newRow("year typed") << int(QDateTimeEdit::YearSection) << "1850" << 0
                                << "1850-03-03 13:05" << qint64(DaysFromDate(1850, 3, 3));
    QTest::newRow("day stepped up") << int(QDateTimeEdit::DaySection) << "" << int(Qt::Key_Up)
                                    << "2024-03-04 13:05" << qint64(DaysFromDate(2024, 3, 4));
    QTest::newRow("year stepped down") << int(QDateTimeEdit::YearSection) << "" << int(Qt::Key_Down)
                                       << "2023-03-03 13:05" << qint64(DaysFromDate(2023, 3, 3));
}

void TestDateTimePicker::typedDateKeepsTheTimeOfDay() {
    QFETCH(int, section);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QFETCH(qint64, day);
    const double loaded = At(2024, 3, 3, 13, 5, 42, 917) + 1e-9;
    picker->SetDateTime(loaded);
    EditSection(section, typed, key);
    QCOMPARE(picker->text(), shown);
    const double held = picker->DateTime();
    QCOMPARE(static_cast<qint64>(std::trunc(held)), day);
    QCOMPARE(TimeOfDay(held), TimeOfDay(ReplaceDate(loaded, day)));
    DateTimeParts parts;
    QVERIFY(DecodeDateTime(held, parts));
    QCOMPARE(parts.Hour * 3'600'000 + parts.Minute * 60'000 + parts.Second * 1000 +
                 parts.Millisecond,
             13 * 3'600'000 + 5 * 60'000 + 42 * 1000 + 917);
}

void TestDateTimePicker::timeOfDayCannotBeChanged_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::newRow("hour typed") << int(QDateTimeEdit::HourSection) << "09" << 0;
    QTest::newRow("minute typed") << int(QDateTimeEdit::MinuteSection) << "30" << 0;
    QTest::newRow("hour stepped") << int(QDateTimeEdit::HourSection) << "" << int(Qt::Key_Up);
    QTest::newRow("minute stepped") << int(QDateTimeEdit::MinuteSection) << "" << int(Qt::Key_Down);
    QTest::newRow("hour erased") << int(QDateTimeEdit::HourSection) << "" << int(Qt::Key_Backspace);
    QTest::newRow("minute page up")
        << int(QDateTimeEdit::MinuteSection) << "" << int(Qt::Key_PageUp);
}

void TestDateTimePicker::timeOfDayCannotBeChanged() {
    QFETCH(int, section);
    QFETCH(QString, typed);
    QFETCH(int, key);
    const double loaded = At(2024, 3, 3, 13, 5, 42, 917);
    picker->SetDateTime(loaded);
    EditSection(section, typed, key);
    QCOMPARE(picker->text(), QStringLiteral("2024-03-03 13:05"));
    QVERIFY(SameBits(picker->DateTime(), loaded));
}

void TestDateTimePicker::dayPickedInTheCalendarKeepsTheTimeOfDay_data() {
    // Key_unknown: a click on the drop-down arrow.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("click on the arrow") << int(Qt::Key_unknown) << int(Qt::NoModifier);
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

void TestDateTimePicker::dayPickedInTheCalendarKeepsTheTimeOfDay() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const double loaded = At(2024, 3, 3, 13, 5, 42, 917);
    picker->SetDateTime(loaded);
    if (key == Qt::Key_unknown) {
        // The drop-down arrow stands at the right end.
        QTest::mouseClick(picker, Qt::LeftButton, {},
                          QPoint(picker->width() - 6, picker->height() / 2));
    } else {
        QTest::keyClick(picker, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    }
    QCalendarWidget* calendar = picker->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // The keys go where a user's would: to the part of the calendar that has the focus.
    QTRY_VERIFY(QApplication::focusWidget() && calendar->isAncestorOf(QApplication::focusWidget()));
    QWidget* grid = QApplication::focusWidget();
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(picker->text(), QStringLiteral("2024-03-11 13:05"));
    const double held = picker->DateTime();
    QCOMPARE(static_cast<qint64>(std::trunc(held)), qint64(DaysFromDate(2024, 3, 11)));
    QCOMPARE(TimeOfDay(held), TimeOfDay(ReplaceDate(loaded, DaysFromDate(2024, 3, 11))));
}

void TestDateTimePicker::clickOnTheFieldDoesNotStep_data() {
    QTest::addColumn<QPoint>("where");
    QTest::newRow("frame, top left") << QPoint(0, 0);
    QTest::newRow("frame, bottom") << QPoint(60, 29);
    QTest::newRow("inside the frame") << QPoint(3, 3);
}

void TestDateTimePicker::clickOnTheFieldDoesNotStep() {
    QFETCH(QPoint, where);
    const double loaded = At(2024, 3, 3, 13, 5);
    picker->SetDateTime(loaded);
    QTest::mousePress(picker, Qt::LeftButton, {}, where);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, where);
    QTest::mouseClick(picker->findChild<QLineEdit*>(), Qt::LeftButton);
    QCOMPARE(picker->text(), QStringLiteral("2024-03-03 13:05"));
    QVERIFY(SameBits(picker->DateTime(), loaded));
}

void TestDateTimePicker::tabLeavesTheField() {
    auto* next = new QLineEdit(window.get());
    next->move(0, 40);
    next->show();
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClick(picker, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
}

void TestDateTimePicker::clickSelectsThePartItHits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The click lands inside the part's characters in "2024-03-03 13:05".
    QTest::newRow("year") << "20"
                          << "2031"
                          << "2031-03-03 13:05";
    QTest::newRow("month") << "2024-0"
                           << "11"
                           << "2024-11-03 13:05";
    QTest::newRow("day") << "2024-03-0"
                         << "25"
                         << "2024-03-25 13:05";
}

void TestDateTimePicker::clickSelectsThePartItHits() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    picker->SetDateTime(At(2024, 3, 3, 13, 5, 7, 250));
    picker->clearFocus();
    auto* text = picker->findChild<QLineEdit*>();
    // The first point where a click puts the cursor after `before`.
    QPoint where(0, text->height() / 2);
    while (where.x() < text->width() && text->cursorPositionAt(where) < before.size())
        where.rx()++;
    QTest::mouseClick(text, Qt::LeftButton, {}, where);
    QVERIFY(picker->hasFocus());
    QTest::keyClicks(picker, typed);
    QCOMPARE(picker->text(), shown);
    QCOMPARE(TimeOfDay(picker->DateTime()), TimeOfDay(At(2024, 3, 3, 13, 5, 7, 250)));
}

// The field at the size it asks for shows the widest value whole, in any face, on Qt 6.4 and 6.8
// alike (they measure a field with a drop-down calendar differently).
void TestDateTimePicker::widestTextFitsTheField_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::newRow("designed face") << "Liberation Sans" << 16;
    QTest::newRow("larger face") << "DejaVu Sans" << 20;
}

void TestDateTimePicker::widestTextFitsTheField() {
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFont face(family);
    face.setPixelSize(pixels);
    picker->setFont(face);
    picker->SetDateTime(At(9999, 12, 31, 23, 59));
    picker->resize(picker->sizeHint());
    QCoreApplication::processEvents();
    const auto* text = picker->findChild<QLineEdit*>();
    QVERIFY(text);
    QVERIFY2(text->width() > text->fontMetrics().horizontalAdvance(text->text()),
             qPrintable(QStringLiteral("%1 px for %2").arg(text->width()).arg(text->text())));
    QVERIFY(text->height() >= text->fontMetrics().height() + 2);
    QVERIFY(text->geometry().right() < picker->width());
}

QTEST_MAIN(TestDateTimePicker)
#include "tst_datetimepicker.moc"
