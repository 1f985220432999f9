// The wait for a file that another program keeps locked, as the user meets it.

#include "platform/LockWaitWindow.h"

#include "platform/DialogFrame.h"
#include "platform/FormFont.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long one pause between two tries lasts: short enough for a save that ends soon, long
// enough to leave the processor to others.
constexpr int PauseMs = 20;

// Until the wait window is up, a file dropped on a window or a window's close button would start
// a command in the middle of the one that waits: the toolkit holds back only keys and clicks
// (QEventLoop::ExcludeUserInputEvents), so these are refused here. Once the window is up, its
// modality refuses them.
class HoldBack : public QObject {
public:
    HoldBack() { qApp->installEventFilter(this); }
    ~HoldBack() override { qApp->removeEventFilter(this); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

LockWaitWindow::~LockWaitWindow() {
    Ended();
}

bool LockWaitWindow::KeepWaiting(std::chrono::milliseconds waited) {
    if (!cancelled && !window && waited >= ShownAfter)
        Show();
    if (cancelled)
        return false;
    QEventLoop pause;
    QTimer::singleShot(PauseMs, &pause, &QEventLoop::quit);
    if (window) {
        pause.exec();
        return !cancelled;
    }
    // A key or a click that came before the modal window would reach a command in the middle of
    // the one that waits: it is held back until the window is up, then the window takes it.
    const HoldBack held;
    pause.exec(QEventLoop::ExcludeUserInputEvents);
    return !cancelled;
}

void LockWaitWindow::Ended() {
    // Deleted later: Ended may run inside a handler of the window itself.
    if (window) {
        window->hide();
        window->deleteLater();
    }
    window = nullptr;
    cancelled = false;
}

void LockWaitWindow::Show() {
    auto* shown = new QDialog(QApplication::activeWindow());
    shown->setObjectName(QStringLiteral("LockWaitWindow"));
    shown->setFont(FormFont());
    shown->setWindowTitle(QStringLiteral("Файл занят"));
    shown->setWindowModality(Qt::ApplicationModal);
    SetCloseOnlyFrame(shown);
    auto* layout = new QVBoxLayout(shown);
    layout->addWidget(new QLabel(QStringLiteral("Файл занят другой программой. Ожидание…"), shown));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, shown);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    layout->addWidget(buttons);
    // Cancel, Esc and the close button all reject.
    QObject::connect(buttons, &QDialogButtonBox::rejected, shown, &QDialog::reject);
    QObject::connect(shown, &QDialog::rejected, shown, [this] { cancelled = true; });
    window = shown;
    shown->show();
}
