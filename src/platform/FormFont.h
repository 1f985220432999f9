#pragma once

#include <QFont>

// The font of every window and message box: "MS Sans Serif", 16 pixels high. Where it is not
// installed or has no Cyrillic, the first installed of a few common sans-serif faces that carry
// Cyrillic stands in (the metric-compatible ones first), named alone: without the toolkit's
// searches for the missing ones.
QFont FormFont();

class QMenuBar;

// The drop-down menus of `bar` in the bar's font. A drop-down menu is a window of its own and
// would take the application's smaller font rather than its window's.
void UseBarFontInMenus(QMenuBar* bar);
