#include "platform/DateTimePicker.h"
#include "platform/FormFont.h"
#include "platform/SpinEdit.h"
#include "support/ProgramWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <QTest>

// Whatever face and scale the windows get, every label, button and field shows all it holds.
// The suite runs with the designed face and, from CTest, with DejaVu Sans alone at 1x and 2x.

namespace {

// The controls of a window's form (named in its .ui file), not the parts of composite controls.
QList<QWidget*> FormControls(QWidget* window) {
    QList<QWidget*> controls;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (widget->isVisibleTo(window))
            controls << widget;
    }
    return controls;
}

// A drop-down list asks for its longest item unless its form lets the drop-down part show that.
bool MustShowItsHint(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const SpinEdit*>(widget) || qobject_cast<const DateTimePicker*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

QRect InWindow(const QWidget* widget, const QRect& rect, const QWidget* window) {
    return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

// Where the label draws its text, in the window's coordinates.
QRect TextRect(const QLabel* label, const QWidget* window) {
    const QRect text = label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(),
                                                    static_cast<int>(label->alignment()),
                                                    label->isEnabled(), label->text());
    return InWindow(label, text, window);
}

bool Related(const QWidget* a, const QWidget* b) {
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void nothingIsCut_data();
    void nothingIsCut();

private:
    ProgramWindows windows;
};

void TestLayout::initTestCase() {
    const QString face = QFontInfo(FormFont()).family();
    qInfo() << "face" << face << "scale"
            << qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    // A run that limits the fonts names the face it expects, so that a font set-up gone wrong
    // cannot pass unnoticed.
    if (qEnvironmentVariableIsSet("TARVELO_LAYOUT_FACE"))
        QCOMPARE(face, qEnvironmentVariable("TARVELO_LAYOUT_FACE"));
    windows.Create();
    QVERIFY(windows.ShowMain());
    for (QWidget* window : {static_cast<QWidget*>(windows.Editor.get()),
                            static_cast<QWidget*>(windows.Search.get())}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
}

void TestLayout::cleanupTestCase() {
    windows.Destroy();
}

void TestLayout::nothingIsCut_data() {
    QTest::addColumn<QWidget*>("window");
    QTest::newRow("main window") << static_cast<QWidget*>(windows.Main.get());
    QTest::newRow("editor") << static_cast<QWidget*>(windows.Editor.get());
    QTest::newRow("search window") << static_cast<QWidget*>(windows.Search.get());
}

void TestLayout::nothingIsCut() {
    QFETCH(QWidget*, window);
    const QList<QWidget*> controls = FormControls(window);
    QVERIFY(!controls.isEmpty());
    for (QWidget* control : controls) {
        if (!MustShowItsHint(control))
            continue;
        const QSize hint = control->sizeHint();
        if (control->width() < hint.width() || control->height() < hint.height())
            QFAIL(qPrintable(QStringLiteral("%1 is %2x%3, needs %4x%5")
                                 .arg(control->objectName())
                                 .arg(control->width())
                                 .arg(control->height())
                                 .arg(hint.width())
                                 .arg(hint.height())));
    }
    for (QWidget* control : controls) {
        const auto* label = qobject_cast<QLabel*>(control);
        if (!label)
            continue;
        const QRect text = TextRect(label, window);
        for (QWidget* other : controls) {
            if (other == label || Related(other, label))
                continue;
            if (InWindow(other, other->rect(), window).intersects(text))
                QFAIL(qPrintable(QStringLiteral("the text of %1 runs under %2")
                                     .arg(label->objectName(), other->objectName())));
        }
    }
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
