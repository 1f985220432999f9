#include "platform/SpinEdit.h"
#include "support/Typing.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A number field beside another control, so that the focus can leave it.
struct Form {
    QWidget Window;
    SpinEdit* Spin = new SpinEdit(&Window);
    QLineEdit* Other = new QLineEdit(&Window);

    Form() {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Spin);
        layout->addWidget(Other);
        Window.show();
        Window.activateWindow();
        // Constructors cannot fail a test: the cases find a window that is not active.
        (void)QTest::qWaitForWindowActive(&Window);
    }
};

// The width left for the text between the frame, the text margins and the buttons.
struct TextArea : SpinEdit {
    int Width() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        // The line edit keeps two more pixels free on either side.
        return contents.marginsRemoved(textMargins()).width() - 4;
    }
};

} // namespace

class TestSpinEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readsText_data();
    void readsText();
    void setValueClamps_data();
    void setValueClamps();
    void keyboardTakesOnlyNumberCharacters_data();
    void keyboardTakesOnlyNumberCharacters();
    void pasteTakesAnyText();
    void leavingTheFieldClamps_data();
    void leavingTheFieldClamps();
    void arrowKeysStep_data();
    void arrowKeysStep();
    void buttonStepsOnReleaseAndTakesTheFocus();
    void releaseOutsideTheButtonDoesNotStep();
    void holdingTheButtonRepeats();
    void sizeHintShowsTheWidestBound_data();
    void sizeHintShowsTheWidestBound();
};

void TestSpinEdit::init() {
    QLocale::setDefault(QLocale::c());
}

void TestSpinEdit::readsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("leading blanks") << "  12" << 12;
    QTest::newRow("outside the bounds is read as it is") << "2000000" << 2000000;
    QTest::newRow("lowest 32-bit number") << "-2147483648" << -2147483647 - 1;
    QTest::newRow("highest 32-bit number") << "2147483647" << 2147483647;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("lone sign") << "-" << 1;
    QTest::newRow("decimal separator") << "1.5" << 1;
    QTest::newRow("just above 32 bits") << "2147483648" << 1;
    QTest::newRow("too many digits") << "99999999999999999999" << 1;
    QTest::newRow("trailing blank") << "12 " << 1;
    QTest::newRow("letters") << "abc" << 1;
    QTest::newRow("two signs") << "+-3" << 1;
    QTest::newRow("non-ASCII digits") << "\u0663" << 1;
}

void TestSpinEdit::readsText() {
    QFETCH(QString, text);
    QFETCH(int, value);
    SpinEdit spin;
    spin.setText(text);
    QCOMPARE(spin.Value(), value);
}

void TestSpinEdit::setValueClamps_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("below") << qint64{0} << "1";
    QTest::newRow("negative") << qint64{-7} << "1";
    QTest::newRow("inside") << qint64{777} << "777";
    QTest::newRow("upper bound") << qint64{1000000} << "1000000";
    QTest::newRow("above") << qint64{5000000} << "1000000";
}

void TestSpinEdit::setValueClamps() {
    QFETCH(qint64, value);
    QFETCH(QString, shown);
    SpinEdit spin;
    spin.SetValue(value);
    QCOMPARE(spin.text(), shown);
}

void TestSpinEdit::keyboardTakesOnlyNumberCharacters_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("refused");
    QTest::newRow("digits and signs") << "C"
                                      << "+-09"
                                      << "+-09" << 0;
    QTest::newRow("letters") << "C"
                             << "1a2"
                             << "12" << 1;
    QTest::newRow("cyrillic") << "C"
                              << "1ж"
                              << "1" << 1;
    QTest::newRow("space") << "C"
                           << "1 "
                           << "1" << 1;
    QTest::newRow("point in an English locale") << "en_US"
                                                << "1.5"
                                                << "1.5" << 0;
    QTest::newRow("comma in an English locale") << "en_US"
                                                << "1,5"
                                                << "15" << 1;
    QTest::newRow("comma in a Russian locale") << "ru_RU"
                                               << "1,5"
                                               << "1,5" << 0;
    QTest::newRow("point in a Russian locale") << "ru_RU"
                                               << "1.5"
                                               << "15" << 1;
}

void TestSpinEdit::keyboardTakesOnlyNumberCharacters() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, refused);
    Form form;
    form.Spin->DecimalSeparator = QLocale(locale).decimalPoint();
    form.Spin->clear();
    form.Spin->setFocus();
    QSignalSpy refusals(form.Spin, &SpinEdit::KeyRefused);
    TypeText(form.Spin, typed);
    QCOMPARE(form.Spin->text(), shown);
    QCOMPARE(refusals.size(), refused);
}

void TestSpinEdit::pasteTakesAnyText() {
    Form form;
    form.Spin->setFocus();
    form.Spin->selectAll();
    QSignalSpy refusals(form.Spin, &SpinEdit::KeyRefused);
    QApplication::clipboard()->setText(QStringLiteral("двенадцать"));
    QTest::keyClick(form.Spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.Spin->text(), QStringLiteral("двенадцать"));
    QCOMPARE(form.Spin->Value(), 1);
    QTest::keyClick(form.Spin, Qt::Key_Return);
    QCOMPARE(refusals.size(), 1);
}

void TestSpinEdit::leavingTheFieldClamps_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("zero") << "0"
                          << "1";
    QTest::newRow("negative") << "-5"
                              << "1";
    QTest::newRow("above") << "2000000"
                           << "1000000";
    QTest::newRow("inside stays as typed") << "+0500"
                                           << "+0500";
    QTest::newRow("lone sign stays") << "-"
                                     << "-";
    QTest::newRow("empty stays") << ""
                                 << "";
    QTest::newRow("too many digits stay") << "99999999999"
                                          << "99999999999";
}

void TestSpinEdit::leavingTheFieldClamps() {
    QFETCH(QString, typed);
    QFETCH(QString, after);
    Form form;
    form.Spin->setFocus();
    form.Spin->clear();
    TypeText(form.Spin, typed);
    QTest::keyClick(&form.Window, Qt::Key_Tab);
    QVERIFY(form.Other->hasFocus());
    QCOMPARE(form.Spin->text(), after);
}

void TestSpinEdit::arrowKeysStep_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("up") << "5" << int(Qt::Key_Up) << "6";
    QTest::newRow("down") << "5" << int(Qt::Key_Down) << "4";
    QTest::newRow("up at the upper bound") << "1000000" << int(Qt::Key_Up) << "1000000";
    QTest::newRow("down at the lower bound") << "1" << int(Qt::Key_Down) << "1";
    QTest::newRow("unreadable counts as 1") << "abc" << int(Qt::Key_Up) << "2";
    QTest::newRow("above the bound steps back in") << "2000000" << int(Qt::Key_Down) << "1000000";
    QTest::newRow("highest 32-bit number") << "2147483647" << int(Qt::Key_Up) << "1000000";
}

void TestSpinEdit::arrowKeysStep() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, after);
    Form form;
    form.Spin->setFocus();
    form.Spin->setText(text);
    QTest::keyClick(form.Spin, static_cast<Qt::Key>(key));
    QCOMPARE(form.Spin->text(), after);
}

void TestSpinEdit::buttonStepsOnReleaseAndTakesTheFocus() {
    Form form;
    form.Other->setFocus();
    form.Spin->SetValue(10);
    QTest::mousePress(form.Spin->UpButton(), Qt::LeftButton);
    QCOMPARE(form.Spin->text(), QStringLiteral("10"));
    QVERIFY(form.Spin->hasFocus());
    QTest::mouseRelease(form.Spin->UpButton(), Qt::LeftButton);
    QCOMPARE(form.Spin->text(), QStringLiteral("11"));
    QTest::mouseClick(form.Spin->DownButton(), Qt::LeftButton);
    QTest::mouseClick(form.Spin->DownButton(), Qt::LeftButton);
    QCOMPARE(form.Spin->text(), QStringLiteral("9"));
}

void TestSpinEdit::releaseOutsideTheButtonDoesNotStep() {
    Form form;
    form.Spin->SetValue(10);
    QToolButton* up = form.Spin->UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(-50, -50));
    QCOMPARE(form.Spin->text(), QStringLiteral("10"));
}

void TestSpinEdit::holdingTheButtonRepeats() {
    Form form;
    form.Spin->SetValue(10);
    QTest::mousePress(form.Spin->UpButton(), Qt::LeftButton);
    QTRY_VERIFY(form.Spin->Value() >= 12);
    QTest::mouseRelease(form.Spin->UpButton(), Qt::LeftButton);
    const int afterRelease = form.Spin->Value();
    QTest::qWait(300);
    QCOMPARE(form.Spin->Value(), afterRelease);
}

void TestSpinEdit::sizeHintShowsTheWidestBound_data() {
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::newRow("flight numbers") << 1 << 1'000'000;
    QTest::newRow("negative lower bound") << -99'999'999 << 10;
}

// A line edit asks for room for 17 letters, whatever it holds; the number field asks for its
// numbers, so a layout neither cuts them nor makes the field wider than the editor's column.
void TestSpinEdit::sizeHintShowsTheWidestBound() {
    QFETCH(int, lowest);
    QFETCH(int, highest);
    TextArea spin;
    spin.SetMinValue(lowest);
    spin.SetMaxValue(highest);
    spin.resize(spin.sizeHint());
    const QFontMetrics metrics = spin.fontMetrics();
    for (const int bound : {lowest, highest})
        QVERIFY(metrics.horizontalAdvance(QString::number(bound)) <= spin.Width());
    QVERIFY(spin.sizeHint().width() < QLineEdit().sizeHint().width());
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
