#pragma once

// The program's icon, for the application and all its windows. Its pictures are the app library's
// resources, drawn from the program's SVG at build time, so no SVG engine loads at start.

#include <QIcon>

class QWidget;

// Every size of the program's icon.
QIcon ProgramIcon();

// The program's icon for the application, and with it every window that has none of its own.
void SetProgramIcon();

// Sets the program's icon right after `window` has first painted itself (or after a second, if it
// is never painted). The X platform hands a window manager every size of a window's icon, each
// picture decoded, when it makes the window; set before the first show, that work would delay
// the first paint, which draws no icon. Set later, the window manager gets the icon as a change of
// the window's property, as when a program changes its icon. On Windows it is set at once.
void SetProgramIconAfterFirstPaint(QWidget& window);
