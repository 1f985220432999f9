#include "platform/ModalForm.h"

#include "platform/Guard.h"

#include <QKeyEvent>
#include <QPushButton>

ModalDialog::ModalDialog(QWidget* parent)
    : QDialog(parent) {}

void ModalDialog::SetButtonResult(QPushButton* button, int result, std::function<void()> handler) {
    // A button that stays the dialog's default would take Enter from every other control.
    button->setAutoDefault(false);
    button->setDefault(false);
    connect(button, &QPushButton::clicked, this,
            [this, result, handler = std::move(handler)] { ButtonClicked(result, handler); });
}

void ModalDialog::ButtonClicked(int result, const std::function<void()>& handler) {
    ModalResult = result;
    if (!RunGuarded(handler))
        ModalResult = ModalResults::None;
    if (ModalResult != ModalResults::None)
        done(ModalResult);
}

int ModalDialog::ShowModal() {
    ModalResult = ModalResults::None;
    exec();
    return ModalResult;
}

void ModalDialog::done(int result) {
    ModalResult = result == QDialog::Rejected ? ModalResults::Cancel : result;
    QDialog::done(ModalResult);
}

void ModalDialog::reject() {
    done(ModalResults::Cancel);
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->ignore();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled() &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return;
        }
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
