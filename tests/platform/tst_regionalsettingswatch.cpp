// The regional settings read again when Windows announces that the user changed them.

#include "platform/RegionalSettings.h"
#include "platform/RegionalSettingsWatch.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <windows.h>

#include <string>

namespace {

// A window that reads the settings again on a locale change, as the main window does.
class SettingsReader : public QWidget {
public:
    RegionalSettings Seen = SystemRegionalSettings();
    int Changes = 0;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LocaleChange) {
            ++Changes;
            Seen = SystemRegionalSettings();
        }
        QWidget::changeEvent(event);
    }
};

// What Windows sends to each of the program's top-level windows after a change in the control
// panel, as the toolkit's window procedure hands it to the native event filters. (It cannot be
// posted, and the offscreen platform of the tests has no native window to send it to.)
void AnnounceSettingChange(const wchar_t* area) {
    MSG msg{};
    msg.message = WM_SETTINGCHANGE;
    msg.lParam = reinterpret_cast<LPARAM>(area);
    qintptr result = 0;
    QVERIFY(!QAbstractEventDispatcher::instance()->filterNativeEvent("windows_generic_MSG", &msg,
                                                                     &result));
}

std::wstring ShortDateNow() {
    wchar_t text[80]{};
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, text, 80);
    return text;
}

} // namespace

class RegionalSettingsWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changeReadWhileRunning_data();
    void changeReadWhileRunning();
};

void RegionalSettingsWatchTest::changeReadWhileRunning_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("changes");
    QTest::newRow("regional settings") << QStringLiteral("intl") << 1;
    QTest::newRow("environment") << QStringLiteral("Environment") << 0;
}

void RegionalSettingsWatchTest::changeReadWhileRunning() {
    QFETCH(QString, area);
    QFETCH(int, changes);
    const std::wstring before = ShortDateNow();
    SettingsReader window;
    window.show();
    const RegionalSettingsWatch watch;
    QVERIFY(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, L"dd.MM.yyyy"));
    const std::wstring name = area.toStdWString();
    // Once for each top-level window: read once.
    AnnounceSettingChange(name.c_str());
    AnnounceSettingChange(name.c_str());
    if (changes > 0) {
        QTRY_COMPARE(window.Changes, changes);
        QCOMPARE(window.Seen.ShortDatePattern, QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(window.Seen.DateSeparator, QChar(u'.'));
    }
    // Both messages handled, and what they posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(window.Changes, changes);
    ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, before.c_str());
}

QTEST_MAIN(RegionalSettingsWatchTest)
#include "tst_regionalsettingswatch.moc"
