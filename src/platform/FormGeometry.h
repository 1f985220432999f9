#pragma once

#include <QRect>

class QWidget;

// Where a window's outer rectangle goes on a screen's available area (both in the toolkit's
// device-independent pixels, so at any scale): where it is, if it fits; otherwise moved onto
// the area, and shrunk only where it is larger than the area.
QRect FittedOnScreen(const QRect& outer, const QRect& available);

// Keeps a top-level window wholly on the screen it opens on: each time it is shown, and once more
// when the window manager has framed it, its outer rectangle is fitted into the screen's
// available area (FittedOnScreen). Moves and resizes while it is shown are the user's.
void KeepOnScreen(QWidget* form);

// Places a top-level window by its outer rectangle, frame included, as the window was designed,
// and keeps it on its screen. Qt sizes the client area, and the frame is only known once the
// window manager has framed the window: until then the client takes the whole outer size, and it
// shrinks by the frame the first time the window is shown framed.
void SetOuterGeometry(QWidget* form, const QRect& outer);
