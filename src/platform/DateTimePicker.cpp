#include "platform/DateTimePicker.h"

#include "datetime/DateTime.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimeZone>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QDate FirstDate(1752, 9, 14);
const QDate LastDate(9999, 12, 31);

// A plain calendar date and time: no time zone, no daylight-saving gaps.
const QTimeZone& PlainTime() {
    static const QTimeZone utc = QTimeZone::utc();
    return utc;
}

long long DayOf(double value) {
    return static_cast<long long>(std::trunc(value));
}

QDate DateOfDay(long long day) {
    DateTimeParts parts;
    DecodeDateTime(static_cast<double>(day), parts);
    return QDate(parts.Year, parts.Month, parts.Day);
}

} // namespace

DateTimePicker::DateTimePicker(QWidget* parent)
    : QDateTimeEdit(parent) {
    // The shown value is a plain calendar date and time. Qt 6.7 gave the field a time zone and
    // deprecated setTimeSpec; Qt 6.4 has only setTimeSpec.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    setTimeZone(PlainTime());
#else
    setTimeSpec(Qt::UTC);
#endif
    // The format first: set after a value, it may reset the time.
    setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    setCalendarPopup(true);
    setDateTimeRange(QDateTime(FirstDate, QTime(0, 0), PlainTime()),
                     QDateTime(LastDate, QTime(23, 59, 59, 999), PlainTime()));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &DateTimePicker::ShownChanged);
    lineEdit()->installEventFilter(this);
    SetDateTime(NowDateTime());
}

bool DateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    // A click into the text leaves a text cursor in the part it hit, where typing would insert
    // rather than replace: the part is selected, as after Tab or the arrow keys.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
    return QDateTimeEdit::eventFilter(watched, event);
}

bool DateTimePicker::CanShow(double value) {
    DateTimeParts parts;
    if (!DecodeDateTime(value, parts))
        return false;
    const QDate date = DateOfDay(DayOf(value));
    return date.isValid() && date >= FirstDate && date <= LastDate;
}

void DateTimePicker::SetDateTime(double value) {
    if (!CanShow(value))
        throw std::runtime_error("Failed to set calendar date or time");
    held = value;
    ShowHeld();
}

void DateTimePicker::ShowHeld() {
    DateTimeParts parts;
    DecodeDateTime(held, parts);
    const QDate date = DateOfDay(DayOf(held));
    QTime time(parts.Hour, parts.Minute, parts.Second, parts.Millisecond);
    // A time of day within half a millisecond of midnight rounds into the next day; the held
    // day is the one shown.
    if (QDate(parts.Year, parts.Month, parts.Day) != date)
        time = QTime(23, 59, 59, 999);
    showing = true;
    setDateTime(QDateTime(date, time, PlainTime()));
    showing = false;
}

void DateTimePicker::ShownChanged(const QDateTime& shown) {
    if (showing)
        return;
    const QDate date = shown.date();
    const long long day = DaysFromDate(date.year(), date.month(), date.day());
    const bool dateChanged = day != DayOf(held);
    if (dateChanged)
        held = ReplaceDate(held, day);
    DateTimeParts parts;
    DecodeDateTime(held, parts);
    if (shown.time() != QTime(parts.Hour, parts.Minute, parts.Second, parts.Millisecond))
        ShowHeld();
    if (dateChanged)
        Q_EMIT DateTimeEdited(held);
}

bool DateTimePicker::InTimeOfDay() const {
    const Section section = currentSection();
    return section == HourSection || section == MinuteSection || section == SecondSection ||
           section == MSecSection || section == AmPmSection;
}

void DateTimePicker::keyPressEvent(QKeyEvent* event) {
    if (OpensCalendar(*event)) {
        event->accept();
        ShowCalendar();
        return;
    }
    const bool edits = !event->text().isEmpty() && event->text().front().isPrint();
    const bool erases = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (InTimeOfDay() && (edits || erases) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void DateTimePicker::stepBy(int steps) {
    if (InTimeOfDay())
        return;
    QDateTimeEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DateTimePicker::stepEnabled() const {
    if (InTimeOfDay())
        return StepNone;
    return QDateTimeEdit::stepEnabled();
}

void DateTimePicker::mousePressEvent(QMouseEvent* event) {
    // With the calendar shown as a drop-down, the toolkit tells the parts of the field apart by
    // the parts of a combo box, whose frame and text part share their numbers with the step-up
    // and step-down buttons: a click there would step the current section. Only the drop-down
    // arrow is passed on.
    const QStyleOptionComboBox option = ComboOption();
    const QStyle::SubControl part = style()->hitTestComplexControl(
        QStyle::CC_ComboBox, &option, event->position().toPoint(), this);
    if (part != QStyle::SC_ComboBoxArrow) {
        event->accept();
        return;
    }
    QDateTimeEdit::mousePressEvent(event);
}

// Room for the widest text the field shows, a line of its face and a pixel of margin around it,
// inside the frame and beside the drop-down arrow. Qt's own hints differ by version and ask for
// more than the text needs: Qt 6.4 measures the text alone and leaves the arrow out; Qt 6.8
// measures a combo box around a framed line edit (in the designed face 163 x 29, where the
// designed 155 x 28 leaves a text field of 132 x 24 for the widest text's 127 x 17).
QSize DateTimePicker::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    const int text = std::max(metrics.horizontalAdvance(textFromDateTime(minimumDateTime())),
                              metrics.horizontalAdvance(textFromDateTime(maximumDateTime())));
    // The style's frame and arrow around the text field, measured on a field of any size.
    QStyleOptionComboBox option = ComboOption();
    option.rect = QRect(0, 0, 400, 100);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    constexpr int Margin = 1;
    return {text + 2 * Margin + option.rect.width() - field.width(),
            metrics.height() + 2 * Margin + option.rect.height() - field.height()};
}

QSize DateTimePicker::minimumSizeHint() const {
    return sizeHint();
}

QStyleOptionComboBox DateTimePicker::ComboOption() const {
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    return option;
}

bool DateTimePicker::OpensCalendar(const QKeyEvent& event) {
    // The keys of every drop-down list: F4, and Alt+Down.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
           (event.key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

void DateTimePicker::ShowCalendar() {
    // The toolkit opens the calendar only for a press on the drop-down arrow, so the keys press it.
    const QStyleOptionComboBox option = ComboOption();
    const QPoint arrow =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QDateTimeEdit::mousePressEvent(&press);
}

bool DateTimePicker::focusNextPrevChild(bool next) {
    // Tab leaves the field, as in every other control; the arrow keys move between its parts.
    // QDateTimeEdit's own version would step through the sections, so it is skipped on purpose.
    return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call)
}
