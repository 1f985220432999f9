// Linked into every test program, so that each runs the same from its build folder with no
// environment as under CTest: on the offscreen platform with a desktop-sized screen, where the
// windows open at their designed places. A platform the environment names is kept; the bare
// offscreen platform gets the screen. Set before main(), which makes the application object.

#include <QByteArray>
#include <QtGlobal>

namespace {

struct DefaultScreen {
    DefaultScreen() {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() || platform == "offscreen")
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TARVELO_TEST_SCREEN);
    }
};

const DefaultScreen defaultScreen;

} // namespace
