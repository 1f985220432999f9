#pragma once

#include <QDialog>

#include <functional>

class QKeyEvent;
class QPushButton;

// Modal results of a form.
namespace ModalResults {
inline constexpr int None = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
} // namespace ModalResults

// A dialog shown modally that ends with a modal result. A button given a result sets it on the
// dialog before its click handler runs; once the handler has returned, the dialog closes with the
// result unless the handler set it back to None (a refusal keeps the dialog open). A handler that
// fails also keeps the dialog open: its error is shown and the result goes back to None. The
// close button of the title bar gives Cancel.
//
// No button is a default or cancel button: Enter does not press a button that lacks the focus and
// Esc does not close the dialog. Enter and Space press the focused button, as the mouse does.
class ModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent = nullptr);

    // Set by the buttons and by handlers; read by the caller after ShowModal().
    int ModalResult = ModalResults::None;

    // Clicking `button` sets ModalResult to `result` (None for a button without one), runs
    // `handler` through the guard, then closes the dialog if ModalResult is not None.
    void SetButtonResult(QPushButton* button, int result, std::function<void()> handler = {});

    // Shows the dialog modally and returns the modal result it closed with.
    int ShowModal();

    // Ends the modal showing with `result`; Rejected (0) counts as Cancel.
    void done(int result) override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ButtonClicked(int result, const std::function<void()>& handler);
};
