#include "platform/FormGeometry.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

// Watches the window until its frame is known, then fits the client into the outer size once.
class OuterSizeKeeper : public QObject {
public:
    OuterSizeKeeper(QWidget* form, QSize outer)
        : QObject(form)
        , form(form)
        , outer(outer) {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form && IsPlacementEvent(event->type()) && form->isVisible())
            FitOnceFramed();
        return false;
    }

private:
    static bool IsPlacementEvent(QEvent::Type type) {
        return type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize;
    }

    void FitOnceFramed() {
        const QSize frame = form->frameGeometry().size() - form->geometry().size();
        if (frame.width() <= 0 && frame.height() <= 0)
            return; // not framed yet (or never: offscreen and frameless platforms)
        form->removeEventFilter(this);
        const QPoint topLeft = form->frameGeometry().topLeft();
        form->resize(outer - frame);
        form->move(topLeft);
        deleteLater();
    }

    QPointer<QWidget> form;
    QSize outer;
};

} // namespace

void SetOuterGeometry(QWidget* form, const QRect& outer) {
    form->resize(outer.size());
    // For a top-level window move() places the frame's corner.
    form->move(outer.topLeft());
    new OuterSizeKeeper(form, outer.size());
}
