#include "app/ProgramIcon.h"

#include "app/AfterFirstPaint.h"
#include "platform/PngPicture.h"

#include <QApplication>
#include <QString>
#include <QWidget>

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(PngPicture(QStringLiteral(":/app/tarvelo-%1.png").arg(size)));
    return icon;
}

void SetProgramIcon() {
    QApplication::setWindowIcon(ProgramIcon());
}

void SetProgramIconAfterFirstPaint(QWidget& window) {
#if defined(Q_OS_WIN)
    // There a window made without it would show the system's default icon until it came (the
    // toolkit's window class looks for an icon resource the program file does not name so), and
    // setting it costs little.
    (void)window;
    SetProgramIcon();
#else
    RunAfterFirstPaint(window, SetProgramIcon);
#endif
}
