#include "support/ProgramWindows.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

// Every window of the program opens wholly on the screen, whatever its size and scale. CTest runs
// the suite on screens of 1600 x 1000 and 1366 x 768 pixels, and of 2600 x 1600 at scale 2.

class TestScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { windows.Create(); }
    void cleanup() { windows.Destroy(); }
    void everyWindowOpensOnTheScreen();
    void searchWindowKeepsItsButtonsOnTheScreen();

private:
    ProgramWindows windows;
};

void TestScreens::everyWindowOpensOnTheScreen() {
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    QVERIFY(windows.ShowMain());
    QTRY_VERIFY(area.contains(windows.Main->frameGeometry()));
    windows.Main->MenuSearch->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(windows.Search.get()));
    QTRY_VERIFY(area.contains(windows.Search->frameGeometry()));
    windows.Editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(windows.Editor.get()));
    QTRY_VERIFY(area.contains(windows.Editor->frameGeometry()));
    windows.Editor->hide();
}

void TestScreens::searchWindowKeepsItsButtonsOnTheScreen() {
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    QVERIFY(windows.ShowMain());
    windows.Main->MenuSearch->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(windows.Search.get()));
    for (QWidget* control : {static_cast<QWidget*>(windows.Search->EditValue),
                             static_cast<QWidget*>(windows.Search->BtnFind),
                             static_cast<QWidget*>(windows.Search->BtnReset),
                             static_cast<QWidget*>(windows.Search->BtnClose)}) {
        const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
        QVERIFY2(area.contains(onScreen), qPrintable(control->objectName()));
    }
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
