#include "platform/RegionalSettingsWatch.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cwchar>
#endif

namespace {

#ifdef Q_OS_WIN
// The message Windows broadcasts after the user changed the regional settings.
bool RegionalSettingsChanged(const MSG& msg) {
    if (msg.message != WM_SETTINGCHANGE || msg.lParam == 0)
        return false;
    // The message carries the name of the changed section as a pointer in an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return std::wcscmp(reinterpret_cast<const wchar_t*>(msg.lParam), L"intl") == 0;
}

void AnnounceLocaleChange() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowType() != Qt::Desktop)
            QCoreApplication::postEvent(widget, new QEvent(QEvent::LocaleChange));
}
#endif

} // namespace

RegionalSettingsWatch::RegionalSettingsWatch() {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

RegionalSettingsWatch::~RegionalSettingsWatch() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool RegionalSettingsWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                              qintptr* /*result*/) {
#ifdef Q_OS_WIN
    if (eventType != "windows_generic_MSG" ||
        !RegionalSettingsChanged(*static_cast<const MSG*>(message)) || announcing)
        return false;
    // The broadcast arrives once for each top-level native window: the windows hear of it once,
    // after it was handled.
    announcing = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            announcing = false;
            AnnounceLocaleChange();
        },
        Qt::QueuedConnection);
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false; // the toolkit handles the message as before
}
