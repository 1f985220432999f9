#pragma once

#include <QRect>

class QWidget;

// Places a top-level window by its outer rectangle, frame included, as the window was designed.
// Qt sizes the client area, and the frame is only known once the window manager has framed the
// window: until then the client takes the whole outer size, and it shrinks by the frame the
// first time the window is shown framed. Later moves and resizes are the user's.
void SetOuterGeometry(QWidget* form, const QRect& outer);
