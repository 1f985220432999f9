#include "platform/RefusalSign.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

const QString SignName = QStringLiteral("RefusalSign");
constexpr int ShownMs = 5000;
constexpr int Gap = 4;

// Where the sign stands: level with the field, beside its window on the right, else on the
// left, else below or above it. A tool tip would stand under the field, on the next one, and
// take the click meant for it (measured under X: every time).
QPoint PlaceBeside(const QWidget& field, QSize size) {
    const QRect frame = field.window()->frameGeometry();
    const QRect room = field.screen()->availableGeometry();
    const int level = field.mapToGlobal(QPoint(0, (field.height() - size.height()) / 2)).y();
    const int left = field.mapToGlobal(QPoint(0, 0)).x();
    const QPoint places[] = {
        {frame.right() + 1 + Gap, level},
        {frame.left() - Gap - size.width(), level},
        {left, frame.bottom() + 1 + Gap},
        {left, frame.top() - Gap - size.height()},
    };
    for (const QPoint& place : places)
        if (room.contains(QRect(place, size)))
            return place;
    // No room outside the window: over it, where it still takes no input.
    const int rightmost = std::max(room.left(), room.left() + room.width() - size.width());
    return {std::clamp(places[0].x(), room.left(), rightmost), level};
}

class RefusalSign : public QLabel {
public:
    RefusalSign(QLineEdit& refused, const QString& explanation)
        : QLabel(explanation, &refused,
                 Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                     Qt::WindowDoesNotAcceptFocus)
        , field(refused) {
        setObjectName(SignName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        // Looks as a tool tip does.
        setPalette(QToolTip::palette());
        setFont(QToolTip::font());
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(2);
        hideSoon.setSingleShot(true);
        QObject::connect(&hideSoon, &QTimer::timeout, this, &QWidget::hide);
        QObject::connect(&field, &QLineEdit::textEdited, this, &QWidget::hide);
        field.installEventFilter(this);
        field.window()->installEventFilter(this);
    }

    void Show() {
        adjustSize();
        move(PlaceBeside(field, size()));
        // A window of its kind is mapped above the others.
        show();
        hideSoon.start(ShownMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Left, hidden or moved away from it, the field needs no more explaining.
        const QEvent::Type type = event->type();
        if (type == QEvent::Hide || (watched == &field && type == QEvent::FocusOut) ||
            (watched != &field && type == QEvent::Move))
            hide();
        return false;
    }

private:
    QLineEdit& field;
    QTimer hideSoon;
};

RefusalSign* SignOf(const QLineEdit* field) {
    // Only a sign has this name among the field's children.
    return static_cast<RefusalSign*>(
        field->findChild<QLabel*>(SignName, Qt::FindDirectChildrenOnly));
}

} // namespace

void SignRefusedInput(QLineEdit* field, const QString& explanation) {
    QObject::connect(field, &QLineEdit::inputRejected, field, [field, explanation] {
        QApplication::beep();
        RefusalSign* sign = SignOf(field);
        if (!sign)
            sign = new RefusalSign(*field, explanation);
        sign->Show();
    });
}

QWidget* ShownRefusalSign(const QLineEdit* field) {
    RefusalSign* sign = SignOf(field);
    return sign && sign->isVisible() ? sign : nullptr;
}
