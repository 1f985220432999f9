#pragma once

#include <functional>

class QWidget;

// Runs `work` once, right after `window` has first painted itself, or a second after the call if
// it is not painted by then (shown minimized, say). Work the first frame does not need waits so
// for it; the user is still looking at the new window when it runs.
void RunAfterFirstPaint(QWidget& window, std::function<void()> work);
