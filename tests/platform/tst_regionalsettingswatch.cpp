// The regional settings read again when Windows announces that the user changed them.

#include "platform/RegionalSettings.h"
#include "platform/RegionalSettingsWatch.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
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

// What Windows sends to every top-level window after a change in the control panel. The
// offscreen platform of the tests has no native window to send it to: there it goes as the
// toolkit's window procedure hands it to the native event filters. (It cannot be posted.)
void AnnounceSettingChange(const wchar_t* area) {
    if (QGuiApplication::platformName() == u"windows") {
        DWORD_PTR answer = 0;
        QVERIFY(::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                      reinterpret_cast<LPARAM>(area), SMTO_ABORTIFHUNG, 5000,
                                      &answer));
        return;
    }
    MSG msg{};
    msg.message = WM_SETTINGCHANGE;
    msg.lParam = reinterpret_cast<LPARAM>(area);
    qintptr result = 0;
    QVERIFY(!QAbstractEventDispatcher::instance()->filterNativeEvent("windows_generic_MSG", &msg,
                                                                     &result));
}

// The user's short date pattern changed for a while, as in the control panel; it is the user's
// again when this goes, also after a failed check.
class ShortDateChange {
public:
    explicit ShortDateChange(const wchar_t* pattern) {
        wchar_t text[80]{};
        ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, text, 80);
        before = text;
        made = ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pattern);
    }
    ShortDateChange(const ShortDateChange&) = delete;
    ShortDateChange& operator=(const ShortDateChange&) = delete;
    ~ShortDateChange() { ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, before.c_str()); }
    bool Made() const { return made; }

private:
    std::wstring before;
    bool made = false;
};

} // namespace

class TestRegionalSettingsWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changeReadWhileRunning_data();
    void changeReadWhileRunning();
};

void TestRegionalSettingsWatch::changeReadWhileRunning_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("changes");
    QTest::newRow("regional settings") << QStringLiteral("intl") << 1;
    QTest::newRow("environment") << QStringLiteral("Environment") << 0;
}

void TestRegionalSettingsWatch::changeReadWhileRunning() {
    QFETCH(QString, area);
    QFETCH(int, changes);
    SettingsReader window;
    window.show();
    const RegionalSettingsWatch watch;
    const ShortDateChange change(L"dd.MM.yyyy");
    QVERIFY(change.Made());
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
}

QTEST_MAIN(TestRegionalSettingsWatch)
#include "tst_regionalsettingswatch.moc"
