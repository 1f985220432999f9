#pragma once

#include <QFont>

// The font of every window: "MS Sans Serif", 16 pixels high, with common sans-serif faces that
// carry Cyrillic standing in where it is not installed.
QFont FormFont();
