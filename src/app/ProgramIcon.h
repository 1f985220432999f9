#pragma once

// The program's icon, for the application and all its windows. Its pictures are the resources of
// src/app/tarvelo.qrc, which whoever calls this links in.

#include <QApplication>
#include <QIcon>
#include <QSize>

inline void SetProgramIcon() {
    QIcon icon(QStringLiteral(":/app/tarvelo.svg"));
    icon.addFile(QStringLiteral(":/app/tarvelo-32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);
}
