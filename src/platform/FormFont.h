#pragma once

#include <QFont>

// The font of every window: "MS Sans Serif", 16 pixels high. Where it is not installed, the first
// installed of a few common sans-serif faces that carry Cyrillic stands in, named alone: the face
// the toolkit would pick for the whole list, without its searches for the missing ones.
QFont FormFont();

class QMenuBar;

// The drop-down menus of `bar` in the bar's font. A drop-down menu is a window of its own and
// would take the application's smaller font rather than its window's.
void UseBarFontInMenus(QMenuBar* bar);
