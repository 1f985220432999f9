#include "platform/FormGeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

namespace {

// The window is looked at this often after a show until it stands where it should, for at most
// 500 looks (10 s and more): on a busy machine a window manager frames a window seconds late, and
// a window fitted before it is framed is left with its title bar above the screen. The toolkit
// learns the frame from the window manager some time after the window's last move or resize
// event, with no event of its own then. A framed window stops being looked at once it stands.
constexpr int PollMs = 20;
constexpr int PollCount = 500;
// A window manager answers the window's configure requests late, and may answer the first ones
// with the place it chose itself before the frame was known (a title bar above the screen's top).
// A request made while answers are pending is undone by them, so the window is moved only once
// its geometry has stood still for this many looks, and looked at again once it has settled.
constexpr int QuietLooks = 5;
constexpr int PlaceTries = 5;
// Unframed still, the window asks for the frame to be looked for again after 1, 2, 4, 8, ... quiet
// spells: soon for a window manager that is only a little late, and still seconds on for one that
// frames the window late on a busy machine (the toolkit would never see a frame that came after
// the last ask).

int FittedStart(int start, int length, int areaStart, int areaLength) {
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

QSize SizeOf(const QMargins& frame) {
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

// The window's frame. The widget keeps the frame its window had when the window manager last
// reported it moved or resized, and a report that changes nothing leaves it as it was: a move asked
// for before the window is mapped, which the window manager may carry out before it frames the
// window, leaves the widget unframed for good. The window itself looks for the frame anew after
// each configure notification, so it is asked first; while it knows none (a window shown again and
// not yet framed anew), the frame the widget last had stands.
QMargins FrameOf(const QWidget& form) {
    if (const QWindow* window = form.windowHandle()) {
        const QMargins frame = window->frameMargins();
        if (!frame.isNull())
            return frame;
    }
    const QRect client = form.geometry();
    const QRect outer = form.frameGeometry();
    return {client.left() - outer.left(), client.top() - outer.top(),
            outer.right() - client.right(), outer.bottom() - client.bottom()};
}

// The window's outer rectangle, frame included.
QRect OuterOf(const QWidget& form) {
    return form.geometry().marginsAdded(FrameOf(form));
}

// Watches one window: fits it on its screen when it is shown and again once it is framed and
// the window manager has placed it; the first time it is framed, a designed outer size becomes
// the client size less the frame.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* kept)
        : QObject(kept)
        , form(kept) {
        kept->installEventFilter(this);
        poll.setInterval(PollMs);
        connect(&poll, &QTimer::timeout, this, &ScreenKeeper::Look);
    }

    // The outer size the window was designed with, frame included.
    void SetDesignedOuterSize(QSize outer) { designedOuter = outer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != form)
            return false;
        if (event->type() == QEvent::Show) {
            Fit(OuterOf(*form));
            wantedTopLeft = OuterOf(*form).topLeft();
            state = State::AwaitingFrame;
            looksLeft = PollCount;
            quietLooks = 0;
            triesLeft = PlaceTries;
            unframedSpells = 0;
            poll.start();
            // Platforms that know the frame before the window is mapped (offscreen) have it now.
            if (Framed())
                FitOnceFramed();
        } else if (event->type() == QEvent::Hide) {
            Settle();
        }
        return false;
    }

private:
    enum class State { AwaitingFrame, Holding, Settled };

    bool Framed() const {
        const QSize frame = SizeOf(FrameOf(*form));
        return frame.width() > 0 || frame.height() > 0;
    }

    void Settle() {
        poll.stop();
        state = State::Settled;
    }

    void Look() {
        if (--looksLeft <= 0 || !form || !form->isVisible()) {
            Settle();
            return;
        }
        // The toolkit works the frame out anew when asked after a configure notification, and
        // keeps what it found until the next one: asked between the window manager's last
        // notification and its framing, it would never see the frame. So until the window is
        // framed only its client geometry is looked at, and the frame asked for once that is
        // still.
        const std::pair<QRect, QRect> now{form->geometry(),
                                          state == State::AwaitingFrame ? QRect() : OuterOf(*form)};
        quietLooks = now == lastSeen ? quietLooks + 1 : 0;
        lastSeen = now;
        if (quietLooks < QuietLooks)
            return;
        quietLooks = 0;
        if (state == State::AwaitingFrame) {
            FitOnceFramed();
            if (state == State::AwaitingFrame && std::has_single_bit(++unframedSpells))
                AskForFrame();
        } else if (OuterOf(*form) == placed || --triesLeft < 0) {
            Settle();
        } else {
            Place(placed);
        }
    }

    // The frame the window found may be from before the window manager framed it: a size asked
    // for and taken back again brings a configure notification (one for both, from a window
    // manager that answers them together), after which the window looks for the frame anew.
    void AskForFrame() {
        const QSize size = form->size();
        form->resize(size + QSize(0, 1));
        form->resize(size);
    }

    void FitOnceFramed() {
        if (!Framed())
            return; // not framed yet (or never: offscreen and frameless platforms)
        if (designedOuter) {
            form->resize(*designedOuter - SizeOf(FrameOf(*form)));
            designedOuter.reset();
        }
        // Where the window was to go, framed: a window manager that found the unframed window
        // too large for the place asked may have put it elsewhere.
        Fit(QRect(wantedTopLeft, OuterOf(*form).size()));
        placed = OuterOf(*form);
        state = State::Holding;
    }

    // Places the window at `outer` fitted on its screen.
    void Fit(const QRect& outer) {
        if (form->windowState() &
            (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return;
        QScreen* screen = QGuiApplication::screenAt(outer.center());
        if (!screen)
            screen = form->screen();
        if (!screen)
            return;
        Place(FittedOnScreen(outer, screen->availableGeometry()));
    }

    // Puts the frame at `outer`, unless it is there already. The client goes inside it by the
    // frame as the window knows it: move() would place the frame's corner by the widget's frame.
    void Place(const QRect& outer) {
        if (outer == OuterOf(*form))
            return;
        form->setGeometry(outer.marginsRemoved(FrameOf(*form)));
    }

    QPointer<QWidget> form;
    std::optional<QSize> designedOuter;
    QPoint wantedTopLeft;
    QRect placed;
    State state = State::Settled;
    QTimer poll;
    int looksLeft = 0;
    int quietLooks = 0;
    int triesLeft = 0;
    unsigned unframedSpells = 0;
    std::pair<QRect, QRect> lastSeen;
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
