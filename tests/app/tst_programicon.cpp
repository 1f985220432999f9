#include "app/ProgramIcon.h"
#include "app/StartWindows.h"
#include "store/TicketUnit.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

QList<QSize> AllSizes() {
    QList<QSize> sizes;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        sizes.append(QSize(size, size));
    return sizes;
}

QList<QSize> SortedSizes(const QIcon& icon) {
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    return sizes;
}

} // namespace

class TestProgramIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyWindowEndsWithEverySize_data();
    void everyWindowEndsWithEverySize();
    void iconHasEverySizeAsDrawn();

private:
    std::unique_ptr<StartWindows> windows;
};

void TestProgramIcon::init() {
    QApplication::setWindowIcon(QIcon());
    TTicket::Clear();
    windows = std::make_unique<StartWindows>();
}

void TestProgramIcon::cleanup() {
    windows.reset();
    TTicket::Clear();
    QApplication::setWindowIcon(QIcon());
}

void TestProgramIcon::everyWindowEndsWithEverySize_data() {
    QTest::addColumn<bool>("shown");
    // As the program starts: set behind the main window's first paint.
    QTest::newRow("main window shown") << true;
    // Never painted (kept minimized, say): set all the same, a little later.
    QTest::newRow("main window never painted") << false;
}

// The main window, the ticket editor and the search window all end with the program's icon, in
// every size that frames, task bars and switchers ask for, as the native window has it.
void TestProgramIcon::everyWindowEndsWithEverySize() {
    QFETCH(bool, shown);
    SetProgramIconAfterFirstPaint(windows->Main);
    if (shown) {
        windows->Main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows->Main));
    }
    QTRY_COMPARE_WITH_TIMEOUT(SortedSizes(QApplication::windowIcon()), AllSizes(), 5000);
    QCOMPARE(SortedSizes(windows->Main.windowIcon()), AllSizes());
    QCOMPARE(SortedSizes(windows->Editor.windowIcon()), AllSizes());
    QCOMPARE(SortedSizes(windows->Search.windowIcon()), AllSizes());
    if (shown) {
        QVERIFY(windows->Main.windowHandle());
        QCOMPARE(SortedSizes(windows->Main.windowHandle()->icon()), AllSizes());
    }
    // The editor, shown after start-up, has it on its native window too.
    windows->Editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows->Editor));
    QCOMPARE(SortedSizes(windows->Editor.windowHandle()->icon()), AllSizes());
    windows->Editor.hide();
}

// Each size is a picture of its own size, not one picture scaled: a missing resource would come
// out as an empty picture.
void TestProgramIcon::iconHasEverySizeAsDrawn() {
    const QIcon icon = ProgramIcon();
    QCOMPARE(SortedSizes(icon), AllSizes());
    for (const QSize& size : AllSizes()) {
        const QPixmap picture = icon.pixmap(size);
        QCOMPARE(picture.size(), size);
        QVERIFY2(!picture.toImage().isNull(), qPrintable(QString::number(size.width())));
    }
}

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"
