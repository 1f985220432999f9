#include "platform/FormGeometry.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// The windows' designed outer rectangles: the main window, the search window, the ticket editor
// (its client of 318 x 300 and a frame of a few pixels).
const QRect MainWindow(158, 204, 1085, 480);
const QRect SearchWindow(570, 15, 1093, 480);
const QRect Editor(787, 186, 324, 330);

} // namespace

class TestFormGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitsTheAvailableArea_data();
    void fitsTheAvailableArea();
    void shownWindowIsMovedOntoItsScreen();
    void designedPlaceIsKeptWhereItFits();
};

void TestFormGeometry::fitsTheAvailableArea_data() {
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    // Available areas in device-independent pixels: a 2600 x 1600 screen at scale 2 is
    // 1300 x 800 of them; a panel takes its strip off the area.
    const QRect wide(0, 0, 1920, 1080);
    const QRect laptop(0, 0, 1600, 1000);
    const QRect small(0, 0, 1366, 768);
    const QRect scaled(0, 0, 1300, 800);
    const QRect netbook(0, 27, 1024, 573);
    const QRect rightOfAnother(1920, 0, 1366, 768);

    QTest::newRow("main on 1920x1080") << MainWindow << wide << MainWindow;
    QTest::newRow("main on 1600x1000") << MainWindow << laptop << MainWindow;
    QTest::newRow("main on 1366x768") << MainWindow << small << MainWindow;
    QTest::newRow("main at scale 2") << MainWindow << scaled << QRect(158, 204, 1085, 480);
    QTest::newRow("main on a netbook, below its panel")
        << MainWindow << netbook << QRect(0, 120, 1024, 480);
    QTest::newRow("main on a second screen")
        << MainWindow << rightOfAnother << QRect(1920, 204, 1085, 480);

    QTest::newRow("search on 1920x1080") << SearchWindow << wide << SearchWindow;
    QTest::newRow("search on 1600x1000") << SearchWindow << laptop << QRect(507, 15, 1093, 480);
    QTest::newRow("search on 1366x768") << SearchWindow << small << QRect(273, 15, 1093, 480);
    QTest::newRow("search at scale 2") << SearchWindow << scaled << QRect(207, 15, 1093, 480);
    QTest::newRow("search on a netbook") << SearchWindow << netbook << QRect(0, 27, 1024, 480);

    QTest::newRow("editor on 1366x768") << Editor << small << Editor;
    QTest::newRow("editor at scale 2") << Editor << scaled << Editor;
    QTest::newRow("editor on a netbook") << Editor << netbook << QRect(700, 186, 324, 330);
    QTest::newRow("editor on a tiny screen")
        << Editor << QRect(0, 0, 300, 200) << QRect(0, 0, 300, 200);
    QTest::newRow("left of and above the area")
        << QRect(-50, -20, 100, 100) << small << QRect(0, 0, 100, 100);
}

void TestFormGeometry::fitsTheAvailableArea() {
    QFETCH(QRect, designed);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(FittedOnScreen(designed, available), fitted);
}

void TestFormGeometry::shownWindowIsMovedOntoItsScreen() {
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    QWidget form;
    SetOuterGeometry(&form, QRect(area.right() - 100, 10, 400, area.height() + 200));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(area.contains(form.frameGeometry()));
    // Moved, not shrunk, across; shrunk only where it is taller than the area.
    QCOMPARE(form.frameGeometry().width(), 400);
    QCOMPARE(form.frameGeometry().height(), area.height());

    // Hidden and moved off the screen, it comes back when shown again.
    form.hide();
    form.move(area.right() + 500, area.top());
    form.show();
    QTRY_VERIFY(area.contains(form.frameGeometry()));
}

void TestFormGeometry::designedPlaceIsKeptWhereItFits() {
    QWidget form;
    KeepOnScreen(&form);
    form.setGeometry(40, 50, 300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.geometry(), QRect(40, 50, 300, 200));
    // While it is shown, moving it is the user's.
    form.move(-100, 50);
    QTRY_COMPARE(form.pos(), QPoint(-100, 50));
}

QTEST_MAIN(TestFormGeometry)
#include "tst_formgeometry.moc"
