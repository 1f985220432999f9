#pragma once

// Tells the windows when the user changes the regional settings while the program runs.
//
// Windows announces a change of the date and time formats with WM_SETTINGCHANGE and the text
// "intl"; Qt 6.4 turns that into no event at all. The watch posts a QEvent::LocaleChange to every
// top-level widget for it, which makes them read the settings again as on Linux. Elsewhere the
// toolkit sends that event itself, and the watch does nothing.

#include <QAbstractNativeEventFilter>

class RegionalSettingsWatch : public QAbstractNativeEventFilter {
public:
    // Watches from now on, until it goes; needs the application object.
    RegionalSettingsWatch();
    ~RegionalSettingsWatch() override;
    RegionalSettingsWatch(const RegionalSettingsWatch&) = delete;
    RegionalSettingsWatch& operator=(const RegionalSettingsWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool announcing = false;
};
