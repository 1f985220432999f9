#include "app/AfterFirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// A window that is not painted within this time still gets the work done by then.
constexpr int LatestMs = 1000;

// Runs the work once, at the first paint of the window it watches or at the latest time, then
// goes with the window if that goes first.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> work)
        : QObject(&window)
        , watched(&window)
        , then(std::move(work)) {
        qApp->installEventFilter(this);
        QTimer::singleShot(LatestMs, this, &FirstPaintWatch::Run);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // The paint event of each of the window's widgets comes in the same pass: the work runs
        // when the pass is over.
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            static_cast<QWidget*>(object)->window() == watched) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &FirstPaintWatch::Run, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Run() {
        if (done)
            return;
        done = true;
        qApp->removeEventFilter(this);
        then();
        deleteLater();
    }

    QWidget* watched;
    std::function<void()> then;
    bool done = false;
};

} // namespace

void RunAfterFirstPaint(QWidget& window, std::function<void()> work) {
    new FirstPaintWatch(window, std::move(work));
}
