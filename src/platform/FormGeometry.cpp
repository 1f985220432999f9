#include "platform/FormGeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

int FittedStart(int start, int length, int areaStart, int areaLength) {
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

// Watches one window: fits it on its screen when it is shown and again once it is framed; the
// first time it is framed, a designed outer size becomes the client size less the frame.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* form)
        : QObject(form)
        , form(form) {
        form->installEventFilter(this);
    }

    // The outer size the window was designed with, frame included.
    void SetDesignedOuterSize(QSize outer) { designedOuter = outer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != form)
            return false;
        if (event->type() == QEvent::Show) {
            Fit(form->frameGeometry());
            wantedTopLeft = form->frameGeometry().topLeft();
            awaitingFrame = true;
            FitOnceFramed();
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                   awaitingFrame && form->isVisible()) {
            FitOnceFramed();
        }
        return false;
    }

private:
    QSize Frame() const { return form->frameGeometry().size() - form->geometry().size(); }

    void FitOnceFramed() {
        const QSize frame = Frame();
        if (frame.width() <= 0 && frame.height() <= 0)
            return; // not framed yet (or never: offscreen and frameless platforms)
        awaitingFrame = false;
        if (designedOuter) {
            form->resize(*designedOuter - frame);
            designedOuter.reset();
        }
        // Where the window was to go, framed: a window manager that found the unframed window
        // too large for the place asked may have put it elsewhere.
        Fit(QRect(wantedTopLeft, form->frameGeometry().size()));
    }

    // Places the window at `outer` fitted on its screen, unless it is there already.
    void Fit(const QRect& outer) {
        if (form->windowState() &
            (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return;
        QScreen* screen = QGuiApplication::screenAt(outer.center());
        if (!screen)
            screen = form->screen();
        if (!screen)
            return;
        const QRect fitted = FittedOnScreen(outer, screen->availableGeometry());
        const QRect now = form->frameGeometry();
        if (fitted == now)
            return;
        if (fitted.size() != now.size())
            form->resize(fitted.size() - Frame());
        // For a top-level window move() places the frame's corner.
        form->move(fitted.topLeft());
    }

    QPointer<QWidget> form;
    std::optional<QSize> designedOuter;
    QPoint wantedTopLeft;
    bool awaitingFrame = false;
};

} // namespace

QRect FittedOnScreen(const QRect& outer, const QRect& available) {
    const QSize size = outer.size().boundedTo(available.size());
    return QRect(FittedStart(outer.left(), size.width(), available.left(), available.width()),
                 FittedStart(outer.top(), size.height(), available.top(), available.height()),
                 size.width(), size.height());
}

void KeepOnScreen(QWidget* form) {
    new ScreenKeeper(form);
}

void SetOuterGeometry(QWidget* form, const QRect& outer) {
    form->resize(outer.size());
    // For a top-level window move() places the frame's corner.
    form->move(outer.topLeft());
    (new ScreenKeeper(form))->SetDesignedOuterSize(outer.size());
}
