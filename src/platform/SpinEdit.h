#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>

class QToolButton;

// A whole-number field with up and down buttons. Its value is its text read as a signed 32-bit
// number; a text that is no such number (any text may arrive by paste) reads as the lower bound.
// Setting a value clamps it to the bounds; leaving the field clamps a readable number too and
// leaves an unreadable text alone. From the keyboard only digits, signs, the decimal separator
// and control keys other than Enter are taken; other characters are refused with a beep.
// A button steps once when released over it, and repeats while held (after 400 ms, then every
// 100 ms); the Up and Down keys step as well.
class SpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The decimal separator that the keyboard may type: the user's regional setting, not the
    // program's Russian language.
    QString DecimalSeparator;

    std::int32_t Value() const;
    void SetValue(std::int64_t value);

    std::int32_t MinValue() const { return minValue; }
    std::int32_t MaxValue() const { return maxValue; }
    std::int32_t Increment() const { return increment; }
    void SetMinValue(std::int32_t value) {
        minValue = value;
        updateGeometry();
    }
    void SetMaxValue(std::int32_t value) {
        maxValue = value;
        updateGeometry();
    }
    void SetIncrement(std::int32_t value) { increment = value; }

    QToolButton* UpButton() const { return upButton; }
    QToolButton* DownButton() const { return downButton; }

    // The text read as a signed 32-bit whole number: leading blanks, an optional sign, digits.
    static std::optional<std::int32_t> ReadNumber(const QString& text);

    // Room for the widest bound and the buttons.
    QSize sizeHint() const override;

Q_SIGNALS:
    // A key was refused (and the beep sounded).
    void KeyRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool TakesCharacter(const QString& text) const;
    void Step(int direction);
    void PlaceButtons();
    QToolButton* MakeButton(Qt::ArrowType arrow, int direction);

    std::int32_t minValue = 1;
    std::int32_t maxValue = 1'000'000;
    std::int32_t increment = 1;
    QToolButton* upButton;
    QToolButton* downButton;
};
