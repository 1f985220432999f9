#pragma once

// The wait for a file that another program keeps locked, as the user meets it: the program's
// windows go on painting and their timers run, and after a short moment a small modal window
// says what the program waits for and lets the user cancel. No command can start during the
// wait: until that window is up the user's keys and clicks are held back and drops and closes
// refused, then the window is modal (the menu shortcuts are blocked while a modal window is
// open, and the toolkit refuses drops and closes on the windows it blocks).

#include <QPointer>

#include <chrono>

class QDialog;

class LockWaitWindow {
public:
    LockWaitWindow() = default;
    ~LockWaitWindow();
    LockWaitWindow(const LockWaitWindow&) = delete;
    LockWaitWindow& operator=(const LockWaitWindow&) = delete;

    // Between two tries, `waited` after the first: runs the event loop for a moment; false once
    // the user has cancelled.
    bool KeepWaiting(std::chrono::milliseconds waited);
    // The wait is over, with the lock or without: the window goes.
    void Ended();

    // A wait shorter than this shows no window: the lock of another save is usually gone by then.
    static constexpr std::chrono::milliseconds ShownAfter{400};

private:
    void Show();

    QPointer<QDialog> window;
    bool cancelled = false;
};
