#include "platform/SpinEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

constexpr int ButtonWidth = 16;
constexpr int FirstRepeatMs = 400;
constexpr int RepeatMs = 100;

} // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QLineEdit(parent)
    , DecimalSeparator(QLocale::system().decimalPoint())
    , upButton(MakeButton(Qt::UpArrow, +1))
    , downButton(MakeButton(Qt::DownArrow, -1)) {
    setTextMargins(0, 0, ButtonWidth, 0);
    SetValue(minValue);
}

QToolButton* SpinEdit::MakeButton(Qt::ArrowType arrow, int direction) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    // Named for screen readers; the Up and Down keys step the same way.
    button->setAccessibleName(direction > 0 ? QStringLiteral("Больше") : QStringLiteral("Меньше"));
    // QAbstractButton clicks on release over the button and repeats while it is held down.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(FirstRepeatMs);
    button->setAutoRepeatInterval(RepeatMs);
    connect(button, &QToolButton::pressed, this, [this] {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    });
    connect(button, &QToolButton::clicked, this, [this, direction] { Step(direction); });
    return button;
}

std::optional<std::int32_t> SpinEdit::ReadNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t SpinEdit::Value() const {
    return ReadNumber(text()).value_or(minValue);
}

void SpinEdit::SetValue(std::int64_t value) {
    const std::int64_t clamped = std::clamp<std::int64_t>(value, minValue, maxValue);
    setText(QString::number(clamped));
}

void SpinEdit::Step(int direction) {
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    SetValue(std::int64_t{Value()} + std::int64_t{direction} * increment);
}

bool SpinEdit::TakesCharacter(const QString& text) const {
    const QChar c = text.front();
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        return false;
    if (c.unicode() < 32)
        return true;
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
        c == QLatin1Char('-'))
        return true;
    return text == DecimalSeparator;
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        Step(+1);
        return;
    case Qt::Key_Down:
        Step(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        QApplication::beep();
        Q_EMIT KeyRefused();
        return;
    default:
        break;
    }
    // Ctrl+V, Ctrl+X and the like are control keys, and editing shortcuts.
    const bool shortcut =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && !event->text().isEmpty() && !TakesCharacter(event->text())) {
        QApplication::beep();
        Q_EMIT KeyRefused();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A popup (the context menu) or another window taking the activation is no leaving.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    const std::optional<std::int32_t> number = ReadNumber(text());
    if (number && (*number < minValue || *number > maxValue))
        SetValue(*number);
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceButtons();
}

void SpinEdit::PlaceButtons() {
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const int upHeight = inside.height() / 2;
    upButton->setGeometry(inside.right() - ButtonWidth + 1, inside.top(), ButtonWidth, upHeight);
    downButton->setGeometry(inside.right() - ButtonWidth + 1, inside.top() + upHeight, ButtonWidth,
                            inside.height() - upHeight);
}

QSize SpinEdit::sizeHint() const {
    // A line edit asks room for 17 letters x; this field needs room for its widest bound (and the
    // cursor after it), beside the buttons that the right text margin already leaves room for.
    const QFontMetrics metrics = fontMetrics();
    const int letters = 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int digits = std::max(metrics.horizontalAdvance(QString::number(minValue)),
                                metrics.horizontalAdvance(QString::number(maxValue))) +
                       metrics.horizontalAdvance(QLatin1Char('0'));
    const QSize hint = QLineEdit::sizeHint();
    return {hint.width() - letters + digits, hint.height()};
}
