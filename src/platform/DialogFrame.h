#pragma once

class QMessageBox;
class QWidget;

// The frame of the program's modal windows: a title bar with a close button only, no minimise
// and no maximise button, wherever the window manager honours the hints. Where it shows a
// minimise button anyway, minimising brings the window straight back: a minimised modal window
// would leave the program ignoring every input with nothing to show why.
void SetCloseOnlyFrame(QWidget* window);

// Shows a message box modally in that frame, at least as wide as its caption needs, and returns
// what exec() returns.
int ExecMessageBox(QMessageBox& box);
