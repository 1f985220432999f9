#include "app/ProgramIcon.h"

#include "platform/PngPicture.h"

#include <QApplication>
#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace {

// A window's icon is never painted by the window itself; a window that is not painted within this
// time (shown minimized, say) still has its icon by then.
constexpr int LatestMs = 1000;

// Sets the icon once, at the first paint of the window it watches or at the latest time, then goes.
class IconAfterFirstPaint : public QObject {
public:
    explicit IconAfterFirstPaint(QWidget& window)
        : QObject(&window) {
        qApp->installEventFilter(this);
        QTimer::singleShot(LatestMs, this, &IconAfterFirstPaint::Set);
        watched = &window;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // The paint event of each of the window's widgets comes in the same pass: the icon is
        // set when the pass is over.
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            static_cast<QWidget*>(object)->window() == watched) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &IconAfterFirstPaint::Set, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Set() {
        if (done)
            return;
        done = true;
        qApp->removeEventFilter(this);
        SetProgramIcon();
        deleteLater();
    }

    QWidget* watched = nullptr;
    bool done = false;
};

} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(PngPicture(QStringLiteral(":/app/tarvelo-%1.png").arg(size)));
    return icon;
}

void SetProgramIcon() {
    QApplication::setWindowIcon(ProgramIcon());
}

void SetProgramIconAfterFirstPaint(QWidget& window) {
#if defined(Q_OS_WIN)
    // There a window made without it would show the system's default icon until it came (the
    // toolkit's window class looks for an icon resource the program file does not name so), and
    // setting it costs little.
    (void)window;
    SetProgramIcon();
#else
    new IconAfterFirstPaint(window);
#endif
}
