#pragma once

// The program's icon, for the application and all its windows. Its pictures are the app library's
// resources, drawn from the program's SVG at build time, so no SVG engine loads at start.

#include "platform/PngPicture.h"

#include <QApplication>
#include <QIcon>
#include <QString>

inline void SetProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(PngPicture(QStringLiteral(":/app/tarvelo-%1.png").arg(size)));
    QApplication::setWindowIcon(icon);
}
