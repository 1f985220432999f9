#pragma once

#include <QDateTimeEdit>

class QStyleOptionComboBox;

// A date-time field with a drop-down calendar that holds one date-time value (days since
// 1899-12-30, the fraction the time of day) exactly as it was given. The user changes only the
// date: a typed, stepped or picked date replaces the held date and keeps the held time of day;
// a change to the hour or minute is not taken and the held value is shown again at once.
// The value is shown as "yyyy-MM-dd HH:mm" on the 24-hour clock. A click into a part selects it,
// so that typing replaces it. F4 or Alt+Down opens the calendar.
class DateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateTimePicker(QWidget* parent = nullptr);

    double DateTime() const { return held; }
    // Throws std::runtime_error("Failed to set calendar date or time") for a value the calendar
    // cannot show (not a number, or outside 1752-09-14 to 9999-12-31).
    void SetDateTime(double value);

    static bool CanShow(double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user changed the held value.
    void DateTimeEdited(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool OpensCalendar(const QKeyEvent& event);
    QStyleOptionComboBox ComboOption() const;
    void ShowCalendar();
    bool InTimeOfDay() const;
    void ShowHeld();
    void ShownChanged(const QDateTime& shown);

    double held = 0.0;
    bool showing = false;
};
