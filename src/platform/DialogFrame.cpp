#include "platform/DialogFrame.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace {

// Some window managers keep a minimise button whatever the hints say (openbox does on every
// window). A minimised modal window would leave the program ignoring every input with nothing on
// screen to say why, so the window comes straight back.
class StaysUnminimised : public QObject {
public:
    explicit StaysUnminimised(QWidget* watched)
        : QObject(watched)
        , window(watched) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window && event->type() == QEvent::WindowStateChange &&
            window->isMinimized())
            QTimer::singleShot(0, window, [window = window] {
                window->showNormal();
                window->raise();
                window->activateWindow();
            });
        return false;
    }

private:
    QWidget* window;
};

// Room for the caption in the title bar: its text in a bold face (title bars usually use one)
// and the icon and close button beside it.
int CaptionWidth(const QWidget& window) {
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(window.windowTitle()) + 4 * metrics.height();
}

// A message box sizes itself to its layout, ignoring a minimum width, and has no public way to be
// made wider; a spacer across its layout widens it. Its layout has been a grid in every Qt 6 (6.4
// to 6.8); were it another, the box keeps its own width.
void WidenForCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int needed =
        CaptionWidth(box) - grid->contentsMargins().left() - grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

void SetCloseOnlyFrame(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    static constexpr const char* Kept = "staysUnminimised";
    if (!window->property(Kept).toBool()) {
        window->setProperty(Kept, true);
        new StaysUnminimised(window);
    }
}

int ExecMessageBox(QMessageBox& box) {
    SetCloseOnlyFrame(&box);
    WidenForCaption(box);
    return box.exec();
}
